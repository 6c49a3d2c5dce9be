/*
 * Looks up a phrase in MSGMMC through the inherited single-row lookup, without an entry trace.
 */
#include "BdD_CodeErreurMMC.h"

#include "SqlText.h"

int BdD_CodeErreurMMC::getPhraseCodeErreur(const std::string& p_sCode, std::string& p_sPhrase) {
  // Must come before the lookup, whose early failures leave the phrase untouched.
  p_sPhrase.clear();
  return lookupSingleRow(Sql("SELECT PHRASE FROM MSGMMC WHERE CODE = '", quoted(p_sCode), "'"),
                         "PHRASE", p_sPhrase);
}
