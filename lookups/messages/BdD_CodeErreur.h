// BdD_CodeErreur: the phrase (display text) of error codes (table CODEERR).
//
//   BdD_CodeErreur phrases;
//   phrases.open(databaseDirectory);
//   std::string phrase;
//   if (phrases.getPhraseCodeErreur("33", phrase)) { /* phrase of 33 */ }
//
// A single-row lookup whose only trace is its entry text,
// "BdD_CodeErreur::getPhraseCodeErreur\n", sent first on every call.
#ifndef VANTOREL_LOOKUPS_MESSAGES_BDD_CODEERREUR_H_
#define VANTOREL_LOOKUPS_MESSAGES_BDD_CODEERREUR_H_

#include <string>

#include "Requete_BdD.h"

class BdD_CodeErreur : public Requete_BdD {
 public:
  // SELECT PHRASE FROM CODEERR WHERE CODE = '<p_sCode>'
  // (p_sCode as given: single quotes doubled, nothing trimmed, case kept).
  // 1 row: p_sPhrase = PHRASE, 1. No row, several rows or a query that did
  // not run: p_sPhrase = "", 0. Closed instance or no query object: 0,
  // p_sPhrase unchanged.
  VANTOREL_API int getPhraseCodeErreur(const std::string& p_sCode, std::string& p_sPhrase);
};

#endif  // VANTOREL_LOOKUPS_MESSAGES_BDD_CODEERREUR_H_
