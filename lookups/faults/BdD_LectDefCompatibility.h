// BdD_LectDefCompatibility: whether the new fault reading is compatible with
// a vehicle's ECUs (EcuLectDef) and with the vehicle itself (VehLectDef), from
// table LECTDEF. A vehicle's own row decides; the row whose VEH is "GEN"
// stands for every vehicle without one.
//
//   BdD_LectDefCompatibility lectDef;
//   lectDef.open(databaseDirectory);
//   int compatible = 0;
//   if (lectDef.isNewLectDefEcuCompatible("A71", compatible)) {
//     // the query ran; compatible is A71's EcuLectDef, else the GEN row's, else 0
//   }
//
// A two-step lookup (TwoStepLookup.h): runQuery leaves its query object held
// for getValue. Sends no trace.
#ifndef VANTOREL_LOOKUPS_FAULTS_BDD_LECTDEFCOMPATIBILITY_H_
#define VANTOREL_LOOKUPS_FAULTS_BDD_LECTDEFCOMPATIBILITY_H_

#include <string>

#include "TwoStepLookup.h"

class BdD_LectDefCompatibility : public TwoStepLookup {
 public:
  // Runs p_sSql as it is. Closed instance or no query object made: 0, none
  // held. Otherwise ExecQuery's value (1 when the query ran), and the query
  // object stays held for getValue, also when the query did not run.
  VANTOREL_API int runQuery(const std::string& p_sSql);

  // Reads the logical column p_sColonne from the result runQuery left, then
  // destroys that query object. p_iFlag is first set to 0; with two rows or
  // more, the first row is skipped when its VEH is exactly "GEN", and the
  // flag comes from the current row; with one row, from that row; with none
  // (or a query that did not run) it stays 0. Result 1; 0 when a value could
  // not be read for want of memory (p_iFlag 0, as for a query that did not
  // run).
  // With no query object held (runQuery not called, failed early, or
  // getValue already ran): 0, p_iFlag unchanged, no engine call.
  VANTOREL_API int getValue(const std::string& p_sColonne, int& p_iFlag);

  // runQuery with
  //   SELECT VEH, EcuLectDef FROM LECTDEF WHERE VEH='<p_sVehicule>' OR VEH='GEN'
  // then getValue("EcuLectDef", p_iFlag), whatever runQuery gave. 1 when the
  // query ran, also when neither row exists (p_iFlag 0); else 0. On a closed
  // instance or without a query object p_iFlag keeps the caller's value.
  VANTOREL_API int isNewLectDefEcuCompatible(const std::string& p_sVehicule, int& p_iFlag);

  // The same with VehLectDef (note the blanks around the first "="):
  //   SELECT VEH, VehLectDef FROM LECTDEF WHERE VEH = '<p_sVehicule>' OR VEH='GEN'
  VANTOREL_API int isNewLectDefVehCompatible(const std::string& p_sVehicule, int& p_iFlag);

 private:
  // Both flag methods: runQuery with `select`, the vehicle and the GEN
  // condition, then getValue of `column`.
  int vehicleFlag(const char* select, const std::string& vehicle, const char* column, int& flag);
};

#endif  // VANTOREL_LOOKUPS_FAULTS_BDD_LECTDEFCOMPATIBILITY_H_
