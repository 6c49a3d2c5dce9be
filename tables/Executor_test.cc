// The cost of a query in its rows and terms, counted in values compared
// (ExecuteScratch::comparisons) and names compared (Result::names_compared),
// not timed: a condition of many terms, a long IN list, many ORDER BY keys
// and a wide select list cost about one lookup per row and term, never a
// comparison of every row with every term.
#include "Executor.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Parser.h"
#include "Planner.h"
#include "Shape.h"
#include "Tokenizer.h"

namespace {

using kelbd48f::Column;
using kelbd48f::ColumnType;
using kelbd48f::ExecuteScratch;
using kelbd48f::Result;
using kelbd48f::Table;
using kelbd48f::TableBuilder;

// The literals and expected rows below depend on this number: 2 * i for i under 10,000 names
// exactly the even rows 0 to 19998, and each of the 100 texts of T falls on 200 rows. Changing it
// means working those cases out again.
constexpr std::size_t kRows = 20000;

// K: "k" and the row's number; N: the number, none on every tenth row;
// T: the number modulo 100, as text.
std::shared_ptr<const Table> NumberedTable() {
  TableBuilder builder({Column("K", ColumnType::Text), Column("N", ColumnType::Number),
                        Column("T", ColumnType::Text)},
                       kRows, kRows * 16);
  for (std::size_t row = 0; row < kRows; ++row) {
    // Each row takes one value per column, in the order the columns were declared above: K, N, T.
    builder.BeginRow();
    builder.AppendText("k" + std::to_string(row));
    // Every row without a number is odd (9, 19, 29 and so on), so a condition that keeps even rows
    // loses none to a missing N, while one that keeps odd rows by N must leave these out.
    if (row % 10 == 9) {
      builder.AppendNoValue(ColumnType::Number);
    } else {
      builder.AppendInteger(static_cast<std::int32_t>(row));
    }
    // Written without leading zeros, "0" to "99", so T sorts as text: "0", "1", "10", "11", not by
    // number.
    builder.AppendText(std::to_string(row % 100));
  }
  return std::shared_ptr<const Table>(builder.Finish("T.csv"));
}

// A query run as the engine runs it, from its text to its rows.
struct Query {
  // Returns false at the first step that fails, with `error` to be shown by the caller's
  // assertion. Tokens, statement and plan live only for the run; the rows and the counters stay in
  // the members for the test to read.
  bool Run(const std::shared_ptr<const Table>& table, const std::string& sql) {
    std::vector<kelbd48f::Token> tokens;
    std::vector<int> parts;
    std::string key;
    std::vector<kelbd48f::Literal> literals;
    kelbd48f::Statement statement;
    kelbd48f::Plan plan;
    if (!kelbd48f::Tokenize(sql, tokens, error)) return false;
    kelbd48f::BuildShape(sql, tokens, key, literals);
    // The order matters: || stops at the first failure, so nothing is planned from a statement
    // that did not parse or whose literals were not bound.
    if (!kelbd48f::Parse(sql, tokens, parts, statement, error) ||
        !kelbd48f::BindParameters(sql, literals, parameters, texts, error) ||
        !kelbd48f::PlanQuery(statement, *table, plan, error)) {
      return false;
    }
    kelbd48f::Execute(statement, plan, parameters, table, scratch, result);
    return true;
  }

