// BdD_FindIDX: the index radical of an ECU of a vehicle, the supplier,
// system-type and system values of its row joined (table file FINDIDX.DB).
//
//   BdD_FindIDX findIdx;
//   findIdx.open(databaseDirectory);
//   std::string radical;
//   findIdx.getRadicalIDX("A71", "INJ", radical);   // radical is "VAME07"
//
// Sends no trace.
#ifndef VANTOREL_LOOKUPS_IDENTIFICATION_BDD_FINDIDX_H_
#define VANTOREL_LOOKUPS_IDENTIFICATION_BDD_FINDIDX_H_

#include <string>

#include "Requete_BdD.h"

class BdD_FindIDX : public Requete_BdD {
 public:
  // SELECT FOUR, SYST_TYPE, SYST FROM 'FINDIDX.DB' WHERE CALC = '<strCalcName>'
  //   AND VEHICULE = '<strVehCodeName>'
  // (the ECU name comes first in the text). strRadicalIDX is emptied before
  // anything else, on a closed instance too. 1 row: strRadicalIDX = FOUR +
  // SYST_TYPE + SYST (no separator, nothing trimmed), 1. No row, several
  // rows, the query not run, a closed instance or no query object: 0,
  // strRadicalIDX "".
  VANTOREL_API int getRadicalIDX(const std::string& strVehCodeName, const std::string& strCalcName,
                                 std::string& strRadicalIDX);
};

#endif  // VANTOREL_LOOKUPS_IDENTIFICATION_BDD_FINDIDX_H_
