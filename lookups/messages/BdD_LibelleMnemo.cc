/*
 * Hands the inherited single-row lookup its entry trace, the NOMMNEMO query and the PHRASE column.
 */
#include "BdD_LibelleMnemo.h"

#include "SqlText.h"

int BdD_LibelleMnemo::getLibelleFromMnemo(const std::string& p_sMnemo, std::string& p_sPhrase) {
  return lookupSingleRowWithEntry(
      "BdD_LibelleMnemo::getLibelleFromMnemo\n",
      Sql("SELECT PHRASE FROM NOMMNEMO WHERE MNEMO = '", quoted(p_sMnemo), "'"), "PHRASE",
      p_sPhrase);
}
