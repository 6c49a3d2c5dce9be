#include "SqlText.h"

void AppendSqlPiece(std::string& sql, const char* fragment) {
  sql += fragment;
}

void AppendSqlPiece(std::string& sql, QuotedValue value) {
  for (char c : value.value) {
    if (c == '\'') sql += '\'';
    sql += c;
  }
}

void AppendSqlPiece(std::string& sql, VerbatimText text) {
  sql += text.text;
}

void AppendSqlPiece(std::string& sql, DecimalNumber number) {
  sql += std::to_string(number.number);
}
