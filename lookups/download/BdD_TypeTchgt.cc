/*
 * Finds the download type of a vehicle's ECU through the shared traced single-row lookup.
 */
#include "BdD_TypeTchgt.h"

#include "SqlText.h"

// Empty keys stay in the condition as '' and match rows whose columns are empty.
int BdD_TypeTchgt::getTypeTelechargement(const std::string& p_sVehicule,
                                         const std::string& p_sNomEcu, std::string& p_sTypeTchgt) {
  return lookupSingleRowTraced("BdD_TypeTchgt::getTypeTelechargement\n",
                               Sql("SELECT TYPETLCH FROM CALCTLCH WHERE VEHICULE = '",
                                   quoted(p_sVehicule), "' AND NOMECU = '", quoted(p_sNomEcu), "'"),
                               "TYPETLCH", p_sTypeTchgt);
}
