// BdD_LibelleMnemo: the phrase (display text) of mnemonics (table NOMMNEMO).
//
//   BdD_LibelleMnemo phrases;
//   phrases.open(databaseDirectory);
//   std::string phrase;
//   if (phrases.getLibelleFromMnemo("REGIME", phrase)) { /* phrase of REGIME */ }
//
// A single-row lookup whose only trace is its entry text,
// "BdD_LibelleMnemo::getLibelleFromMnemo\n", sent first on every call.
#ifndef VANTOREL_LOOKUPS_MESSAGES_BDD_LIBELLEMNEMO_H_
#define VANTOREL_LOOKUPS_MESSAGES_BDD_LIBELLEMNEMO_H_

#include <string>

#include "Requete_BdD.h"

class BdD_LibelleMnemo : public Requete_BdD {
 public:
  // SELECT PHRASE FROM NOMMNEMO WHERE MNEMO = '<p_sMnemo>'
  // (p_sMnemo as given: single quotes doubled, nothing trimmed, case kept).
  // 1 row: p_sPhrase = PHRASE, 1. No row, several rows or a query that did
  // not run: p_sPhrase = "", 0. Closed instance or no query object: 0,
  // p_sPhrase unchanged.
  VANTOREL_API int getLibelleFromMnemo(const std::string& p_sMnemo, std::string& p_sPhrase);
};

#endif  // VANTOREL_LOOKUPS_MESSAGES_BDD_LIBELLEMNEMO_H_
