/*
 * Hands the inherited single-row lookup its entry trace, the MSGFIAT query and the PHRASE column.
 */
#include "BdD_CodeErreurFIAT.h"

#include "SqlText.h"

int BdD_CodeErreurFIAT::getPhraseCodeErreur(const std::string& p_sCode, std::string& p_sPhrase) {
  return lookupSingleRowWithEntry(
      "BdD_CodeErreurFIAT::getPhraseCodeErreur\n",
      Sql("SELECT PHRASE FROM MSGFIAT WHERE CODE = '", quoted(p_sCode), "'"), "PHRASE", p_sPhrase);
}
