#include "BdD_PaysPlt.h"

#include <algorithm>

#include "QueryObject.h"
#include "SqlText.h"
#include "Trace.h"

namespace {

// The short trace frame of the two list methods, called once the list is
// empty: "erreur1\n" or "erreur2\n" when the instance cannot query; a query
// that did not run (or ran out of memory on the way): the list empty,
// "Requete KO\n" once the query object is gone, 0; otherwise "Requete OK\n",
// `column` of every row appended to `list` and traced with a "|" after it,
// then, where `mustContain` is given and no row holds it, `mustContain`
// appended and traced, then "\n", 1. The rows are read before the traces
// that show them are sent.
template <class Pieces>
int ListColumn(Requete_BdD& connection, const Pieces& sql, const char* column, StringArray& list,
               const std::string* mustContain) {
  if (!connection.isOpen()) {
    TraceMessage("erreur1\n");
    return 0;
  }
  QueryObject query(connection);
  if (!query.make()) {
    TraceMessage("erreur2\n");
    return 0;
  }
  bool appended = false;
  const bool ran = Attempt([&] {
    if (!query.run(SqlBuffer(sql))) return false;
    query.forEachRow([&] { list.push_back(query.text(column)); });
    if (mustContain != nullptr && std::find(list.begin(), list.end(), *mustContain) == list.end()) {
      list.push_back(*mustContain);
      appended = true;
    }
    return true;
  });
  if (!ran) {
    list.clear();
    query.destroy();
    TraceMessage("Requete KO\n");
    return 0;
  }
  TraceMessage("Requete OK\n");
  const std::size_t rows = list.size() - (appended ? 1 : 0);
  for (std::size_t row = 0; row < rows; ++row) Trace(list[row], "|");
  if (appended) TraceMessage(list.back());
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
        return ListColumn(*this, Sql("SELECT DISTINCT CODE_PAY FROM Pays_plt"), "CODE_PAY",
                          p_tvsPays, nullptr);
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
        // The caller's language is always in the list, once at least.
        return ListColumn(*this,
                          Sql("SELECT PF PF, CODE_LGE LG FROM Pays_plt WHERE CODE_PAY = '",
                              quoted(p_sCodePays), "'"),
                          "LG", p_tvsLangues, &p_sCodeLangue);
      },
      [&] {
        p_tvsLangues.clear();
        return 0;
      });
}
