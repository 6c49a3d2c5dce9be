#include "BdD_Famille.h"

#include <algorithm>
#include <cstddef>
#include <vector>

#include "QueryObject.h"
#include "SqlText.h"
#include "Trace.h"

namespace {

// Runs `sql` on `query`; when it ran and gave exactly one row, reads `column`
// into `value` and traces `before`, the value, `after`: 1. Otherwise (a query
// that ran out of memory too) `value` is "": 0.
template <class Pieces>
int ReadOneRow(QueryObject& query, const Pieces& sql, const char* column, std::string& value,
               const char* before, const char* after) {
  if (Attempt([&] {
        if (!query.run(SqlBuffer(sql)) || query.count() != 1) return false;
        query.first();
        query.read(column, value);
        return true;
      })) {
    Trace(before, value, after);
    return 1;
  }
  value.clear();
  return 0;
}

}  // namespace

int BdD_Famille::getLibellesFamilles(const StringArray& p_tvsFamilles, std::string& p_sLibelles) {
  return guarded(0, {&p_sLibelles}, [&] {
    QueryObject query(*this);
    if (!startQuery("BdD_Famille::getLibellesFamilles\n", false, query)) return 0;
    const bool found = Attempt([&] {
      SqlBuffer sql("SELECT NomFamille, Phrase_TG FROM CFAMILLE WHERE ", "(");
      for (std::size_t i = 0; i < p_tvsFamilles.size(); ++i) {
        sql.add(i == 0 ? "" : " OR ", "NomFamille = '", quoted(p_tvsFamilles[i]), "'");
      }
      sql.add(")", "AND VEHICULE = ''");
      if (!query.run(sql)) return false;
      // A result without rows counts -1, which no array's count equals.
      const int rows = query.count();
      if (rows < 0 || static_cast<std::size_t>(rows) != p_tvsFamilles.size()) return false;
      std::vector<std::string> slots(p_tvsFamilles.size());
      std::vector<bool> filled(p_tvsFamilles.size(), false);
      bool named = true;  // every row's family is an element of the array
      query.forEachRow([&] {
        const auto element =
            std::find(p_tvsFamilles.begin(), p_tvsFamilles.end(), query.text("NOMFAMILLE"));
        named = element != p_tvsFamilles.end();
        if (named) {
          const std::size_t slot = static_cast<std::size_t>(element - p_tvsFamilles.begin());
          query.read("PHRASE_TG", slots[slot]);
          filled[slot] = true;
        }
        return named;
      });
      // As many rows as families, yet one family without a row: another had
      // two, and the list would lack a label.
      if (!named || std::find(filled.begin(), filled.end(), false) != filled.end()) return false;
      p_sLibelles.clear();
      for (const std::string& label : slots) {
        p_sLibelles += label;
        p_sLibelles += '|';
      }
      return true;
    });
    if (!found) {
      p_sLibelles.clear();
      return 0;
    }
    Trace("Familles: ", p_sLibelles, "\n");
    return 1;
  });
}

int BdD_Famille::getLibelleFamille(const std::string& p_sFamille, std::string& p_sLibelle,
                                   const std::string& p_sVehicule) {
  return guarded(0, {&p_sLibelle}, [&] {
    TraceMessage("BdD_Famille::getLibelleFamille\n");
    const int found = LibelleFamille(p_sFamille, p_sLibelle, p_sVehicule);
    // With the empty vehicle the generic row has just been tried.
    if (found != 0 || p_sVehicule.empty()) return found;
    return LibelleFamille(p_sFamille, p_sLibelle, "");
  });
}

int BdD_Famille::LibelleFamille(const std::string& p_sFamille, std::string& p_sLibelle,
                                const std::string& p_sVehicule) {
  return guarded(0, {&p_sLibelle}, [&] {
    TraceMessage("BdD_Famille::getLibelleFamille\n");
    if (!isOpen()) return 0;
    QueryObject query(*this);
    if (!query.make()) {
      p_sLibelle.clear();
      return 0;
    }
    return ReadOneRow(query,
                      Sql("SELECT NomFamille, Phrase_TG FROM CFAMILLE WHERE ", "NomFamille = '",
                          quoted(p_sFamille), "'", "AND VEHICULE = '", quoted(p_sVehicule), "'"),
                      "PHRASE_TG", p_sLibelle, "Familles: '", "'\n");
  });
}

int BdD_Famille::getNomBmpTGFromFamille(const std::string& p_sFamille, std::string& p_sCheminBmp) {
  return guarded(0, {&p_sCheminBmp}, [&] {
    QueryObject query(*this);
    if (!startQuery("BdD_Famille::getNomBmpTGFromFamille\n", false, query)) return 0;
    return ReadOneRow(query,
                      Sql("SELECT NomFamille, Bmp_TG FROM CFAMILLE WHERE ", "NomFamille = '",
                          quoted(p_sFamille), "'", "AND VEHICULE = ''"),
                      "BMP_TG", p_sCheminBmp, "CheminBmpTG:", "\n");
  });
}
