// BdD_CodeErreurMMC: the phrase (display text) of MMC error codes (table
// MSGMMC).
//
//   BdD_CodeErreurMMC phrases;
//   phrases.open(databaseDirectory);
//   std::string phrase;
//   if (phrases.getPhraseCodeErreur("M02", phrase)) { /* phrase of M02 */ }
//
// A single-row lookup that sends no trace and empties the phrase first, so
// that it is "" after every failure.
#ifndef VANTOREL_LOOKUPS_MESSAGES_BDD_CODEERREURMMC_H_
#define VANTOREL_LOOKUPS_MESSAGES_BDD_CODEERREURMMC_H_

#include <string>

#include "Requete_BdD.h"

class BdD_CodeErreurMMC : public Requete_BdD {
 public:
  // SELECT PHRASE FROM MSGMMC WHERE CODE = '<p_sCode>'
  // (p_sCode as given: single quotes doubled, nothing trimmed, case kept).
  // 1 row: p_sPhrase = PHRASE, 1. Otherwise (no row, several rows, a query
  // that did not run, a closed instance, no query object): p_sPhrase = "", 0.
  VANTOREL_API int getPhraseCodeErreur(const std::string& p_sCode, std::string& p_sPhrase);
};

#endif  // VANTOREL_LOOKUPS_MESSAGES_BDD_CODEERREURMMC_H_
