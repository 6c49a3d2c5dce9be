// BdD_Dependance: the dependency groups of a vehicle's systems (table depend).
//
//   BdD_Dependance dependance;
//   dependance.open(databaseDirectory);
//   int count = 0;
//   std::string systems;
//   if (dependance.getDependancies("V1", "BSI", count, systems)) {
//     // systems is "BSI|ABS|" for the two systems of BSI's group, count is 2
//   }
//
// Both methods trace their arguments first, then run on the instance's one
// query object, which never outlives the call. Keys are compared as given
// (single quotes doubled, nothing trimmed).
#ifndef VANTOREL_LOOKUPS_DOWNLOAD_BDD_DEPENDANCE_H_
#define VANTOREL_LOOKUPS_DOWNLOAD_BDD_DEPENDANCE_H_

#include <string>

#include "Requete_BdD.h"

class BdD_Dependance : public Requete_BdD {
 public:
  // Whether the internal name is listed with the system. Runs (CR LF inside
  // the text included)
  //   SELECT NOMINTERNE, IEA FROM depend\r\n WHERE NOMINTERNE = '<p_sNomInterne>'
  //   AND IEA = '<p_sIEA>'\r\n
  // 1 when the query ran and found one row or more; 0 when it found none,
  // did not run, the instance is closed or no query object could be made.
  // Traces "BdD_Dependance::isSystemUsingGdC: ", p_sNomInterne, ", ", p_sIEA,
  // "\n", then (once a query object exists) the SQL text, and "Requete OK\n"
  // when the query ran.
  VANTOREL_API int isSystemUsingGdC(const std::string& p_sNomInterne, const std::string& p_sIEA);

  // The systems that share p_sIEA's dependency group in the vehicle. Runs
  //   SELECT VEHICULE, IEA, IDGRPIEA FROM depend WHERE VEHICULE = '<p_sVehicule>'
  //   AND IEA ='<p_sIEA>'
  // (no blank after that "="), which must give exactly one row, then with
  // that row's IDGRPIEA written with two decimals (2 gives 2.00)
  //   SELECT VEHICULE, IEA, IDGRPIEA FROM depend WHERE VEHICULE = '<p_sVehicule>'
  //   AND IDGRPIEA = '<group>'
  // 1: both ran; p_iNbIEAs = the rows of the second query (0 when it found
  // none) and p_sIEAs = their IEA values in row order, each followed by "|".
  // Closed instance or no query object: 0, p_iNbIEAs and p_sIEAs unchanged.
  // A query that did not run, or a system not listed exactly once: 0,
  // p_iNbIEAs = 0, p_sIEAs = "".
  // Traces "BdD_Dependance::getDependancies: ", p_sVehicule, ", ", p_sIEA,
  // "\n"; the first SQL text; "Requete OK\n"; "IdGrpIEA: ", group, "\n";
  // "Requete 2: ", the second SQL text, "\n"; "Requete OK\n"; "Reponse: ",
  // p_sIEAs, "\n", as far as the call gets.
  VANTOREL_API int getDependancies(const std::string& p_sVehicule, const std::string& p_sIEA,
                                   int& p_iNbIEAs, std::string& p_sIEAs);
};

#endif  // VANTOREL_LOOKUPS_DOWNLOAD_BDD_DEPENDANCE_H_
