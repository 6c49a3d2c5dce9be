#include "BdD_CodeAssocieVIN.h"

#include "QueryObject.h"
#include "SqlText.h"
#include "Trace.h"

int BdD_CodeAssocieVIN::getCodeSilhouette_Projet(const std::string& p_sVIN,
                                                 const std::string& p_sIntName,
                                                 std::string& p_sCodeProjet,
                                                 std::string& p_sCodeSilhouette) {
  return guarded(0, {&p_sCodeProjet, &p_sCodeSilhouette}, [&] {
    TraceMessage("BdD_CodeAssocieVIN::getCodeSilhouette_Projet\n");
    QueryObject query(*this);
    if (!query.make()) return 0;
    // A query that did not run fails without a trace of its own.
    const auto notRun = [&] {
      p_sCodeProjet.clear();
      p_sCodeSilhouette.clear();
      return 0;
    };
    // Reads the row of a result that has exactly one, before the traces that
    // follow the query.
    int rows = 0;
    const auto readSingleRow = [&] {
      rows = query.count();
      if (rows == 1) {
        query.first();
        query.read("PROJECT", p_sCodeProjet);
        query.read("OUTLINE", p_sCodeSilhouette);
      }
      return true;
    };
    const SqlBuffer byVin("SELECT PROJECT, OUTLINE FROM CODEPRJT WHERE VIN_VEH = '", quoted(p_sVIN),
                          "'");
    TraceMessage(byVin.c_str());
    if (!Attempt([&] { return query.run(byVin) && readSingleRow(); })) return notRun();
    TraceMessage("Requete OK\n");
    if (rows != 1) {
      Trace("IntName = ", p_sIntName, "\n");
      // No blank between the quote that closes the VIN and AND.
      if (!Attempt([&] {
            return query.run(SqlBuffer("SELECT PROJECT, OUTLINE FROM CODEPRJT WHERE VIN_VEH = '",
                                       quoted(p_sVIN), "'AND INTNAME = '", quoted(p_sIntName),
                                       "'")) &&
                   readSingleRow();
          })) {
        return notRun();
      }
      TraceMessage("Requete 2 OK\n");
    }
    if (rows != 1) {
      p_sCodeProjet = "ZZ";
      p_sCodeSilhouette = "ZZZ";
    }
    Trace("p_sCodeProjet=", p_sCodeProjet, "\n", "p_sCodeSilhouette=", p_sCodeSilhouette, "\n");
    return 1;
  });
}
