/*
 * Answers two questions from the depend table: whether a NOMINTERNE and IEA pair is listed, and
 * which systems share the group of a given system. The second takes two queries, the group number
 * read by the first being the condition of the next. Both methods run inside guarded, use a query
 * object of their own and pass the caller's texts through quoted before they enter SQL.
 */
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
    const SqlBuffer sql("SELECT NOMINTERNE, IEA FROM depend\r\n WHERE NOMINTERNE = '",
                        quoted(p_sNomInterne), "' AND IEA = '", quoted(p_sIEA), "'\r\n");
    TraceMessage(sql.c_str());
    // A failed query gives 0 just like a pair that is not listed; only the trace tells them apart.
    if (!Attempt([&] { return query.run(sql); })) return 0;
    TraceMessage("Requete OK\n");
    return query.hasRows() ? 1 : 0;
  });
}

int BdD_Dependance::getDependancies(const std::string& p_sVehicule, const std::string& p_sIEA,
                                    int& p_iNbIEAs, std::string& p_sIEAs) {
  // Clears both outputs, so no partial list survives a failed query.
  const auto fail = [&] {
    p_iNbIEAs = 0;
    p_sIEAs.clear();
    return 0;
  };
  return guarded(
      [&] {
        Trace("BdD_Dependance::getDependancies: ", p_sVehicule, ", ", p_sIEA, "\n");
        QueryObject query(*this);
        // Without a query object the outputs keep the caller's values.
        if (!query.make()) return 0;

        // Each query's rows are read before the traces that follow it.
        const SqlBuffer system("SELECT VEHICULE, IEA, IDGRPIEA FROM depend WHERE VEHICULE = '",
                               quoted(p_sVehicule), "' AND IEA ='", quoted(p_sIEA), "'");
        TraceMessage(system.c_str());
        int rows = 0;
        float group = 0;
        if (!Attempt([&] {
              if (!query.run(system)) return false;
              rows = query.count();
              // Otherwise group stays 0, and the row check below returns before it is used.
              if (rows == 1) {
                query.first();
                query.read("IDGRPIEA", group);
              }
              return true;
            })) {
          return fail();
        }
        TraceMessage("Requete OK\n");
        // -1 (no row) and 2 or more (the system listed twice) both fail.
        if (rows != 1) return fail();
        Trace("IdGrpIEA: ", twoDecimals(group), "\n");

        // Group 4 is looked up as '4.00'.
        const SqlBuffer members("SELECT VEHICULE, IEA, IDGRPIEA FROM depend WHERE VEHICULE = '",
                                quoted(p_sVehicule), "' AND IDGRPIEA = '", twoDecimals(group), "'");
        Trace("Requete 2: ", members.c_str(), "\n");
        // A result without rows counts -1: that is no system, reported as 0.
        p_sIEAs.clear();
        if (!Attempt([&] {
              if (!query.run(members)) return false;
              // Each name is closed by the separator: A and B give "A|B|" and 2.
              p_iNbIEAs = query.joinColumn("IEA", '|', p_sIEAs);
              return true;
            })) {
          return fail();
        }
        TraceMessage("Requete OK\n");
        Trace("Reponse: ", p_sIEAs, "\n");
        return 1;
      },
      fail);
}
