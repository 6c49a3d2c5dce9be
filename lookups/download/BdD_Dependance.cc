#include "BdD_Dependance.h"

#include "NumberText.h"
#include "QueryObject.h"
#include "SqlText.h"
#include "Trace.h"

int BdD_Dependance::isSystemUsingGdC(const std::string& p_sNomInterne, const std::string& p_sIEA) {
  return guarded(0, {}, [&] {
    Trace("BdD_Dependance::isSystemUsingGdC: ", p_sNomInterne, ", ", p_sIEA, "\n");
    QueryObject query(*this);
    if (!query.make()) return 0;
    const std::string sql =
        SqlText("SELECT NOMINTERNE, IEA FROM depend\r\n WHERE NOMINTERNE = '",
                quoted(p_sNomInterne), "' AND IEA = '", quoted(p_sIEA), "'\r\n");
    TraceMessage(sql);
    if (!query.run(sql)) return 0;
    TraceMessage("Requete OK\n");
    return query.hasRows() ? 1 : 0;
  });
}

int BdD_Dependance::getDependancies(const std::string& p_sVehicule, const std::string& p_sIEA,
                                    int& p_iNbIEAs, std::string& p_sIEAs) {
  const auto fail = [&] {
    p_iNbIEAs = 0;
    p_sIEAs.clear();
    return 0;
  };
  return guarded(
      [&] {
        Trace("BdD_Dependance::getDependancies: ", p_sVehicule, ", ", p_sIEA, "\n");
        QueryObject query(*this);
        if (!query.make()) return 0;

        const std::string system =
            SqlText("SELECT VEHICULE, IEA, IDGRPIEA FROM depend WHERE VEHICULE = '",
                    quoted(p_sVehicule), "' AND IEA ='", quoted(p_sIEA), "'");
        TraceMessage(system);
        if (!query.run(system)) return fail();
        TraceMessage("Requete OK\n");
        // -1 (no row) and 2 or more (the system listed twice) both fail.
        if (query.count() != 1) return fail();
        query.first();
        float group = 0;
        query.read("IDGRPIEA", group);
        Trace("IdGrpIEA: ", TwoDecimalsText(group), "\n");

        const std::string members =
            SqlText("SELECT VEHICULE, IEA, IDGRPIEA FROM depend WHERE VEHICULE = '",
                    quoted(p_sVehicule), "' AND IDGRPIEA = '", twoDecimals(group), "'");
        Trace("Requete 2: ", members, "\n");
        if (!query.run(members)) return fail();
        TraceMessage("Requete OK\n");
        // A result without rows counts -1: that is no system, reported as 0.
        p_sIEAs.clear();
        p_iNbIEAs = query.joinColumn("IEA", '|', p_sIEAs);
        Trace("Reponse: ", p_sIEAs, "\n");
        return 1;
      },
      fail);
}
