// SqlText: the one place where SQL texts are joined.
//
//   std::string sql = SqlText("SELECT NOMVEH FROM BUR_VEH WHERE CODE_VEH = '",
//                             quoted(code), "'");
//
// A piece is either a fixed fragment of the lookup (a string literal, copied
// as it stands) or a value: quoted(v) for a caller's string that stands
// between two single quotes (each single quote inside it doubled, nothing
// else changed); decimal(n) for a long in base 10; integerPart(f) for a float
// written as the text of its integer part; twoDecimals(f) for a float with two
// decimals as "%.2f" writes it in the C locale. Nothing is added between
// pieces. A plain std::string is not a piece, so a caller's value cannot reach
// the text unquoted by accident; verbatim(t) marks a text that the library
// itself built from fixed fragments and quoted values (a clause it joined).
#ifndef VANTOREL_CONNECTION_SQLTEXT_H_
#define VANTOREL_CONNECTION_SQLTEXT_H_

#include <string>
#include <tuple>
#include <type_traits>

struct QuotedValue {
  const std::string& value;
};
struct VerbatimText {
  const std::string& text;
};
struct DecimalNumber {
  long number;
};
struct IntegerPart {
  float number;
};
struct TwoDecimals {
  float number;
};

inline QuotedValue quoted(const std::string& value) {
  return {value};
}
inline VerbatimText verbatim(const std::string& text) {
  return {text};
}
inline DecimalNumber decimal(long number) {
  return {number};
}
inline IntegerPart integerPart(float number) {
  return {number};
}
inline TwoDecimals twoDecimals(float number) {
  return {number};
}

// Appends `value` as the body of an SQL string literal: each single quote
// doubled, every other byte as it is. The one quoting routine of the tree.
void AppendQuotedSql(std::string& sql, const std::string& value);

void AppendSqlPiece(std::string& sql, const char* fragment);
void AppendSqlPiece(std::string& sql, QuotedValue value);
void AppendSqlPiece(std::string& sql, VerbatimText text);
void AppendSqlPiece(std::string& sql, DecimalNumber number);
void AppendSqlPiece(std::string& sql, IntegerPart number);
void AppendSqlPiece(std::string& sql, TwoDecimals number);

template <class... Pieces>
std::string SqlText(const Pieces&... pieces) {
  std::string sql;
  (AppendSqlPiece(sql, pieces), ...);
  return sql;
}

// The pieces of an SQL text, joined only when appendTo() runs: what a lookup
// hands to a helper of Requete_BdD, which joins the text inside its guard.
// It refers to the values it was made from, so it lives only as the argument
// of the call it is made for:
//
//   return lookupSingleRow(Sql("SELECT A FROM T WHERE K = '", quoted(key), "'"), "A", value);
template <class... Pieces>
class SqlPieces {
 public:
  explicit SqlPieces(const Pieces&... pieces) : m_pieces(pieces...) {}
  void appendTo(std::string& sql) const {
    std::apply([&](const auto&... piece) { (AppendSqlPiece(sql, piece), ...); }, m_pieces);
  }

 private:
  std::tuple<Pieces...> m_pieces;
};

template <class... Pieces>
SqlPieces<std::decay_t<const Pieces&>...> Sql(const Pieces&... pieces) {
  return SqlPieces<std::decay_t<const Pieces&>...>(pieces...);
}

#endif  // VANTOREL_CONNECTION_SQLTEXT_H_
