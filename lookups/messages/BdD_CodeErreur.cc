/*
 * Hands the inherited single-row lookup its entry trace, the CODEERR query and the PHRASE column.
 */
#include "BdD_CodeErreur.h"

#include "SqlText.h"

int BdD_CodeErreur::getPhraseCodeErreur(const std::string& p_sCode, std::string& p_sPhrase) {
  return lookupSingleRowWithEntry(
      "BdD_CodeErreur::getPhraseCodeErreur\n",
      Sql("SELECT PHRASE FROM CODEERR WHERE CODE = '", quoted(p_sCode), "'"), "PHRASE", p_sPhrase);
}
