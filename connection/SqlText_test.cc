#include "SqlText.h"

#include <climits>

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

}  // namespace
