#include "BdD_PaysPlt.h"

#include <algorithm>

#include "QueryObject.h"
#include "SqlText.h"
#include "Trace.h"

namespace {

// The short trace frame of the two list methods, called once the list is
// empty: "erreur1\n" or "erreur2\n" when the instance cannot query, "Requete
// KO\n" after the query object of a query that did not run is gone, 0;
// otherwise "Requete OK\n", `column` of every row appended to `list` and
// traced with a "|" after it, then `complete`, then "\n", 1.
template <class Complete>
int ListColumn(Requete_BdD& connection, const std::string& sql, const char* column,
               StringArray& list, Complete&& complete) {
  if (!connection.isOpen()) {
    TraceMessage("erreur1\n");
    return 0;
  }
  QueryObject query(connection);
  if (!query.make()) {
    TraceMessage("erreur2\n");
    return 0;
  }
  if (!query.run(sql)) {
    query.destroy();
    TraceMessage("Requete KO\n");
    return 0;
  }
  TraceMessage("Requete OK\n");
  query.forEachRow([&] {
    list.push_back(query.text(column));
    Trace(list.back(), "|");
  });
  complete();
  TraceMessage("\n");
  return 1;
}

}  // namespace

int BdD_PaysPlt::getNomPf(const std::string& p_sCodePays, const std::string& p_sCodeLangue,
                          std::string& p_sNomPf) {
  return guarded(0, {&p_sNomPf}, [&] {
    Trace("BdD_PaysPlt::getNomPf: '", p_sCodePays, "'\n");
    // The traces after the query spell the method "getNomPF".
    return lookupPrefixed(
        {"BdD_PaysPlt::getNomPf: ", 1, PrefixedLookup::RowTest::AtLeastOne,
         "BdD_PaysPlt::getNomPF: "},
        Sql("SELECT PF PF, CODE_LGE LG FROM Pays_plt WHERE CODE_PAY = '", quoted(p_sCodePays), "'"),
        {&p_sNomPf}, "", [&](QueryObject& rows) {
          // The country's only platform, whatever its language.
          if (rows.count() == 1) {
            rows.read("PF", p_sNomPf);
            Trace("BdD_PaysPlt::getNomPF: OK '", p_sNomPf, "'\n");
            return;
          }
          p_sNomPf.clear();
          rows.forEachRow([&] {
            if (rows.text("LG") != p_sCodeLangue) return true;
            rows.read("PF", p_sNomPf);
            return false;
          });
          if (!p_sNomPf.empty()) return;
          if (p_sCodeLangue == "GB") {
            p_sNomPf = "COV";
            return;
          }
          // The platform of the language alone, looked up on this instance:
          // this query object goes first, the fall-back makes its own. A
          // failed fall-back leaves the platform "".
          rows.destroy();
          getNomPfPourUneLangue(p_sCodeLangue, p_sNomPf);
        });
  });
}

int BdD_PaysPlt::getNomPfPourUneLangue(const std::string& p_sCodeLangue, std::string& p_sNomPf) {
  return lookupPrefixed(
      {"BdD_PaysPlt::getNomPfPourUneLangue: ", 1},
      Sql("SELECT PF PF FROM Pays_plt WHERE CODE_LGE = '", quoted(p_sCodeLangue), "'"), {&p_sNomPf},
      "", [&](QueryObject& row) {
        row.read("PF", p_sNomPf);
        Trace("BdD_PaysPlt::getNomPfPourUneLangue: OK '", p_sNomPf, "'\n");
      });
}

int BdD_PaysPlt::getPaysDico(const std::string& p_sCodePays, std::string& p_sNomDico) {
  return guarded(0, {&p_sNomDico}, [&] {
    Trace("BdD_PaysPlt::getPaysDico: '", p_sCodePays, "'\n");
    // No row count is taken: the first row of what the query gave is read.
    return lookupPrefixed(
        {"BdD_PaysPlt::getPaysDico: ", 1, PrefixedLookup::RowTest::NotTaken, nullptr, false},
        Sql("SELECT NOM_DICO FROM Pays_plt WHERE CODE_PAY = '", quoted(p_sCodePays), "'"),
        {&p_sNomDico}, "", [&](QueryObject& row) {
          row.read("NOM_DICO", p_sNomDico);
          Trace("BdD_PaysPlt::getPaysDico: OK '", p_sNomDico, "'\n");
        });
  });
}

int BdD_PaysPlt::getListePays(StringArray& p_tvsPays) {
  return guarded(
      [&] {
        TraceMessage("BdD_PaysPlt::getListePays\n");
        p_tvsPays.clear();
        return ListColumn(*this, "SELECT DISTINCT CODE_PAY FROM Pays_plt", "CODE_PAY", p_tvsPays,
                          [] {});
      },
      [&] {
        p_tvsPays.clear();
        return 0;
      });
}

int BdD_PaysPlt::getListeLanguesPourUnPays(const std::string& p_sCodePays,
                                           const std::string& p_sCodeLangue,
                                           StringArray& p_tvsLangues) {
  return guarded(
      [&] {
        TraceMessage("BdD_PaysPlt::getListeLanguesToPays\n");
        p_tvsLangues.clear();
        return ListColumn(*this,
                          SqlText("SELECT PF PF, CODE_LGE LG FROM Pays_plt WHERE CODE_PAY = '",
                                  quoted(p_sCodePays), "'"),
                          "LG", p_tvsLangues, [&] {
                            // The caller's language is always in the list, once at least.
                            if (std::find(p_tvsLangues.begin(), p_tvsLangues.end(),
                                          p_sCodeLangue) == p_tvsLangues.end()) {
                              p_tvsLangues.push_back(p_sCodeLangue);
                              TraceMessage(p_sCodeLangue);
                            }
                          });
      },
      [&] {
        p_tvsLangues.clear();
        return 0;
      });
}