  std::vector<kelbd48f::Value> parameters;
  std::vector<std::string> texts;
  // Each Query has its own scratch, so the comparisons of two queries can be set side by side.
  ExecuteScratch scratch;
  Result result;
  std::string error;
};

// A condition of `terms` parts joined by `joint`, the i-th written by `term`.
template <class Term>
std::string Joined(std::size_t terms, const char* joint, Term term) {
  std::string condition;
  // The joint goes before every part but the first: three terms with " OR " give "t0 OR t1 OR t2",
  // and none give an empty text. `term` must return a std::string, since two plain character
  // pointers cannot be added; hence the explicit return type on lambdas that return bare literals.
  for (std::size_t i = 0; i < terms; ++i) condition += (i ? joint : "") + term(i);
  return condition;
}

struct CostCase {
  const char* what;
  std::string sql;
  // A plain function pointer, so the lambdas given for it cannot capture. It works from the row
  // number alone, which keeps the expected rows independent of the executor.
  bool (*keeps)(std::size_t row);  // whether the row is in the result
};
// Found by GoogleTest when it prints the parameter: a failure then shows the short description,
// not the bytes of the struct.
void PrintTo(const CostCase& cost, std::ostream* out) {
  *out << cost.what;
}

class ConditionCostTest : public ::testing::TestWithParam<CostCase> {};

// Checks the rows before the cost, so a condition that is cheap because it is evaluated wrongly
// fails as well.
TEST_P(ConditionCostTest, ComparesAboutOnceARow) {
  const std::shared_ptr<const Table> table = NumberedTable();
  Query query;
  ASSERT_TRUE(query.Run(table, GetParam().sql)) << query.error;
  // Built in file order, the order of a result without ORDER BY, so the comparison below checks
  // the order of the rows as well as which they are.
  std::vector<std::string> expected;
  for (std::size_t row = 0; row < kRows; ++row) {
    if (GetParam().keeps(row)) expected.push_back("k" + std::to_string(row));
  }
  std::vector<std::string> keys;
  for (const kelbd48f::RowId row : query.result.rows) {
    // The result holds row numbers only; column 0 here is K in the table, not the first column of
    // the select list.
    keys.emplace_back(table->value(row, 0).text);
  }
  EXPECT_EQ(keys, expected);
  // The limit is 60,000 and grows with the rows, not the terms: evaluating even four of the
  // thousands of terms on every row would exceed it.
  EXPECT_LE(query.scratch.comparisons, 3 * kRows);
}

// Ten thousand terms of each kind on 20,000 rows, which compared term by
// term would be 200 million comparisons.
INSTANTIATE_TEST_SUITE_P(
    Terms, ConditionCostTest,
    ::testing::Values(
        CostCase{"OR of ranges of a number column",
                 "SELECT K FROM T WHERE " + Joined(10000, " OR ",
                                                   [](std::size_t i) {
                                                     const std::string n = std::to_string(2 * i);
                                                     // Both forms are single points, one with the literal
                                                     // on the left: i = 3 gives "N BETWEEN 6 AND 6", i =
                                                     // 4 gives "8 = N". Together they cover every even
                                                     // number once.
                                                     return i % 2 ? "N BETWEEN " + n + " AND " + n
                                                                  : n + " = N";
                                                   }),
                 [](std::size_t row) { return row % 2 == 0; }},
        CostCase{"OR of ranges of a text column",
                 "SELECT K FROM T WHERE " + Joined(10000, " OR ",
                                                   [](std::size_t i) -> std::string {
                                                     switch (i % 4) {
                                                       case 0:
                                                         // As text, only k0 and k1 are this low, since "k10"
                                                         // already sorts after "k1".
                                                         return "K <= 'k1'";
                                                       case 1:
                                                         return "K >= 'k9'";
                                                       case 2:
                                                         return "'k0' = K";
                                                       default:
                                                         // This range and 'k0' above lie inside the other
                                                         // two, so the union has to absorb overlaps, and the
                                                         // expected rows need only the two outer bounds.
                                                         return "K BETWEEN 'k95' AND 'k96'";
                                                     }
                                                   }),
                 [](std::size_t row) {
                   const std::string key = "k" + std::to_string(row);
                   return key <= "k1" || key >= "k9";
                 }},
        CostCase{"AND of ranges",
                 "SELECT K FROM T WHERE " + Joined(5000, " AND ",
                                                   [](std::size_t i) {
                                                     // Only the tightest bounds count: i % 100 reaches 99
                                                     // and 20000 - i falls to 15001 at i = 4999, leaving
                                                     // rows 100 to 15000 that have a number.
                                                     return "N > " + std::to_string(i % 100) +
                                                            " AND N < " + std::to_string(20000 - i);
                                                   }),
                 [](std::size_t row) { return row % 10 != 9 && row > 99 && row < 15001; }},
        CostCase{"AND of <> of texts (NOT IN written out)",
                 "SELECT K FROM T WHERE " + Joined(10000, " AND ",
                                                   [](std::size_t i) {
                                                     const std::string k =
                                                         "'k" + std::to_string(2 * i) + "'";
                                                     // Alternates the two spellings and the side of the
                                                     // literal: i = 1 gives "K <> 'k2'", i = 2 gives
                                                     // "'k4' != K". Every even row is excluded by one
                                                     // term.
                                                     return i % 2 ? "K <> " + k : k + " != K";
                                                   }),
                 [](std::size_t row) { return row % 2 == 1; }},
        CostCase{"AND of negated ranges of a number column, without a value on some rows",
                 "SELECT K FROM T WHERE " + Joined(10000, " AND ",
                                                   [](std::size_t i) -> std::string {
                                                     const std::string n = std::to_string(2 * i);
                                                     // Four spellings of "not this number", which must
                                                     // all mean the same. A row without a number
                                                     // satisfies none of them, negated or not, so row 9
                                                     // is dropped although 9 is never named.
                                                     switch (i % 4) {
                                                       case 0:
                                                         return "N <> " + n;
                                                       case 1:
                                                         return "NOT N = " + n;
                                                       case 2:
                                                         return "N NOT BETWEEN " + n + " AND " + n;
                                                       default:
                                                         // Three NOTs amount to one, and the literal is
                                                         // quoted although N is a number column: i = 3
                                                         // excludes 6.
                                                         return "NOT (NOT (NOT ('" + n + "' = N)))";
                                                     }
                                                   }),
                 [](std::size_t row) { return row % 2 == 1 && row % 10 != 9; }},
        CostCase{"ORs of <> repeating one literal, a text or a number, on a text column",
                 "SELECT K FROM T WHERE (" +
                     Joined(5000, " OR ", [](std::size_t) { return std::string("T <> '1'"); }) +
                     ") AND (" +
                     Joined(5000, " OR ", [](std::size_t) { return std::string("T <> 2"); }) + ")",
                 [](std::size_t row) { return row % 100 != 1 && row % 100 != 2; }},
        CostCase{"NOT IN of texts",
                 "SELECT K FROM T WHERE K NOT IN (" +
                     Joined(10000, ", ",
                            [](std::size_t i) { return "'k" + std::to_string(2 * i) + "'"; }) +
                     ")",
                 [](std::size_t row) { return row % 2 == 1; }},
        CostCase{"IN of numbers and texts on a text column",
                 "SELECT K FROM T WHERE T IN (" +
                     Joined(5000, ", ", [](std::size_t i) { return std::to_string(i % 10); }) +
                     ", " +
                     Joined(5000, ", ",
                            [](std::size_t i) { return "'" + std::to_string(10 + i % 10) + "'"; }) +
                     ")",
                 [](std::size_t row) { return row % 100 < 20; }}));

TEST(SortCost, KeysOfOneColumnSortOnce) {
  // A later key of a column already sorted by never decides: a hundred of
  // them cost what one does.
  const std::shared_ptr<const Table> table = NumberedTable();
  Query one;
  ASSERT_TRUE(one.Run(table, "SELECT K FROM T ORDER BY T DESC")) << one.error;
  Query many;
  std::string keys;
  // Adds 50 keys ", t" and 49 ", T DESC", so neither the case of the name nor the opposite
  // direction may make a repeated column count as a new key.
  for (int key = 0; key < 99; ++key) keys += key % 2 ? ", T DESC" : ", t";
  ASSERT_TRUE(many.Run(table, "SELECT K FROM T ORDER BY T DESC" + keys)) << many.error;
  EXPECT_EQ(many.result.rows, one.result.rows);
  // Exact equality, not a limit: one extra pass over the ties would show.
  EXPECT_EQ(many.scratch.comparisons, one.scratch.comparisons);
}

// The limit comes to 800,000 comparisons; the base-2 logarithm of 20,000 is a little over 14, so
// 20 per row leaves slack for each of the two keys.
TEST(SortCost, LaterKeysSortOnlyTheTies) {
  // T has 100 values of 200 rows each; N then orders each run of ties.
  const std::shared_ptr<const Table> table = NumberedTable();
  Query query;
  ASSERT_TRUE(query.Run(table, "SELECT K FROM T ORDER BY T, N DESC")) << query.error;
  // Stops the test here if rows are missing, before the first two are read by index.
  ASSERT_EQ(query.result.rows.size(), kRows);
  // The first rows: T = "0" (rows 0, 100, ...), N from 19900 down.
  EXPECT_EQ(table->value(query.result.rows[0], 1).whole, 19900);
  EXPECT_EQ(table->value(query.result.rows[1], 1).whole, 19800);
  // About n log n comparisons for the first key, and as many again at
  // most for the ties.
  EXPECT_LE(query.scratch.comparisons, 2 * 20 * kRows);
}

TEST(ResultCost, ReadingEveryColumnByNameIsLinear) {
  const std::shared_ptr<const Table> table = NumberedTable();
  Query query;
  std::string list = "K";
  for (int column = 1; column < 1000; ++column) {
    // Column 1 is "N C1", column 2 "T C2", column 3 "K C3"; only column 0 has no alias. At 1000
    // columns the result is far past the narrow limit of FindColumn, so its table of names is
    // used.
    list += ", " + std::string(column % 3 == 0 ? "K" : (column % 3 == 1 ? "N" : "T")) + " C" +
            std::to_string(column);
  }
  ASSERT_TRUE(query.Run(table, "SELECT " + list + " FROM T WHERE K = 'k1'")) << query.error;
  for (int column = 1; column < 1000; ++column) {
    // Asked for in lower case against aliases in upper case, so the lookup must disregard case.
    EXPECT_EQ(query.result.FindColumn("c" + std::to_string(column)), column);
  }
  // Many columns are K in the table, but column 0 is the only one named so in the result, and that
  // name goes first.
  EXPECT_EQ(query.result.FindColumn("k"), 0);
  EXPECT_EQ(query.result.FindColumn("n"), 1);  // the table's name of a selected column
  // One past the last alias, so it matches neither kind of name.
  EXPECT_EQ(query.result.FindColumn("C1000"), -1);
  // The count adds up over all 1002 lookups, under four names each; scanning from the first column
  // every time would compare about 500,000.
  EXPECT_LE(query.result.names_compared(), 4 * 1000u);
}

}  // namespace
