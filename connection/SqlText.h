// SqlText: the one place where SQL texts are joined.
//
//   std::string sql = SqlText("SELECT NOMVEH FROM BUR_VEH WHERE CODE_VEH = '",
//                             quoted(code), "'");
//
// A piece is either a fixed fragment of the lookup (a string literal, copied
// as it stands) or a value: quoted(v) for a caller's string that stands
// between two single quotes (each single quote inside it doubled, nothing
// else changed), decimal(n) for a number written in base 10. Nothing is
// added between pieces. A plain std::string is not a piece, so a caller's
// value cannot reach the text unquoted by accident; verbatim(t) marks the
// rare text that the library itself made (a group number's text).
#ifndef VANTOREL_CONNECTION_SQLTEXT_H_
#define VANTOREL_CONNECTION_SQLTEXT_H_

#include <string>

struct QuotedValue {
  const std::string& value;
};
struct VerbatimText {
  const std::string& text;
};
struct DecimalNumber {
  long number;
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

void AppendSqlPiece(std::string& sql, const char* fragment);
void AppendSqlPiece(std::string& sql, QuotedValue value);
void AppendSqlPiece(std::string& sql, VerbatimText text);
void AppendSqlPiece(std::string& sql, DecimalNumber number);

template <class... Pieces>
std::string SqlText(const Pieces&... pieces) {
  std::string sql;
  (AppendSqlPiece(sql, pieces), ...);
  return sql;
}

#endif  // VANTOREL_CONNECTION_SQLTEXT_H_
