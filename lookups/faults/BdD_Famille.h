// BdD_Famille: labels and bitmap paths of fault families (table CFAMILLE).
// A family's generic row has an empty VEHICULE; a row for one vehicle
// overrides it where getLibelleFamille is asked for that vehicle.
//
//   BdD_Famille familles;
//   familles.open(databaseDirectory);
//   std::string labels;
//   if (familles.getLibellesFamilles(StringArray{"AIR", "ALLUMAGE"}, labels)) {
//     // labels: "Circuit d'air|Allumage|", in the order of the array
//   }
//
// Family names and vehicles are compared as given (single quotes doubled,
// nothing trimmed).
#ifndef VANTOREL_LOOKUPS_FAULTS_BDD_FAMILLE_H_
#define VANTOREL_LOOKUPS_FAULTS_BDD_FAMILLE_H_

#include <string>

#include "Requete_BdD.h"

class BdD_Famille : public Requete_BdD {
 public:
  // The generic labels of every family of p_tvsFamilles, in one query (no
  // blank between ")" and AND; an empty array gives "()", which the engine
  // refuses):
  //   SELECT NomFamille, Phrase_TG FROM CFAMILLE WHERE (NomFamille = '<f0>'
  //   OR NomFamille = '<f1>' ...)AND VEHICULE = ''
  // Each row's label goes to the slot of the first element equal to its
  // NOMFAMILLE (a later row replacing an earlier one). 1 when the query ran,
  // gave one row per element and every slot was filled: p_sLibelles = the
  // labels in the order of the array, each followed by "|" ("LA|LB|").
  // 0 with p_sLibelles = "" when the query did not run, the row count
  // differs from the array's count, a row names no element, or an element
  // got no row. Closed instance or no query object: 0, p_sLibelles
  // unchanged. p_tvsFamilles is only read.
  // Traces "BdD_Famille::getLibellesFamilles\n", and on success "Familles: ",
  // the labels, "\n".
  VANTOREL_API int getLibellesFamilles(const StringArray& p_tvsFamilles, std::string& p_sLibelles);

  // The label of p_sFamille for p_sVehicule: LibelleFamille with the
  // vehicle, and when that fails and p_sVehicule is not empty, LibelleFamille
  // with "" (the generic row). Result and p_sLibelle as the last call left
  // them. Traces "BdD_Famille::getLibelleFamille\n", then each call's traces.
  VANTOREL_API int getLibelleFamille(const std::string& p_sFamille, std::string& p_sLibelle,
                                     const std::string& p_sVehicule);

  // The label of p_sFamille in the row of exactly p_sVehicule ("" for the
  // generic row):
  //   SELECT NomFamille, Phrase_TG FROM CFAMILLE WHERE NomFamille = '<p_sFamille>'AND
  //   VEHICULE = '<p_sVehicule>'
  // Exactly one row: p_sLibelle = PHRASE_TG, 1. No row, several, or a query
  // that did not run: p_sLibelle = "", 0. No query object: p_sLibelle = "",
  // 0. Closed instance: 0, p_sLibelle unchanged.
  // Traces "BdD_Famille::getLibelleFamille\n", and when found "Familles: '",
  // the label, "'\n".
  VANTOREL_API int LibelleFamille(const std::string& p_sFamille, std::string& p_sLibelle,
                                  const std::string& p_sVehicule);

  // The bitmap path of p_sFamille, from its generic row only:
  //   SELECT NomFamille, Bmp_TG FROM CFAMILLE WHERE NomFamille = '<p_sFamille>'AND VEHICULE = ''
  // Exactly one row: p_sCheminBmp = BMP_TG, 1. No row, several, or a query
  // that did not run: p_sCheminBmp = "", 0. Closed instance or no query
  // object: 0, p_sCheminBmp unchanged.
  // Traces "BdD_Famille::getNomBmpTGFromFamille\n", and when found
  // "CheminBmpTG:", the path, "\n".
  VANTOREL_API int getNomBmpTGFromFamille(const std::string& p_sFamille, std::string& p_sCheminBmp);
};

#endif  // VANTOREL_LOOKUPS_FAULTS_BDD_FAMILLE_H_
