/*
 * Finds the description of one download by handing its SQL text, column and entry text to the
 * shared traced single-row lookup.
 */
#include "BdD_DescripTchgt.h"

#include "SqlText.h"

// quoted doubles single quotes, so F'1 becomes 'F''1' and does not end the literal early.
int BdD_DescripTchgt::getDescriptionTelechargement(const std::string& p_sVehicule,
                                                   const std::string& p_sFSAV,
                                                   const std::string& p_sEdition,
                                                   const std::string& p_sRefLog,
                                                   std::string& p_sDescription) {
  return lookupSingleRowTraced(
      "BdD_DescripTchgt::getDescriptionTelechargement\n",
      Sql("SELECT DESCRIPT FROM DESCTLCH WHERE VEHICULE = '", quoted(p_sVehicule), "' AND FSAV = '",
          quoted(p_sFSAV), "' AND EDITION = '", quoted(p_sEdition), "' AND REFLOG = '",
          quoted(p_sRefLog), "'"),
      "DESCRIPT", p_sDescription);
}
