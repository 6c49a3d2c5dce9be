/*
 * Reads a logical column for a vehicle from LECTDEF in two steps: runQuery leaves a result held,
 * and getValue reads one flag from it and releases it. The two compatibility methods share
 * vehicleFlag, which does both steps in a row. Each getValue uses up the held result, so another
 * read needs another query.
 */
#include "BdD_LectDefCompatibility.h"

#include "QueryObject.h"
#include "SqlText.h"

int BdD_LectDefCompatibility::runQuery(const std::string& p_sSql) {
  return runAndHold(p_sSql);
}

int BdD_LectDefCompatibility::getValue(const std::string& p_sColonne, int& p_iFlag) {
  return readAndRelease(p_iFlag, 0, [&](QueryObject& result) {
    const int rows = result.count();
    if (rows < 1) return;
    result.first();
    // The vehicle's own row and the GEN row come in no stated order: the
    // vehicle's decides.
    if (rows >= 2 && result.text("VEH") == "GEN") result.next();
    result.readFlag(p_sColonne.c_str(), p_iFlag);
  });
}

int BdD_LectDefCompatibility::isNewLectDefEcuCompatible(const std::string& p_sVehicule,
                                                        int& p_iFlag) {
  return vehicleFlag("SELECT VEH, EcuLectDef FROM LECTDEF WHERE VEH='", p_sVehicule, "EcuLectDef",
                     p_iFlag);
}

int BdD_LectDefCompatibility::isNewLectDefVehCompatible(const std::string& p_sVehicule,
                                                        int& p_iFlag) {
  return vehicleFlag("SELECT VEH, VehLectDef FROM LECTDEF WHERE VEH = '", p_sVehicule, "VehLectDef",
                     p_iFlag);
}

int BdD_LectDefCompatibility::vehicleFlag(const char* select, const std::string& vehicle,
                                          const char* column, int& flag) {
  return guarded(0, {}, [&] {
    // runQuery's step, its text joined inside it.
    const int ran = runAndHold(Sql(select, quoted(vehicle), "' OR VEH='GEN'"));
    // getValue is called even when ran is 0, so a query object held by a query that did not run is
    // released too.
    return bothSteps(ran, getValue(column, flag));
  });
}
