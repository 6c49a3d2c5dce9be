// BdD_SatelliteECU: whether an ECU family of a vehicle is a satellite ECU,
// from the logical column IS_SAT of table SATELLIT. A family without a row
// counts as a satellite.
//
//   BdD_SatelliteECU satellite;
//   satellite.open(databaseDirectory);
//   int isSatellite = 0;
//   if (satellite.isSatelliteEcu("A71", "CLIM", isSatellite)) {
//     // the query ran; isSatellite is 0 only for a row whose IS_SAT is false
//   }
//
// A two-step lookup (TwoStepLookup.h): runQuery leaves its query object held
// for getValue. Sends no trace.
#ifndef VANTOREL_LOOKUPS_FAULTS_BDD_SATELLITEECU_H_
#define VANTOREL_LOOKUPS_FAULTS_BDD_SATELLITEECU_H_

#include <string>

#include "TwoStepLookup.h"

class BdD_SatelliteECU : public TwoStepLookup {
 public:
  // Runs p_sSql as it is. Closed instance or no query object made: 0, none
  // held. Otherwise ExecQuery's value (1 when the query ran), and the query
  // object stays held for getValue, also when the query did not run.
  VANTOREL_API int runQuery(const std::string& p_sSql);

  // Reads IS_SAT of the first row of the result runQuery left, then destroys
  // that query object. p_iFlag is first set to 1 and stays 1 when there is
  // no row (or the query did not run); further rows are ignored. Result 1;
  // 0 when the value could not be read for want of memory (p_iFlag 1, as
  // for a query that did not run).
  // With no query object held (runQuery not called, failed early, or
  // getValue already ran): 0, p_iFlag unchanged, no engine call.
  VANTOREL_API int getValue(int& p_iFlag);

  // runQuery with (blanks around the first "=" only)
  //   SELECT IS_SAT FROM SATELLIT WHERE VEH = '<p_sVehicule>' AND FAMNAME='<p_sFamille>'
  // then getValue(p_iFlag), whatever runQuery gave. 1 when the query ran,
  // also when no row exists (p_iFlag 1); else 0. On a closed instance or
  // without a query object p_iFlag keeps the caller's value.
  VANTOREL_API int isSatelliteEcu(const std::string& p_sVehicule, const std::string& p_sFamille,
                                  int& p_iFlag);
};

#endif  // VANTOREL_LOOKUPS_FAULTS_BDD_SATELLITEECU_H_
