/*
 * Finds Dovuza error labels and tells whether a vehicle name has the extended perimeter. Both
 * label overloads send the same query through the inherited single-row lookup and differ in how
 * the code becomes text and in their entry trace. The perimeter check drives a query object
 * itself, because it accepts several rows and traces its verdict once that object is gone.
 */
#include "BdD_Dovuza.h"

#include "QueryObject.h"
#include "SqlText.h"
#include "Trace.h"

namespace {

// Given instead of "" when no single label matches; one backslash.
constexpr char kDefaultPhrase[] = "@P116128-THESAU@\\+@P116138-THESAU";
// Ends inside the open quote; each caller adds the code and the closing quote.
constexpr char kPhraseSql[] = "SELECT * FROM STC_ERR WHERE CODE_ERREUR = '";

}  // namespace

int BdD_Dovuza::getPhraseCodeErreur(const std::string& p_sCode, std::string& p_sPhrase) {
  // "(chaîne)" in code page 1252.
  return lookupSingleRowWithEntry(
      "BdD_Dovuza::getPhraseCodeErreur(cha\xee"
      "ne)\n",
      Sql(kPhraseSql, quoted(p_sCode), "'"), "LIBELLE", p_sPhrase, kDefaultPhrase);
}

int BdD_Dovuza::getPhraseCodeErreur(long p_lCode, std::string& p_sPhrase) {
  // The number stands between the quotes, as a text code would.
  return lookupSingleRowWithEntry("BdD_Dovuza::getPhraseCodeErreur(entier)\n",
                                  Sql(kPhraseSql, decimal(p_lCode), "'"), "LIBELLE", p_sPhrase,
                                  kDefaultPhrase);
}

int BdD_Dovuza::isPerimetreEtendu(const std::string& p_sNomInt) {
  return guarded(0, {}, [&] {
    TraceMessage("BdD_Dovuza::isPerimetreEtendu\n");
    QueryObject query(*this);
    if (!query.make()) return 0;
    int extended = 0;
    // A query that did not run and an empty result both leave here as false, so neither reaches a
    // verdict trace.
    if (!Attempt([&] {
          if (!query.run(SqlBuffer("SELECT DOVUZA_ETENDU FROM INTNAME WHERE NOM_INT = '",
                                   quoted(p_sNomInt), "'")) ||
              !query.hasRows()) {
            return false;
          }
          // Rows after the first are ignored: flags true then false give 1.
          query.first();
          query.readFlag("DOVUZA_ETENDU", extended);
          return true;
        })) {
      return 0;
    }
    query.destroy();  // the verdict is traced after the destruction
    if (extended != 0) {
      TraceMessage("P\xe9rim\xe8tre \xe9tendu (v\xe9hicule >= \xe0 A7)\n");
      return 1;
    }
    TraceMessage("P\xe9rim\xe8tre restreint (v\xe9hicule < \xe0 A7)\n");
    return 0;
  });
}
