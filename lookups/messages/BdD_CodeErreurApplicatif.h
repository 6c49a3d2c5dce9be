// BdD_CodeErreurApplicatif: the phrase (display text) of application error codes (table CODERAPP).
//
//   BdD_CodeErreurApplicatif phrases;
//   phrases.open(databaseDirectory);
//   std::string phrase;
//   if (phrases.getPhraseCodeErreur("E001", phrase)) { /* phrase of E001 */ }
//
// A single-row lookup whose only trace is its entry text,
// "BdD_CodeErreurApplicatif::getPhraseCodeErreur\n", sent first on every call.
#ifndef VANTOREL_LOOKUPS_MESSAGES_BDD_CODEERREURAPPLICATIF_H_
#define VANTOREL_LOOKUPS_MESSAGES_BDD_CODEERREURAPPLICATIF_H_

#include <string>

#include "Requete_BdD.h"

class BdD_CodeErreurApplicatif : public Requete_BdD {
 public:
  // SELECT PHRASE FROM CODERAPP WHERE CODE = '<p_sCode>'
  // (p_sCode as given: single quotes doubled, nothing trimmed, case kept).
  // 1 row: p_sPhrase = PHRASE, 1. No row, several rows or a query that did
  // not run: p_sPhrase = "", 0. Closed instance or no query object: 0,
  // p_sPhrase unchanged.
  VANTOREL_API int getPhraseCodeErreur(const std::string& p_sCode, std::string& p_sPhrase);
};

#endif  // VANTOREL_LOOKUPS_MESSAGES_BDD_CODEERREURAPPLICATIF_H_
