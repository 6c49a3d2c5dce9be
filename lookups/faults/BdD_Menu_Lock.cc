/*
 * Tells whether a menu is listed in MENULOCK by querying for its name and testing only that a row
 * exists, so the rows themselves are not read.
 */
#include "BdD_Menu_Lock.h"

#include "QueryObject.h"
#include "SqlText.h"
#include "Trace.h"

int BdD_Menu_Lock::isLock(const std::string& p_sMenu) {
  return guarded(0, {}, [&] {
    QueryObject query(*this);
    if (!startQuery("BdD_Menu_Lock::isLock\n", true, query)) return 0;
    if (!Attempt([&] {
          return query.run(
              SqlBuffer("SELECT NAME FROM MENULOCK WHERE NAME = '", quoted(p_sMenu), "'"));
        })) {
      return 0;
    }
    if (query.hasRows()) {
      TraceMessage("Menu Locke\n");
      return 1;
    }
    TraceMessage("Menu non Locke\n");
    return 0;
  });
}
