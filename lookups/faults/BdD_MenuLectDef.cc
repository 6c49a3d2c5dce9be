#include "BdD_MenuLectDef.h"

#include "QueryObject.h"
#include "SqlText.h"
#include "Trace.h"

int BdD_MenuLectDef::getNomMenu(const std::string& p_sNomInterne, const std::string& p_sCalculo,
                                const std::string& p_sTypeMoteur, std::string& p_sMenu) {
  return guarded(0, {&p_sMenu}, [&] {
    QueryObject query(*this);
    if (!startQuery("BdD_MenuLectDef::getNomMenu\n", true, query)) return 0;
    // Each narrower query runs only while the one before it ran and gave
    // more than one row (by engine type) or not exactly one (generic row).
    const bool found = Attempt([&] {
      const SqlBuffer byEcu("SELECT MENU FROM MENU_DEF WHERE NOMINTERNE = '", quoted(p_sNomInterne),
                            "' AND CALCULO = '", quoted(p_sCalculo), "'");
      if (!query.run(byEcu)) return false;
      const int rows = query.count();
      bool single = rows == 1;
      if (rows > 1 && query.run(SqlBuffer(verbatim(byEcu.view()), " AND TYPEMOTEUR = '",
                                          quoted(p_sTypeMoteur), "'"))) {
        single = query.count() == 1 ||
                 (query.run(SqlBuffer(verbatim(byEcu.view()), " AND TYPEMOTEUR = ''")) &&
                  query.count() == 1);
      }
      if (!single) return false;
      query.first();
      query.read("MENU", p_sMenu);
      return true;
    });
    if (found) {
      Trace("resultat :", p_sMenu, "\n");
      return 1;
    }
    p_sMenu.clear();
    query.destroy();  // the failure trace follows the destruction
    Trace("resultat: '", p_sMenu, "'\n");
    return 0;
  });
}
