/*
 * Answers two questions about a type code and a DAM number from the range rows of INTNAME: which
 * internal name applies, and whether schematics exist. Both trace their entry first and treat a
 * count of -1 as no row. The name lookup falls back to the type code, while the schematics check
 * can be settled by a set-up entry before the database is touched.
 */
#include "BdD_IntName.h"

#include "Keldial.h"
#include "NumberText.h"
#include "QueryObject.h"
#include "SqlText.h"
#include "Trace.h"

namespace {

// Both methods open with their name, the type code and the DAM number.
void TraceEntry(const char* name, const std::string& typeCom, long dam) {
  Trace(name, typeCom, ", ", decimal(dam), "\n");
}

}  // namespace

int BdD_IntName::getNomInterneViaDAM(const std::string& p_sTypeCom, long p_lDAM,
                                     std::string& p_sNomInt) {
  constexpr char kName[] = "BdD_IntName::getNomInterneViaDAM: ";
  return guarded(0, {&p_sNomInt}, [&] {
    TraceEntry(kName, p_sTypeCom, p_lDAM);
    // Only a count of -1 is no row; where none applies, the type code stands
    // for the internal name.
    return lookupPrefixed({kName, 1, PrefixedLookup::RowTest::NotMinusOne},
                          Sql("SELECT NOM_INT FROM INTNAME WHERE TYPE_COM = '", quoted(p_sTypeCom),
                              "' ", "AND DAM_MIN <= ", decimal(p_lDAM), " ", "AND (DAM_MAX >= ",
                              decimal(p_lDAM), " OR DAM_MAX = ", decimal(-1), ")"),
                          {&p_sNomInt}, p_sTypeCom, [&](QueryObject& row) {
                            row.read("NOM_INT", p_sNomInt);
                            TraceMessage("BdD_IntName::getNomInterneViaDAM: process OK\n");
                          });
  });
}

int BdD_IntName::isSchematiqueAvailable(const std::string& p_sTypeCom, long p_lDAM) {
  constexpr char kName[] = "BdD_IntName::isSchematiqueAvailable: ";
  return guarded(0, {}, [&] {
    TraceEntry(kName, p_sTypeCom, p_lDAM);
    std::string schematics;
    LoadSetupPath("SCHEMNET=", "NO", schematics);
    // Comes before the open check, so YES gives 1 even on a closed instance. The comparison is
    // exact: "yes" goes on to the table.
    if (schematics == "YES") return 1;
    if (!isOpen()) {
      TraceMessage("BdD_IntName::isSchematiqueAvailable: Erreur isOpen=FALSE\n");
      return 0;
    }
    QueryObject query(*this);
    if (!query.make()) {
      TraceMessage("BdD_IntName::isSchematiqueAvailable: Erreur allocation table\n");
      return 0;
    }
    // The SCHEMAS = 'true' condition does the selection: a row is the answer.
    if (Attempt([&] {
          // For DAM 15000, a row from 10000 to -1 matches only through the DAM_MAX = -1 branch, as
          // -1 >= 15000 is false.
          if (!query.run(SqlBuffer("SELECT SCHEMAS FROM INTNAME WHERE TYPE_COM = '",
                                   quoted(p_sTypeCom), "'", " AND DAM_MIN <= ", decimal(p_lDAM),
                                   " AND (DAM_MAX >= ", decimal(p_lDAM),
                                   " OR DAM_MAX = ", decimal(-1), ")", " AND SCHEMAS = 'true'"))) {
            return false;
          }
          query.first();
          // Several matching rows count as much as one, and SCHEMAS itself is not read.
          return query.count() != -1;
        })) {
      TraceMessage("BdD_IntName::isSchematiqueAvailable: OK\n");
      return 1;
    }
    // A query that did not run and one without a row both end here, so the message names both
    // causes.
    TraceMessage("BdD_IntName::isSchematiqueAvailable: Erreur requete KO ou bad record count\n");
    return 0;
  });
}
