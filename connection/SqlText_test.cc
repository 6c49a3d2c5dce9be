#include "SqlText.h"

#include <climits>
#include <clocale>

#include <gtest/gtest.h>

namespace {

TEST(SqlTextTest, QuotedValueDoublesSingleQuotesOnly) {
  struct Case {
    std::string value;
    std::string sql;
  };
  const Case cases[] = {
      {"0A", "= '0A'"},
      {"", "= ''"},
      {"O'Neil", "= 'O''Neil'"},
      {"'", "= ''''"},
      {"''", "= ''''''"},
      {"' OR '1'='1", "= ''' OR ''1''=''1'"},
      // Nothing else changes: blanks, case, double quotes, backslashes, bytes.
      {"  a B  ", "= '  a B  '"},
      {"\"\\%_\xe9\n", "= '\"\\%_\xe9\n'"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    EXPECT_EQ(SqlText("= '", quoted(c.value), "'"), c.sql);
  }
}

TEST(SqlTextTest, JoinsPiecesInOrderWithNothingBetween) {
  const std::string group = "1'2";
  EXPECT_EQ(SqlText("SELECT A FROM T WHERE X = '", quoted("x"), "'AND N = ", decimal(-12),
                    " AND G IN (", verbatim(group), ")"),
            "SELECT A FROM T WHERE X = 'x'AND N = -12 AND G IN (1'2)");
  EXPECT_EQ(SqlText("SELECT * FROM T"), "SELECT * FROM T");
}

TEST(SqlTextTest, DecimalIsBaseTenWithMinusSign) {
  EXPECT_EQ(SqlText(decimal(0)), "0");
  EXPECT_EQ(SqlText(decimal(42)), "42");
  EXPECT_EQ(SqlText(decimal(-7)), "-7");
  EXPECT_EQ(SqlText(decimal(LONG_MAX)), std::to_string(LONG_MAX));
  EXPECT_EQ(SqlText(decimal(LONG_MIN)), std::to_string(LONG_MIN));
}

TEST(SqlTextTest, FloatsAsIntegerPartOrTwoDecimals) {
  struct Case {
    float number;
    const char* integer;
    const char* twoDecimals;
  };
  const Case cases[] = {
      {0.0f, "0", "0.00"},
      {3.0f, "3", "3.00"},
      {12.5f, "12", "12.50"},
      {-12.5f, "-12", "-12.50"},
      {-0.5f, "0", "-0.50"},  // the integer part of -0.5 is written 0, not -0
      {0.125f, "0", "0.12"},  // two decimals round as printf does: half to even
      {16777216.0f, "16777216", "16777216.00"},
      // Near the end of the range of long long and beyond it: still every
      // digit.
      {-9.0e18f, "-9000000202358128640", "-9000000202358128640.00"},
      {9.3e18f, "9300000300729368576", "9300000300729368576.00"},
      {1e20f, "100000002004087734272", "100000002004087734272.00"},
  };
  // A host application's locale never puts a decimal comma into the text.
  const char* previous = std::setlocale(LC_NUMERIC, "de_DE.UTF-8");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.twoDecimals);
    EXPECT_EQ(SqlText("G = ", integerPart(c.number)), std::string("G = ") + c.integer);
    EXPECT_EQ(SqlText("G = '", twoDecimals(c.number), "'"),
              std::string("G = '") + c.twoDecimals + "'");
  }
  if (previous != nullptr) std::setlocale(LC_NUMERIC, "C");
}

}  // namespace
