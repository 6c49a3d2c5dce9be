// BdD_Bureau: vehicle codes to vehicle names and internal names, language
// codes to language names and back (tables BUR_VEH and BUR_LANG).
//
//   BdD_Bureau bureau;
//   bureau.open(databaseDirectory);
//   std::string name;
//   if (bureau.getVehicule("0A", name)) { /* name of vehicle 0A */ }
//
// Each method is a single-row lookup and sends no trace. The key is compared
// as it is given (no trimming, no change of case). Every method returns 1 when
// exactly one row matched, its out-parameter then holding that row's value.
// On a closed instance, or when no query object can be made, it returns 0 and
// leaves the out-parameter unchanged, running no query. When no row or
// several rows match, or the query does not run, it returns 0 with the
// out-parameter "".
#ifndef VANTOREL_LOOKUPS_IDENTIFICATION_BDD_BUREAU_H_
#define VANTOREL_LOOKUPS_IDENTIFICATION_BDD_BUREAU_H_

#include <string>

#include "Requete_BdD.h"

class BdD_Bureau : public Requete_BdD {
 public:
  // SELECT NOMVEH FROM BUR_VEH WHERE CODE_VEH = '<p_sCodeVeh>'
  // 1 row: p_sNomVeh = NOMVEH, 1. 0 or several rows: p_sNomVeh = "", 0.
  VANTOREL_API int getVehicule(const std::string& p_sCodeVeh, std::string& p_sNomVeh);

  // SELECT NOMINTERNE FROM BUR_VEH WHERE CODE_VEH = '<p_sCodeVeh>'
  // 1 row: p_sNomInterne = NOMINTERNE, 1. 0 or several rows: p_sNomInterne = "", 0.
  VANTOREL_API int getNomInterneVehicule(const std::string& p_sCodeVeh, std::string& p_sNomInterne);

  // SELECT LANGUE FROM BUR_LANG WHERE CODE_LANG = '<p_sCodeLangue>'
  // 1 row: p_sLangue = LANGUE, 1. 0 or several rows: p_sLangue = "", 0.
  VANTOREL_API int getLangue(const std::string& p_sCodeLangue, std::string& p_sLangue);

  // The reverse of getLangue; note the out-parameter comes first.
  // SELECT CODE_LANG FROM BUR_LANG WHERE LANGUE = '<p_sLangue>'
  // 1 row: p_sCodeLangue = CODE_LANG, 1. 0 or several rows: p_sCodeLangue = "", 0.
  // p_sLangue is never modified.
  VANTOREL_API int getCodeJava(std::string& p_sCodeLangue, const std::string& p_sLangue);
};

#endif  // VANTOREL_LOOKUPS_IDENTIFICATION_BDD_BUREAU_H_
