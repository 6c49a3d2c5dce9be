// BdD_CodeAssocieVIN: the project code and outline (body shape) code of a
// vehicle from its VIN (table CODEPRJT), narrowed by the vehicle's internal
// name when the VIN alone does not single out one row.
//
//   BdD_CodeAssocieVIN vin;
//   vin.open(databaseDirectory);
//   std::string project, outline;
//   vin.getCodeSilhouette_Projet("VTLA71K", "A71", project, outline);  // "A7", "5P"
//
// A query that ran answers 1 even when no row is found: the codes are then
// the fixed "ZZ" and "ZZZ".
#ifndef VANTOREL_LOOKUPS_IDENTIFICATION_BDD_CODEASSOCIEVIN_H_
#define VANTOREL_LOOKUPS_IDENTIFICATION_BDD_CODEASSOCIEVIN_H_

#include <string>

#include "Requete_BdD.h"

class BdD_CodeAssocieVIN : public Requete_BdD {
 public:
  // Runs
  //   SELECT PROJECT, OUTLINE FROM CODEPRJT WHERE VIN_VEH = '<p_sVIN>'
  // and, unless it gives exactly one row, on the same query object
  //   SELECT PROJECT, OUTLINE FROM CODEPRJT WHERE VIN_VEH = '<p_sVIN>'AND INTNAME = '<p_sIntName>'
  // (no blank before AND). The first query with one row, else the second
  // with one row: PROJECT and OUTLINE of that row, 1. The second with no row
  // or several: "ZZ" and "ZZZ", 1. Either query not run: "" and "", 0.
  // Closed instance or no query object: 0, both unchanged.
  // Traces "BdD_CodeAssocieVIN::getCodeSilhouette_Projet\n", then (once a
  // query object exists) the first SQL text, "Requete OK\n" when it ran;
  // before the second query "IntName = ", p_sIntName, "\n", and "Requete 2
  // OK\n" when it ran; on result 1 "p_sCodeProjet=", p_sCodeProjet, "\n",
  // "p_sCodeSilhouette=", p_sCodeSilhouette, "\n".
  VANTOREL_API int getCodeSilhouette_Projet(const std::string& p_sVIN,
                                            const std::string& p_sIntName,
                                            std::string& p_sCodeProjet,
                                            std::string& p_sCodeSilhouette);
};

#endif  // VANTOREL_LOOKUPS_IDENTIFICATION_BDD_CODEASSOCIEVIN_H_
