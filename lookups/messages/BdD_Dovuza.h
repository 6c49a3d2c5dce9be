// BdD_Dovuza: the labels of Dovuza error codes (table STC_ERR) and the
// extended Dovuza perimeter of internal vehicle names (table INTNAME).
//
//   BdD_Dovuza dovuza;
//   dovuza.open(databaseDirectory);
//   std::string phrase;
//   dovuza.getPhraseCodeErreur(42L, phrase);  // the label of 42, as "42" gives it
//   if (dovuza.isPerimetreEtendu("A71")) { /* extended perimeter */ }
//
// Where no single label matches, the phrase methods give the fixed default
// phrase "@P116128-THESAU@\+@P116138-THESAU" (one backslash), which callers
// display as it is.
#ifndef VANTOREL_LOOKUPS_MESSAGES_BDD_DOVUZA_H_
#define VANTOREL_LOOKUPS_MESSAGES_BDD_DOVUZA_H_

#include <string>

#include "Requete_BdD.h"

class BdD_Dovuza : public Requete_BdD {
 public:
  // SELECT * FROM STC_ERR WHERE CODE_ERREUR = '<p_sCode>'
  // (p_sCode as given: single quotes doubled, nothing trimmed), reading
  // LIBELLE. 1 row: p_sPhrase = LIBELLE, 1. No row, several rows or a query
  // that did not run: p_sPhrase = the default phrase, 0. Closed instance or
  // no query object: 0, p_sPhrase unchanged. Its only trace is the entry
  // text "BdD_Dovuza::getPhraseCodeErreur(chaîne)\n" (the î is the
  // one byte EE of code page 1252).
  VANTOREL_API int getPhraseCodeErreur(const std::string& p_sCode, std::string& p_sPhrase);

  // The same with the code written in base 10 between the quotes (-7 gives
  // CODE_ERREUR = '-7'), so a number finds the row of its text; the entry
  // text is "BdD_Dovuza::getPhraseCodeErreur(entier)\n".
  VANTOREL_API int getPhraseCodeErreur(long p_lCode, std::string& p_sPhrase);

  // SELECT DOVUZA_ETENDU FROM INTNAME WHERE NOM_INT = '<p_sNomInt>'
  // Traces "BdD_Dovuza::isPerimetreEtendu\n" first. With one row or more,
  // the first row decides: DOVUZA_ETENDU true gives 1 and the trace
  // "Périmètre étendu (véhicule >= à A7)\n", false gives 0 and "Périmètre
  // restreint (véhicule < à A7)\n" (accents in code page 1252), sent after
  // the query object is destroyed. No row, a query that did not run, a closed
  // instance or no query object: 0 and no other trace.
  VANTOREL_API int isPerimetreEtendu(const std::string& p_sNomInt);
};

#endif  // VANTOREL_LOOKUPS_MESSAGES_BDD_DOVUZA_H_
