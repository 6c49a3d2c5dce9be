// BdD_CodeIma: the vehicle code of a vehicle name (table CODE_IMA).
//
//   BdD_CodeIma codeIma;
//   codeIma.open(databaseDirectory);
//   std::string code;
//   codeIma.getCodeVehicule("", "Arvela", code);   // code is "0A"
//
// Unlike the single-row lookup, several matching rows are accepted (the first
// in the engine's row order is taken), and a query that ran but found no row
// answers 1 with an empty code.
#ifndef VANTOREL_LOOKUPS_IDENTIFICATION_BDD_CODEIMA_H_
#define VANTOREL_LOOKUPS_IDENTIFICATION_BDD_CODEIMA_H_

#include <string>

#include "Requete_BdD.h"

class BdD_CodeIma : public Requete_BdD {
 public:
  // SELECT <p_sSelect> CODEVEH FROM CODE_IMA WHERE NOMVEH = '<p_sNomVeh>'
  // (an empty p_sSelect leaves two blanks after SELECT). p_sSelect is placed
  // unquoted into the select list, so it must be a select-list prefix:
  // nothing, or DISTINCT or ALL, then column names each followed by a comma
  // ("DISTINCT", "NOMVEH, "), with blanks between words; anything else
  // (quotes, comments, parentheses, operators, keywords, a second statement)
  // is refused as a query that did not run, and no query is sent.
  // 1 row or more: p_sCodeVeh = CODEVEH of the first, 1. No row: p_sCodeVeh =
  // "", 1. Query not run or p_sSelect refused: p_sCodeVeh = "", 0. Closed
  // instance or no query object: 0, p_sCodeVeh unchanged.
  // Traces "BdD_CodeIma::getCodeVehicule: '", p_sSelect, "' '", p_sNomVeh,
  // "'\n"; then one message, "BdD_CodeIma::getCodeVehicule: " followed by
  // "Erreur isOpen=FALSE\n", "Erreur allocation table\n", "Erreur requete
  // KO\n" (a refused p_sSelect too) or "process KO\n" (no row); or, on a
  // row, "BdD_CodeIma::getCodeVehicule: OK: '", the code, "'\n".
  VANTOREL_API int getCodeVehicule(const std::string& p_sSelect, const std::string& p_sNomVeh,
                                   std::string& p_sCodeVeh);
};

#endif  // VANTOREL_LOOKUPS_IDENTIFICATION_BDD_CODEIMA_H_
