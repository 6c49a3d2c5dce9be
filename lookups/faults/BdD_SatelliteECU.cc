/*
 * Joins two steps over one held query object: the first runs an SQL text, the second reads a flag
 * and releases the object.
 */
#include "BdD_SatelliteECU.h"

#include "QueryObject.h"
#include "SqlText.h"

int BdD_SatelliteECU::runQuery(const std::string& p_sSql) {
  return runAndHold(p_sSql);
}

int BdD_SatelliteECU::getValue(int& p_iFlag) {
  return readAndRelease(p_iFlag, 1, [&](QueryObject& result) {
    if (!result.hasRows()) return;
    result.first();
    result.readFlag("IS_SAT", p_iFlag);
  });
}

int BdD_SatelliteECU::isSatelliteEcu(const std::string& p_sVehicule, const std::string& p_sFamille,
                                     int& p_iFlag) {
  return guarded(0, {}, [&] {
    // runQuery's step, its text joined inside it.
    const int ran = runAndHold(Sql("SELECT IS_SAT FROM SATELLIT WHERE VEH = '", quoted(p_sVehicule),
                                   "' AND FAMNAME='", quoted(p_sFamille), "'"));
    // getValue runs even when ran is 0, since it releases the held query object.
    return bothSteps(ran, getValue(p_iFlag));
  });
}
