// BdD_Fournisseur: the name of a supplier from its code (table FOURNISS).
//
//   BdD_Fournisseur fournisseur;
//   fournisseur.open(databaseDirectory);
//   std::string name;
//   if (fournisseur.getNomFournisseur("VA", name)) { /* name of supplier VA */ }
#ifndef VANTOREL_LOOKUPS_IDENTIFICATION_BDD_FOURNISSEUR_H_
#define VANTOREL_LOOKUPS_IDENTIFICATION_BDD_FOURNISSEUR_H_

#include <string>

#include "Requete_BdD.h"

class BdD_Fournisseur : public Requete_BdD {
 public:
  // SELECT NOM_FOURSS FROM FOURNISS WHERE F = '<p_sCode>'
  // 1 row: p_sNom = NOM_FOURSS, 1. 0 or several rows, or the query not run:
  // p_sNom = "", 0. Closed instance or no query object: 0, p_sNom unchanged.
  // Traces "BdD_Fournisseur::getNomFournisseur\n", then "erreur1\n" (closed),
  // "erreur2\n" (no query object), "resultat :", p_sNom, "\n" (found) or
  // "Requete KO\n".
  VANTOREL_API int getNomFournisseur(const std::string& p_sCode, std::string& p_sNom);
};

#endif  // VANTOREL_LOOKUPS_IDENTIFICATION_BDD_FOURNISSEUR_H_
