/*
 * Builds one SQL text per lookup and hands it to lookupSingleRow with the column to read and the
 * caller's string. Keys go through quoted, so O'N is sent as 'O''N'.
 */
#include "BdD_Bureau.h"

#include "SqlText.h"

int BdD_Bureau::getVehicule(const std::string& p_sCodeVeh, std::string& p_sNomVeh) {
  return lookupSingleRow(
      Sql("SELECT NOMVEH FROM BUR_VEH WHERE CODE_VEH = '", quoted(p_sCodeVeh), "'"), "NOMVEH",
      p_sNomVeh);
}

int BdD_Bureau::getNomInterneVehicule(const std::string& p_sCodeVeh, std::string& p_sNomInterne) {
  return lookupSingleRow(
      Sql("SELECT NOMINTERNE FROM BUR_VEH WHERE CODE_VEH = '", quoted(p_sCodeVeh), "'"),
      "NOMINTERNE", p_sNomInterne);
}

int BdD_Bureau::getLangue(const std::string& p_sCodeLangue, std::string& p_sLangue) {
  return lookupSingleRow(
      Sql("SELECT LANGUE FROM BUR_LANG WHERE CODE_LANG = '", quoted(p_sCodeLangue), "'"), "LANGUE",
      p_sLangue);
}

// Language names may repeat: if two codes share one, the result is 0, not the first code.
int BdD_Bureau::getCodeJava(std::string& p_sCodeLangue, const std::string& p_sLangue) {
  return lookupSingleRow(
      Sql("SELECT CODE_LANG FROM BUR_LANG WHERE LANGUE = '", quoted(p_sLangue), "'"), "CODE_LANG",
      p_sCodeLangue);
}
