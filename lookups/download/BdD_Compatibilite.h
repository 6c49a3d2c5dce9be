// BdD_Compatibilite: for the ECUs (systems) found in a vehicle, the one
// compatibility group they share in table COMPAT, and the software file to
// download into each to bring it to the best level of that group.
//
//   BdD_Compatibilite compat;
//   compat.open(databaseDirectory);
//   StringArray systems{"BSI", "ABS"}, hard{"H1", "H2"};
//   StringArray soft{"S1", "$RS$ABSENT"}, fsavs{"ABCDEF.XYZ", ""};
//   std::string files;
//   int downloadable = 0;
//   if (compat.checkCompatibility("V1", systems, hard, soft, fsavs, files, downloadable)) {
//     // files: one field per system, e.g. "bsi_6.bin||" (BSI gets bsi_6.bin,
//     // ABS nothing); downloadable: 1 when some system got a file
//   }
#ifndef VANTOREL_LOOKUPS_DOWNLOAD_BDD_COMPATIBILITE_H_
#define VANTOREL_LOOKUPS_DOWNLOAD_BDD_COMPATIBILITE_H_

#include <string>

#include "Requete_BdD.h"
#include "VantorelApi.h"

class BdD_Compatibilite : public Requete_BdD {
 public:
  // Element i of p_tvsIEAs, p_tvsRefHard, p_tvsRefSoft and p_tvsFSAVs
  // describes system i; the arrays are read, never changed. The result says
  // whether the check could run; the verdict is in p_sFichiers and
  // p_iTelechargeable, which every return of 1 sets:
  //   0: closed instance or no query object; outputs unchanged.
  //   1, "" and 0: p_tvsRefHard, p_tvsRefSoft or p_tvsFSAVs has fewer
  //      elements than p_tvsIEAs (nothing is queried); not exactly one
  //      common group; or a choice query below that did not run or found no
  //      row (any file chosen for an earlier system is dropped).
  //   1, list and flag: p_sFichiers holds one field per system, in order,
  //      each closed by "|": the file chosen for it, or empty when it is not
  //      to be downloaded (a system whose rows run out undecided adds no
  //      field); p_iTelechargeable is 1 when some system got a file.
  //
  // Numbers enter SQL texts and traces as their integer text (truncated
  // toward zero: 2.9 gives 2, -1.5 gives -1). The identification clause of
  // system i is
  //   ' AND SYSTEME = '<name>' AND REFHARD = '<hard>[' AND REFSOFT = '<soft>]
  //   [' AND FSAVE = '<fsav>]'
  // where REFSOFT is left out for "" and "$RS$ABSENT", FSAVE for "" and
  // "-1-1-1-1-1". The queries, all on COMPAT:
  //  1. per system: SELECT GROUPE, NIVEAU FROM COMPAT WHERE VEHICULE = '<v><clause>
  //     gives its groups; a system whose query fails or finds nothing
  //     constrains nothing. The common groups are the groups of the first
  //     list found in every list, in order, without duplicates.
  //  2. BdD_Dependance::getDependancies(vehicle, p_tvsIEAs[0]) on a private
  //     connection opened on the set-up's path, only traced (skipped, with
  //     its trace, when p_tvsIEAs is empty).
  //  3. per common group: SELECT DISTINCT SYSTEME FROM COMPAT WHERE VEHICULE = '<v>'
  //     AND GROUPE = <g>; the group is dropped when it lists a system that is
  //     not in p_tvsIEAs. Exactly one group must remain.
  //  4. per system: SELECT NIVEAU FROM COMPAT WHERE VEHICULE = '<v><clause> AND GROUPE = <g>
  //     gives its current level (its first row).
  //  5. per system: SELECT NIVEAU, NOMDUFICHI, FSAVE FROM COMPAT WHERE VEHICULE = '<v>'
  //     AND SYSTEME = '<name>' AND REFHARD = '<hard>' AND GROUPE = <g> ORDER BY NIVEAU DESC
  //     Walking down from the highest level: a row not above the current
  //     level ends the walk with no download; otherwise a row whose FSAVE is
  //     the system's FSAV name less its last 4 characters gives the file
  //     (NOMDUFICHI). A name of fewer than 4 characters matches no row. A
  //     system without a current level (query 4 failed or found no row) is
  //     not downloaded: its rows are not walked.
  VANTOREL_API int checkCompatibility(const std::string& p_sVehicule, const StringArray& p_tvsIEAs,
                                      const StringArray& p_tvsRefHard,
                                      const StringArray& p_tvsRefSoft,
                                      const StringArray& p_tvsFSAVs, std::string& p_sFichiers,
                                      int& p_iTelechargeable);
};

#endif  // VANTOREL_LOOKUPS_DOWNLOAD_BDD_COMPATIBILITE_H_
