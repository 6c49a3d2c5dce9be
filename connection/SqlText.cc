#include "SqlText.h"

#include "NumberText.h"

void AppendQuotedSql(std::string& sql, const std::string& value) {
  for (char c : value) {
    if (c == '\'') sql += '\'';
    sql += c;
  }
}

void AppendSqlPiece(std::string& sql, const char* fragment) {
  sql += fragment;
}

void AppendSqlPiece(std::string& sql, QuotedValue value) {
  AppendQuotedSql(sql, value.value);
}

void AppendSqlPiece(std::string& sql, VerbatimText text) {
  sql += text.text;
}

void AppendSqlPiece(std::string& sql, DecimalNumber number) {
  sql += DecimalText(number.number);
}

void AppendSqlPiece(std::string& sql, IntegerPart number) {
  sql += IntegerPartText(number.number);
}

void AppendSqlPiece(std::string& sql, TwoDecimals number) {
  sql += TwoDecimalsText(number.number);
}
