// The forms of the SQL grammar beyond plain selects and conditions: the ALL
// quantifier, LIMIT, COUNT(*), comments, and where a refused text says its
// fault is.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "EngineHarness.h"
#include "EngineRows.h"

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
  const char* error;  // the error text, or its start when it names a file
};
void PrintTo(const RefusalCase& refusal, std::ostream* out) {
  *out << refusal.sql;
}

class GrammarRefusal : public Grammar, public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(GrammarRefusal, RunsNothingAndSaysWhy) {
  const QueryOutcome outcome = Run(GetParam().sql);
  EXPECT_EQ(outcome.ran, 0);
  EXPECT_EQ(outcome.count, -1);
  const std::string expected = GetParam().error;  // the whole text, or its start
  EXPECT_EQ(outcome.error.substr(0, expected.size()), expected) << outcome.error;
}

INSTANTIATE_TEST_SUITE_P(
    Refusals, GrammarRefusal,
    ::testing::Values(
        // ALL is a keyword: no column of that name, and one quantifier only.
        RefusalCase{"SELECT ALL FROM T",
                    "syntax error at line 1, column 12: expected a column name, found \"FROM\""},
        RefusalCase{
            "SELECT ALL DISTINCT NAME FROM T",
            "syntax error at line 1, column 12: expected a column name, found \"DISTINCT\""},
        RefusalCase{"SELECT DISTINCT ALL NAME FROM T",
                    "syntax error at line 1, column 17: expected a column name, found \"ALL\""},
        RefusalCase{"SELECT NAME FROM T LIMIT",
                    "syntax error at line 1, column 25: expected a row count, found the end of "
                    "the text"},
        RefusalCase{"SELECT NAME FROM T LIMIT -1",
                    "syntax error at line 1, column 26: expected a row count, found \"-\""},
        RefusalCase{"SELECT NAME FROM T LIMIT 1.5",
                    "syntax error at line 1, column 26: expected a row count, found \"1.5\""},
        RefusalCase{"SELECT NAME FROM T LIMIT 1 ORDER BY NAME",
                    "syntax error at line 1, column 28: expected the end of the statement, found "
                    "\"ORDER\""},
        RefusalCase{"SELECT COUNT(*), NAME FROM T",
                    "syntax error at line 1, column 16: expected FROM, found \",\""},
        RefusalCase{"SELECT COUNT(NAME) FROM T",
                    "syntax error at line 1, column 14: expected '*', found \"NAME\""},
        RefusalCase{"SELECT COUNT(* FROM T",
                    "syntax error at line 1, column 16: expected ')', found \"FROM\""},
        RefusalCase{"SELECT NAME, COUNT(*) FROM T",
                    "syntax error at line 1, column 19: expected FROM, found \"(\""},
        RefusalCase{"SELECT NAME FROM T /* open",
                    "comment opened at line 1, column 20 is not closed"},
        RefusalCase{"SELECT NAME FROM T / 2", "unexpected character '/' at line 1, column 20"},
        // Lines end at LF; columns count bytes from 1 on their line.
        RefusalCase{"SELECT NAME\r\nFROM T\r\nWHERE NAME =\n\t?",
                    "unexpected character '?' at line 4, column 2"},
        RefusalCase{"SELECT NAME -- a comment\nFROM T WHERE",
                    "syntax error at line 2, column 13: expected a column, a quoted text or a "
                    "number, found the end of the text"},
        RefusalCase{"SELECT NAME\n/* two\nlines */ FROM T WHERE QTY = 1e999",
                    "number 1e999 at line 3, column 29 is out of range"},
        RefusalCase{"SELECT NAME FROM T WHERE NAME = 'a\nb\nc",
                    "text literal opened at line 1, column 33 is not closed"},
        RefusalCase{"SELECT NAME FROM T\nWHERE QTY = 12abc",
                    "number at line 2, column 13 runs into a word"},
        // LIMIT is a keyword; COUNT is not.
        RefusalCase{"SELECT LIMIT FROM T",
                    "syntax error at line 1, column 8: expected a column name, found \"LIMIT\""},
        RefusalCase{"SELECT COUNT FROM T", "no column COUNT in table T ("}));

}  // namespace

namespace {

// A long IN list of numbers is looked up, not compared item by item: it
// must keep exactly the rows of the ORed equalities, against a column of
// each type, with texts that are numbers, texts that are not, and no values.
TEST(LongInList, KeepsTheRowsOfTheOredEqualities) {
  TestDatabase db({{"V",
                    "T,N:number,L:logical\n"
                    "2,2,true\n"
                    "2.0,,false\n"
                    "abc,-1,\n"
                    ",0,true\n"
                    "-1,1e3,false\n"
                    "1e3,2.5,\n"
                    "0,-0,true\n"}});
  CDatabase_48F base("", "", nullptr);
  base.SetChemin(db.path().c_str());
  const std::string numbers[] = {"2", "-1", "1000", "0", "7", "8", "9", "10", "11", "2.5"};
  for (const char* column : {"T", "N", "L"}) {
    std::string list;
    std::string ored;
    for (const std::string& number : numbers) {
      list += (list.empty() ? "" : ", ") + number;
      ored += (ored.empty() ? "" : " OR ") + std::string(column) + " = " + number;
    }
    for (const char* negation : {"", "NOT "}) {
      const std::string in = "SELECT T, N, L FROM V WHERE " + std::string(column) + " " + negation +
                             "IN (" + list + ")";
      const std::string equalities =
          "SELECT T, N, L FROM V WHERE " + std::string(negation) + "(" + ored + ")";
      const QueryOutcome expected = RunQuery(base, equalities);
      EXPECT_EQ(RunQuery(base, in).rows, expected.rows) << in;
    }
  }
  EXPECT_EQ(RunQuery(base, "SELECT T FROM V WHERE T IN (" +
                               std::string("2, -1, 1e3, 4, 5, 6, 7, 8") + ")")
                .rows,
            (Rows{"2", "2.0", "-1", "1e3"}));
}

}  // namespace
