#include "BdD_CodeIma.h"

#include <algorithm>
#include <cstddef>
#include <string_view>

#include "QueryObject.h"
#include "SqlText.h"
#include "Trace.h"

namespace {

constexpr char kName[] = "BdD_CodeIma::getCodeVehicule: ";

bool IsBlank(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}
bool IsLetter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
}
bool IsNamePart(char c) {
  return IsLetter(c) || (c >= '0' && c <= '9');
}

// Whether `word` is `upper` in any letter case.
bool SameWord(std::string_view word, std::string_view upper) {
  return std::equal(word.begin(), word.end(), upper.begin(), upper.end(), [](char a, char b) {
    return (a >= 'a' && a <= 'z' ? static_cast<char>(a - 'a' + 'A') : a) == b;
  });
}

// Words that would make a name in the select list something else than a
// column: the clauses, operators and statements of SQL.
constexpr const char* kKeywords[] = {
    "ALL",    "AND",   "AS",       "ASC",   "BETWEEN", "BY",        "CASE",   "CREATE",
    "DELETE", "DESC",  "DISTINCT", "DROP",  "ELSE",    "END",       "EXCEPT", "EXISTS",
    "FROM",   "GROUP", "HAVING",   "IN",    "INSERT",  "INTERSECT", "INTO",   "IS",
    "JOIN",   "LIKE",  "LIMIT",    "NOT",   "NULL",    "ON",        "OR",     "ORDER",
    "SELECT", "SET",   "THEN",     "UNION", "UPDATE",  "VALUES",    "WHEN",   "WHERE"};

bool IsKeyword(std::string_view word) {
  for (const char* keyword : kKeywords) {
    if (SameWord(word, keyword)) return true;
  }
  return false;
}

// Whether `prefix` can stand between "SELECT " and " CODEVEH" without
// changing what the query does: nothing, or DISTINCT or ALL, then column
// names (ASCII letters, digits and "_", not a keyword) each followed by a
// comma, blanks between words.
bool IsSelectListPrefix(std::string_view prefix) {
  std::size_t at = 0;
  const auto skipBlanks = [&] {
    while (at < prefix.size() && IsBlank(prefix[at])) ++at;
  };
  skipBlanks();
  bool quantifierAllowed = true;
  while (at < prefix.size()) {
    if (!IsLetter(prefix[at])) return false;
    const std::size_t start = at;
    while (at < prefix.size() && IsNamePart(prefix[at])) ++at;
    const std::string_view word = prefix.substr(start, at - start);
    skipBlanks();
    if (quantifierAllowed && (SameWord(word, "DISTINCT") || SameWord(word, "ALL"))) {
      quantifierAllowed = false;
      continue;
    }
    quantifierAllowed = false;
    if (IsKeyword(word) || at == prefix.size() || prefix[at] != ',') return false;
    ++at;
    skipBlanks();
  }
  return true;
}

}  // namespace

int BdD_CodeIma::getCodeVehicule(const std::string& p_sSelect, const std::string& p_sNomVeh,
                                 std::string& p_sCodeVeh) {
  return guarded(0, {&p_sCodeVeh}, [&] {
    Trace("BdD_CodeIma::getCodeVehicule: '", p_sSelect, "' '", p_sNomVeh, "'\n");
    // The prefix is checked first: it can add columns or a quantifier only. A
    // name matched by several rows gives the first; one matched by none
    // answers 1.
    return lookupPrefixed(
        {kName, 1},
        SqlSource::Refused(!IsSelectListPrefix(p_sSelect),
                           Sql("SELECT ", verbatim(p_sSelect),
                               " CODEVEH FROM CODE_IMA WHERE NOMVEH = '", quoted(p_sNomVeh), "'")),
        {&p_sCodeVeh}, "", [&](QueryObject& row) {
          row.read("CODEVEH", p_sCodeVeh);
          Trace("BdD_CodeIma::getCodeVehicule: OK: '", p_sCodeVeh, "'\n");
        });
  });
}
