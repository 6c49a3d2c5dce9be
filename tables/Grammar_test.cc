// The forms of the SQL grammar beyond plain selects and conditions: the ALL
// quantifier.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "EngineRows.h"
#include "EngineHarness.h"

namespace {

using Rows = std::vector<std::string>;

const char kTable[] =
    "NAME,QTY:number\n"
    "b,2\n"
    "a,10\n"
    "b,2\n"
    "c,\n";

class Grammar : public ::testing::Test {
 protected:
  Grammar() : db_({{"T", kTable}}), base_("", "", nullptr) { base_.SetChemin(db_.path().c_str()); }
  QueryOutcome Run(const std::string& sql) { return RunQuery(base_, sql); }

  TestDatabase db_;
  CDatabase_48F base_;
};

struct FormCase {
  const char* sql;
  Rows rows;
};
void PrintTo(const FormCase& form, std::ostream* out) {
  *out << form.sql;
}

class GrammarForm : public Grammar, public ::testing::WithParamInterface<FormCase> {};

TEST_P(GrammarForm, GivesTheRows) {
  const QueryOutcome outcome = Run(GetParam().sql);
  EXPECT_EQ(outcome.ran, 1) << outcome.error;
  EXPECT_EQ(outcome.rows, GetParam().rows);
}

INSTANTIATE_TEST_SUITE_P(Forms, GrammarForm,
                         ::testing::Values(
                             // ALL keeps every row, duplicates included, as no quantifier does.
                             FormCase{"SELECT ALL NAME FROM T", {"b", "a", "b", "c"}},
                             FormCase{"select all * from T where QTY = 2", {"b|2", "b|2"}},
                             FormCase{"SELECT All NAME, QTY FROM T ORDER BY 1 DESC",
                                      {"c|", "b|2", "b|2", "a|10"}}));

struct RefusalCase {
  const char* sql;
  const char* error;
};
void PrintTo(const RefusalCase& refusal, std::ostream* out) {
  *out << refusal.sql;
}

class GrammarRefusal : public Grammar, public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(GrammarRefusal, RunsNothingAndSaysWhy) {
  const QueryOutcome outcome = Run(GetParam().sql);
  EXPECT_EQ(outcome.ran, 0);
  EXPECT_EQ(outcome.count, -1);
  EXPECT_EQ(outcome.error, GetParam().error);
}

INSTANTIATE_TEST_SUITE_P(
    Refusals, GrammarRefusal,
    ::testing::Values(
        // ALL is a keyword: no column of that name, and one quantifier only.
        RefusalCase{"SELECT ALL FROM T",
                    "syntax error at offset 11: expected a column name, found \"FROM\""},
        RefusalCase{"SELECT ALL DISTINCT NAME FROM T",
                    "syntax error at offset 11: expected a column name, found \"DISTINCT\""},
        RefusalCase{"SELECT DISTINCT ALL NAME FROM T",
                    "syntax error at offset 16: expected a column name, found \"ALL\""}));

}  // namespace
