// BdD_PlateFrm: the application code and the two mail fields of a platform
// (table PLATEFRM), for a platform name as BdD_PaysPlt gives it.
//
//   BdD_PlateFrm platforms;
//   platforms.open(databaseDirectory);
//   std::string application, mail, complement;
//   platforms.getPfInfo("PF_EUR_CENTRE", application, mail, complement);
//
// Traces are prefixed with "BdD_PlateFrm::getPfInfo: ".
#ifndef VANTOREL_LOOKUPS_COUNTRY_BDD_PLATEFRM_H_
#define VANTOREL_LOOKUPS_COUNTRY_BDD_PLATEFRM_H_

#include <string>

#include "Requete_BdD.h"

class BdD_PlateFrm : public Requete_BdD {
 public:
  // SELECT PF, CODE_APP, MAIL, MAIL_COMPL FROM PLATEFRM WHERE PF = '<p_sPf>'
  // (p_sPf as given: single quotes doubled, nothing trimmed).
  // One row or more: the first row's CODE_APP, MAIL and MAIL_COMPL into
  // p_sCodeApp, p_sMail and p_sMailCompl, traced "BdD_PlateFrm::getPfInfo:
  // OK '", mail, "' '", complementary mail, "' '", application code, "'\n";
  // 1. No row: the three "", "...process KO\n", 1. A query that did not run:
  // the three "", "...Erreur requete KO\n", 0. Closed instance ("...Erreur
  // isOpen=FALSE\n") or no query object ("...Erreur allocation table\n"): 0,
  // the three unchanged. Every call first traces "BdD_PlateFrm::getPfInfo:
  // '", p_sPf, "'\n".
  VANTOREL_API int getPfInfo(const std::string& p_sPf, std::string& p_sCodeApp,
                             std::string& p_sMail, std::string& p_sMailCompl);
};

#endif  // VANTOREL_LOOKUPS_COUNTRY_BDD_PLATEFRM_H_
