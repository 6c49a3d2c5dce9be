/*
 * Joins three columns of the one row matching an ECU and a vehicle into a single string, and
 * answers 0 with an empty string in every other case.
 */
#include "BdD_FindIDX.h"

#include "QueryObject.h"
#include "SqlText.h"

int BdD_FindIDX::getRadicalIDX(const std::string& strVehCodeName, const std::string& strCalcName,
                               std::string& strRadicalIDX) {
  return guarded(0, {&strRadicalIDX}, [&] {
    // Emptied first, so that every failure, an early one too, leaves it "".
    strRadicalIDX.clear();
    QueryObject query(*this);
    if (!query.make()) return 0;
    const bool found = Attempt([&] {
      // The count is read only if the query ran; two rows are refused like none, since either
      // could be meant.
      if (!query.run(SqlBuffer("SELECT FOUR, SYST_TYPE, SYST FROM 'FINDIDX.DB' ", "WHERE CALC = '",
                               quoted(strCalcName), "' AND VEHICULE = '", quoted(strVehCodeName),
                               "'")) ||
          query.count() != 1) {
        return false;
      }
      query.first();
      strRadicalIDX = query.text("FOUR");
      strRadicalIDX += query.text("SYST_TYPE");
      strRadicalIDX += query.text("SYST");
      return true;
    });
    if (found) return 1;
    // Drops what was already joined if the reads stop partway.
    strRadicalIDX.clear();
    return 0;
  });
}
