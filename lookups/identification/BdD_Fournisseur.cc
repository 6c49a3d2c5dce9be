/*
 * Finds a supplier's name by its code, leaving row check, result and traces to the shared lookup.
 */
#include "BdD_Fournisseur.h"

#include "SqlText.h"

int BdD_Fournisseur::getNomFournisseur(const std::string& p_sCode, std::string& p_sNom) {
  return lookupSingleRowTraced(
      "BdD_Fournisseur::getNomFournisseur\n",
      Sql("SELECT NOM_FOURSS FROM FOURNISS WHERE F = '", quoted(p_sCode), "'"), "NOM_FOURSS",
      p_sNom);
}
