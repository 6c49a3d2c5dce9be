/*
 * Hands the inherited single-row lookup its entry trace, the CODERAPP query with the quoted code,
 * and the PHRASE column.
 */
#include "BdD_CodeErreurApplicatif.h"

#include "SqlText.h"

int BdD_CodeErreurApplicatif::getPhraseCodeErreur(const std::string& p_sCode,
                                                  std::string& p_sPhrase) {
  return lookupSingleRowWithEntry(
      "BdD_CodeErreurApplicatif::getPhraseCodeErreur\n",
      Sql("SELECT PHRASE FROM CODERAPP WHERE CODE = '", quoted(p_sCode), "'"), "PHRASE", p_sPhrase);
}
