// The engine through its exported interface: queries, rows, values, faults
// of table files and of SQL texts, and the hooks.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "EngineHarness.h"
#include "EngineRows.h"
#include "ProcessMemory.h"

namespace {

using Outcome = QueryOutcome;

// Owns one database handle for the span of a test and points both of its paths at the same
// directory. Successive calls to Run share that handle, so a test that wants a fresh one must
// build another Engine or go through RunQueryAt.
class Engine {
 public:
  explicit Engine(const std::string& path)
      : base_(new (std::nothrow) CDatabase_48F("", "", nullptr)) {
    base_->SetChemin(path.c_str());
    base_->SetCheminPrive(path.c_str());
  }
  Outcome Run(const std::string& sql) { return RunQuery(*base_, sql); }
  // The reference is lent, not given away: the handle dies with the Engine. A table object built
  // on it is declared after the Engine in these tests, so it is destroyed first.
  CDatabase_48F& base() { return *base_; }

 private:
  std::unique_ptr<CDatabase_48F> base_;
};

using Rows = std::vector<std::string>;

// T: one column of each type, missing values, duplicates, file order that
// differs from every sort order.
const char kTable[] =
    "NAME,QTY:number,OK:logical,NOTE:text\n"
    "b,2,true,x\n"
    "a,10,false,\n"
    "c,,true,\"with, comma\"\n"
    "a,2.5,,\"say \"\"hi\"\"\"\n"
    "B,-1,FALSE,x\n"
    "b,2,true,y\n";

// One query and the rows it must give, in order. A row is its values joined by '|', with a missing
// value written as nothing: "c|" is the row whose NAME is c and whose QTY is missing.
struct QueryCase {
  const char* sql;
  Rows rows;
};
// GoogleTest finds this overload by the argument's type and uses it to print a parameter, so a
// failing case shows its SQL text instead of the raw bytes of the struct.
void PrintTo(const QueryCase& query, std::ostream* out) {
  *out << query.sql;
}

// Whole numbers within 64 bits compare exactly, in the table and in the
// SQL text, on either side of 2^53 (where doubles stop holding every
// integer) and at the ends of the 64-bit range; decimals compare as their
// doubles.
const char kWholeNumbers[] =
    "NAME,V:number,T\n"
    "two53,9007199254740992,9007199254740992\n"
    "two53+1,9007199254740993,9007199254740993\n"
    "max,9223372036854775807,9223372036854775807\n"
    "max-1,9223372036854775806,x\n"
    "min,-9223372036854775808,-9223372036854775808\n"
    "two63,9223372036854775808,9223372036854775808\n"
    "decimal,9007199254740993.0,y\n"
    "small,-7,-7\n";

// Carries no state of its own: each case builds its own directory and engine in the test body, so
// no case depends on another having run before it.
class QueryTest : public ::testing::TestWithParam<QueryCase> {};

TEST_P(QueryTest, GivesTheRows) {
  // The same four tables are written for every case, so a case is only a text and its rows.
  // FINDIDX and Mixed_Case are spelled here in a case that some queries deliberately do not use.
  TestDatabase db({{"T", kTable},
                   {"FINDIDX", "K\nv\nO'Neil\n"},
                   {"Mixed_Case", "K\nm\n"},
                   {"N", kWholeNumbers}});
  Engine engine(db.path());
  const Outcome outcome = engine.Run(GetParam().sql);
  // Stops here on a refused query, with the engine's message in the output, since comparing rows
  // after that would only add noise.
  ASSERT_EQ(outcome.ran, 1) << outcome.error;
  EXPECT_EQ(outcome.error, "");
  EXPECT_EQ(outcome.rows, GetParam().rows);
  // A result without rows reports -1, not 0. A case with an empty row list therefore checks that
  // value as well as the absence of rows.
  EXPECT_EQ(outcome.count, outcome.rows.empty() ? -1 : static_cast<int>(outcome.rows.size()));
}

// The expected rows follow from kTable. `QTY <> 2` leaves out c, whose empty QTY makes the
// comparison unknown, and NOT keeps it unknown, so `NOT QTY = 2` gives the same rows. An empty
// field of a text column is different: it is a text of length zero, so `NOTE = ''` finds it and
// `NOTE IS NULL` finds nothing. Without ORDER BY the rows stay in file order, and ties under ORDER
// BY keep that order too.
INSTANTIATE_TEST_SUITE_P(
    Grammar, QueryTest,
    ::testing::Values(
        // Select lists, aliases, DISTINCT, names in any case.
        QueryCase{"SELECT NAME FROM T", {"b", "a", "c", "a", "B", "b"}},
        QueryCase{"SELECT * FROM T WHERE NAME = 'c'", {"c||true|with, comma"}},
        QueryCase{"select name n, Qty AS q from t where NAME='a'", {"a|10", "a|2.5"}},
        QueryCase{"SELECT DISTINCT NAME FROM T", {"b", "a", "c", "B"}},
        QueryCase{"SELECT DISTINCT NAME, QTY FROM T", {"b|2", "a|10", "c|", "a|2.5", "B|-1"}},
        QueryCase{"SELECT DISTINCT OK FROM T", {"true", "false", ""}},
        QueryCase{"SELECT  K FROM 'FINDIDX.DB' ", {"v", "O'Neil"}},
        QueryCase{"SELECT K FROM 'findidx'", {"v", "O'Neil"}},
        QueryCase{"SELECT K FROM MIXED_CASE", {"m"}}, QueryCase{"SELECT K FROM mixed_case;", {"m"}},
        // Comparisons: text by bytes and case, numbers by value.
        QueryCase{"SELECT NOTE FROM T WHERE NAME = 'b'", {"x", "y"}},
        QueryCase{"SELECT NOTE FROM T WHERE NOTE = ''", {""}},
        QueryCase{"SELECT NOTE FROM T WHERE NOTE = 'say \"hi\"'", {"say \"hi\""}},
        QueryCase{"SELECT K FROM FINDIDX WHERE K = 'O''Neil'", {"O'Neil"}},
        QueryCase{"SELECT NAME FROM T WHERE NAME < 'b'", {"a", "a", "B"}},
        QueryCase{"SELECT NAME FROM T WHERE NAME <> 'b'", {"a", "c", "a", "B"}},
        QueryCase{"SELECT NAME FROM T WHERE NAME != 'b'", {"a", "c", "a", "B"}},
        QueryCase{"SELECT QTY FROM T WHERE QTY = 2", {"2", "2"}},
        QueryCase{"SELECT QTY FROM T WHERE QTY = '2.00'", {"2", "2"}},
        QueryCase{"SELECT QTY FROM T WHERE QTY = '2.5'", {"2.5"}},
        QueryCase{"SELECT QTY FROM T WHERE QTY = 'two'", {}},
        QueryCase{"SELECT QTY FROM T WHERE QTY <> 'two'", {"2", "10", "2.5", "-1", "2"}},
        QueryCase{"SELECT QTY FROM T WHERE QTY = -1", {"-1"}},
        QueryCase{"SELECT QTY FROM T WHERE QTY<=2", {"2", "-1", "2"}},
        QueryCase{"SELECT QTY FROM T WHERE QTY >= 2.5", {"10", "2.5"}},
        QueryCase{"SELECT QTY FROM T WHERE QTY > 2 AND QTY < 10", {"2.5"}},
        QueryCase{"SELECT NAME FROM T WHERE OK = 'true'", {"b", "c", "b"}},
        QueryCase{"SELECT NAME FROM T WHERE OK = 'TRUE'", {"b", "c", "b"}},
        QueryCase{"SELECT NAME FROM T WHERE OK = 1", {"b", "c", "b"}},
        QueryCase{"SELECT NAME FROM T WHERE OK = 0", {"a", "B"}},
        QueryCase{"SELECT NAME FROM T WHERE OK = 'false'", {"a", "B"}},
        QueryCase{"SELECT NAME FROM T WHERE OK = 'yes'", {}},
        // AND, OR, parentheses, no blank after a quote or a parenthesis.
        QueryCase{"SELECT NOTE FROM T WHERE NAME = 'b'AND QTY = 2", {"x", "y"}},
        QueryCase{"SELECT NAME FROM T WHERE (NAME = 'a' OR NAME = 'c')AND OK = 'true'", {"c"}},
        QueryCase{"SELECT NAME FROM T WHERE NAME = 'a' OR NAME = 'c' AND OK = 'true'",
                  {"a", "c", "a"}},
        QueryCase{"SELECT NAME\r\n FROM T\tWHERE   NAME = 'c'\r\n", {"c"}},
        QueryCase{"SELECT NAME FROM T WHERE NAME='b' OR NAME='GEN'", {"b", "b"}},
        // Three-valued logic: a missing value makes a comparison unknown.
        QueryCase{"SELECT NAME FROM T WHERE QTY <> 2", {"a", "a", "B"}},
        QueryCase{"SELECT NAME FROM T WHERE NOT QTY = 2", {"a", "a", "B"}},
        QueryCase{"SELECT NAME FROM T WHERE NOT (QTY = 2 OR OK = 'true')", {"a", "B"}},
        QueryCase{"SELECT NAME FROM T WHERE QTY = 2 OR NOT OK = 'true'", {"b", "a", "B", "b"}},
        QueryCase{"SELECT NAME FROM T WHERE QTY IS NULL", {"c"}},
        QueryCase{"SELECT NAME FROM T WHERE OK IS NOT NULL AND QTY IS NOT NULL",
                  {"b", "a", "B", "b"}},
        QueryCase{"SELECT NAME FROM T WHERE NOTE IS NULL", {}},
        // BETWEEN, IN, LIKE.
        QueryCase{"SELECT QTY FROM T WHERE QTY BETWEEN 2 AND 2.5", {"2", "2.5", "2"}},
        QueryCase{"SELECT QTY FROM T WHERE QTY NOT BETWEEN 2 AND 2.5", {"10", "-1"}},
        QueryCase{"SELECT NAME FROM T WHERE NAME IN ('a','c')", {"a", "c", "a"}},
        QueryCase{"SELECT NAME FROM T WHERE NAME NOT IN ('a', 'c')", {"b", "B", "b"}},
        QueryCase{"SELECT QTY FROM T WHERE QTY IN (2, 10)", {"2", "10", "2"}},
        QueryCase{"SELECT QTY FROM T WHERE QTY NOT IN (2, 10)", {"2.5", "-1"}},
        QueryCase{"SELECT NOTE FROM T WHERE NOTE LIKE 'with%'", {"with, comma"}},
        QueryCase{"SELECT NOTE FROM T WHERE NOTE LIKE '_'", {"x", "x", "y"}},
        QueryCase{"SELECT NOTE FROM T WHERE NOTE NOT LIKE '%i%'", {"x", "", "x", "y"}},
        QueryCase{"SELECT NAME FROM T WHERE NAME LIKE 'B'", {"B"}},
        QueryCase{"SELECT QTY FROM T WHERE QTY LIKE '2%'", {"2", "2.5", "2"}},
        // ORDER BY: keys, aliases, positions, DESC, stable ties, no value first.
        QueryCase{"SELECT NAME, QTY FROM T ORDER BY QTY",
                  {"c|", "B|-1", "b|2", "b|2", "a|2.5", "a|10"}},
        QueryCase{"SELECT NAME, NOTE FROM T ORDER BY NAME DESC",
                  {"c|with, comma", "b|x", "b|y", "a|", "a|say \"hi\"", "B|x"}},
        QueryCase{"SELECT NAME, QTY FROM T ORDER BY NAME, QTY DESC",
                  {"B|-1", "a|10", "a|2.5", "b|2", "b|2", "c|"}},
        QueryCase{"SELECT NAME N, QTY FROM T ORDER BY n ASC, 2",
                  {"B|-1", "a|2.5", "a|10", "b|2", "b|2", "c|"}},
        QueryCase{"SELECT NAME FROM T ORDER BY OK DESC", {"b", "c", "b", "a", "B", "a"}},
        QueryCase{"SELECT NAME FROM T WHERE OK = 'true' ORDER BY NOTE", {"c", "b", "b"}},
        QueryCase{"SELECT DISTINCT NAME FROM T ORDER BY 1", {"B", "a", "b", "c"}}));

INSTANTIATE_TEST_SUITE_P(
    WholeNumbers, QueryTest,
    ::testing::Values(
        QueryCase{"SELECT NAME FROM N WHERE V = 9007199254740993", {"two53+1"}},
        QueryCase{"SELECT NAME FROM N WHERE V = 9007199254740992", {"two53", "decimal"}},
        QueryCase{"SELECT NAME FROM N WHERE V = '9007199254740993'", {"two53+1"}},
        QueryCase{"SELECT NAME FROM N WHERE V > 9007199254740992",
                  {"two53+1", "max", "max-1", "two63"}},
        QueryCase{"SELECT NAME FROM N WHERE V <= 9007199254740992 AND V > 0", {"two53", "decimal"}},
        QueryCase{"SELECT NAME FROM N WHERE V = 9223372036854775807", {"max"}},
        QueryCase{"SELECT NAME FROM N WHERE V = 9223372036854775808", {"two63"}},
        QueryCase{"SELECT NAME FROM N WHERE V > 9223372036854775807", {"two63"}},
        QueryCase{"SELECT NAME FROM N WHERE V = -9223372036854775808", {"min"}},
        QueryCase{"SELECT NAME FROM N WHERE V < -9223372036854775807", {"min"}},
        QueryCase{"SELECT NAME FROM N WHERE V = 9007199254740992.0", {"two53", "decimal"}},
        QueryCase{"SELECT NAME FROM N WHERE V BETWEEN 9007199254740993 AND 9223372036854775806",
                  {"two53+1", "max-1"}},
        QueryCase{"SELECT NAME FROM N WHERE V IN (1, 2, 3, 4, 5, 6, 7, 8, 9223372036854775806, "
                  "9007199254740993)",
                  {"two53+1", "max-1"}},
        QueryCase{
            "SELECT NAME FROM N WHERE V NOT IN (1, 2, 3, 4, 5, 6, 7, 8, 9007199254740992, -7)",
            {"two53+1", "max", "max-1", "min", "two63"}},
        // A text column against a number: its texts read exactly too.
        QueryCase{"SELECT NAME FROM N WHERE T = 9007199254740993", {"two53+1"}},
        QueryCase{"SELECT NAME FROM N WHERE T > 9007199254740992", {"two53+1", "max", "two63"}},
        // A range that ends at 2^53 does not hold 2^53 + 1 (a lookup by DAM).
        QueryCase{"SELECT NAME FROM N WHERE NAME = 'two53' AND V <= 9007199254740993 AND V >= "
                  "9007199254740993",
                  {}},
        QueryCase{"SELECT NAME FROM N WHERE NAME = 'max-1' AND V >= 9223372036854775807", {}}));

// A query that must be refused. Only the beginning of the message is given, which lets a case
// leave out parts that vary, such as the directory after "no table NOPE in ".
struct ErrorCase {
  const char* sql;
  const char* error;  // the start of the error text
};
// Same purpose as the overload for QueryCase: a failing case is named by its SQL.
void PrintTo(const ErrorCase& query, std::ostream* out) {
  *out << query.sql;
}

class QueryErrorTest : public ::testing::TestWithParam<ErrorCase> {};

// A refusal has to show in three places at once: the return value is 0, the count is -1 and the
// error text is set.
TEST_P(QueryErrorTest, RunsNothingAndSaysWhy) {
  TestDatabase db({{"T", kTable}});
  Engine engine(db.path());
  const Outcome outcome = engine.Run(GetParam().sql);
  EXPECT_EQ(outcome.ran, 0);
  EXPECT_EQ(outcome.count, -1);
  // Compares as many characters as the case gives. substr cuts at the end of a shorter message, so
  // a message that stops too early fails the comparison instead of throwing.
  EXPECT_EQ(outcome.error.substr(0, std::string(GetParam().error).size()), GetParam().error)
      << outcome.error;
}

// Positions count from 1. In `SELECT NAME FROM T; DROP TABLE T` the semicolon is character 19 and
// a blank follows, so DROP is reported at column 21. Where the text ends too soon, the position is
// one past its last character: the text ending in AND is 39 characters long and the error says
// column 40.
INSTANTIATE_TEST_SUITE_P(
    Refused, QueryErrorTest,
    ::testing::Values(
        ErrorCase{"", "empty SQL text"},
        ErrorCase{"DELETE FROM T", "only SELECT statements are accepted, not DELETE"},
        ErrorCase{"UPDATE T SET NAME = 'x'", "only SELECT statements are accepted, not UPDATE"},
        ErrorCase{
            "SELECT NAME FROM T; DROP TABLE T",
            "syntax error at line 1, column 21: expected the end of the statement, found \"DROP\""},
        ErrorCase{
            "SELECT NAME FROM T WHERE ()AND NAME = ''",
            "syntax error at line 1, column 27: expected a column, a quoted text or a number, "
            "found \")\""},
        // A value holding a NUL byte ends the C string of the text there.
        ErrorCase{"SELECT NAME FROM T WHERE NAME = 'a\0b'",
                  "text literal opened at line 1, column 33 is not closed: the SQL text ends "
                  "inside it (a value holding a NUL byte ends the text there), so the query did "
                  "not run"},
        ErrorCase{"SELECT NAME FROM T WHERE NAME = 'a' AND", "syntax error at line 1, column 40"},
        ErrorCase{"SELECT NAME FROM T WHERE NAME LIKE NOTE",
                  "syntax error at line 1, column 36: expected a quoted pattern"},
        ErrorCase{"SELECT NAME FROM T WHERE NAME # 'a'",
                  "unexpected character '#' at line 1, column 31"},
        ErrorCase{"SELECT NAME FROM T WHERE NAME \x01 'a'",
                  "unexpected byte 0x01 at line 1, column 31"},
        ErrorCase{"SELECT FROM T", "syntax error at line 1, column 8: expected a column name"},
        ErrorCase{"SELECT NAME, FROM T",
                  "syntax error at line 1, column 14: expected a column name"},
        ErrorCase{"SELECT NAME FROM T WHERE QTY = 1e999", "number 1e999 at line 1, column 32"},
        ErrorCase{"SELECT NAME FROM T ORDER BY 3", "ORDER BY position 3 is beyond the select"},
        ErrorCase{"SELECT NAME FROM T ORDER BY 0", "ORDER BY position 0"},
        ErrorCase{"SELECT NOPE FROM T", "no column NOPE in table T"},
        ErrorCase{"SELECT NAME FROM T WHERE NOPE = 1", "no column NOPE in table T"},
        ErrorCase{"SELECT NAME FROM T ORDER BY NOPE", "no column NOPE in table T"},
        ErrorCase{"SELECT NAME FROM NOPE", "no table NOPE in "},
        ErrorCase{"SELECT NAME FROM '../T.csv'", "table name '../T.csv' does not name a file"},
        ErrorCase{"SELECT NAME FROM '..'", "table name '..' does not name a file"},
        ErrorCase{"SELECT NAME FROM '/etc/passwd'", "table name '/etc/passwd' does not name"},
        ErrorCase{"SELECT NAME FROM 'C:T'", "table name 'C:T' does not name a file"},
        ErrorCase{"SELECT NAME FROM 'sub\\T'", "table name 'sub\\T' does not name a file"}));

// Blanks in a header belong to the name, so ` Name \t` is not the column `name`. The message
// points at it because it matches once blanks and case are set aside; NAMES in the same header
// does not match and is not mentioned.
TEST(QueryError, AColumnNamedWithABlankIsPointedAt) {
  TestDatabase db({{"T", "K, Name \t,NAMES\nk,n,m\n"}});
  Engine engine(db.path());
  // The engine's message gives the file by its resolved path. The temporary directory may be
  // reached through a symbolic link, so the test resolves it the same way before comparing.
  const std::string file = (std::filesystem::canonical(db.path()) / "T.csv").string();
  const Outcome outcome = engine.Run("SELECT name FROM T");
  EXPECT_EQ(outcome.ran, 0);
  EXPECT_EQ(outcome.error, "no column name in table T (" + file +
                               "); its header has ' Name \t', which a blank makes another name");
  // No header name resembles NOPE, so the message ends after the file, without the hint about
  // blanks.
  EXPECT_EQ(engine.Run("SELECT NOPE FROM T").error, "no column NOPE in table T (" + file + ")");
}

// What the engine tells tools about a column's name agrees with what a
// query can select.
TEST(QueryError, AColumnNamedLikeAKeywordOrNoWordCannotBeSelected) {
  // Pairs a column name with the reason it cannot be selected.
  struct Case {
    const char* name;
    // An empty text means that the name can be selected; the check on the query below relies on
    // this.
    const char* fault;
  };
  const char* const kNoWord =
      "not a word of the SQL (letters, digits, '_' and bytes from 0x80 up, not starting with a "
      "digit)";
  // The accepted names include COUNT, which is a function name but not reserved, and one with a
  // byte above 0x7F. The keywords are given in upper and lower case because the SQL reads them in
  // either.
  for (const Case& c :
       {Case{"NAME", ""}, Case{"COUNT", ""}, Case{"Pr\xE9nom_2", ""},
        Case{"SELECT", "a keyword of the SQL"}, Case{"where", "a keyword of the SQL"},
        Case{"NOM VEH", kNoWord}, Case{"NOMVEH ", kNoWord}, Case{"1A", kNoWord},
        Case{"A-B", kNoWord}, Case{"A--B", kNoWord}, Case{"", kNoWord}}) {
    // The loop runs many names through the same checks, so the trace tells which name a failure
    // belongs to.
    SCOPED_TRACE(c.name);
    EXPECT_STREQ(KelBD48F_ColumnNameFault(c.name), c.fault);
    // A header field without a name makes the table file itself invalid, so the query below would
    // fail for another reason than the one tested.
    if (*c.name == '\0') continue;
    // The tested name is the second field of an otherwise plain header, next to K, so the file
    // loads whatever blanks or signs the name holds.
    TestDatabase db({{"T", std::string("K,") + c.name + "\nk,v\n"}});
    Engine engine(db.path());
    // Ties the two answers together: the query must run exactly when no fault was reported. The
    // comparison yields true or false, which matches the 1 or 0 of `ran`.
    EXPECT_EQ(engine.Run(std::string("SELECT ") + c.name + " FROM T").ran, *c.fault == '\0');
  }
}

// The limits of an SQL text: one at a limit runs, one past it is refused,
// the error saying what was too long or too many, where, and the limit.
struct LimitCase {
  // Names the limit in test output; it takes no part in the checks.
  const char* what;
  std::size_t limit;
  // A plain function pointer is enough because the lambdas below capture nothing. The same
  // function builds the accepted and the refused text, so the two differ by one unit of the
  // limited thing.
  std::string (*sql)(std::size_t count);  // a text with `count` of what is limited
  const char* error;                      // the start of the error past the limit
};
void PrintTo(const LimitCase& limit, std::ostream* out) {
  *out << limit.what;
}

// Gives `text` written `count` times, and an empty string for a count of 0, which the builders
// below rely on when they pass `count - 1`.
std::string Repeated(std::size_t count, const std::string& text) {
  std::string repeated;
  // The texts built here reach many thousands of pieces, so the full size is reserved once.
  repeated.reserve(count * text.size());
  for (std::size_t i = 0; i < count; ++i) repeated += text;
  return repeated;
}

class LimitTest : public ::testing::TestWithParam<LimitCase> {};

// Testing both sides of the boundary fixes the limit exactly: a limit one lower would refuse the
// first text, one higher would accept the second.
TEST_P(LimitTest, RunsAtTheLimitAndIsRefusedPastIt) {
  TestDatabase db({{"T", kTable}});
  Engine engine(db.path());
  const LimitCase& limit = GetParam();
  // At the limit only acceptance is checked; the rows are of no interest here.
  const Outcome at = engine.Run(limit.sql(limit.limit));
  EXPECT_EQ(at.ran, 1) << at.error;
  const Outcome past = engine.Run(limit.sql(limit.limit + 1));
  EXPECT_EQ(past.ran, 0);
  EXPECT_EQ(past.error.substr(0, std::string(limit.error).size()), limit.error) << past.error;
  // The message must end with the limit itself, so a limit changed in the engine without its
  // message, or the other way round, is noticed.
  const std::string end = "the limit is " + std::to_string(limit.limit);
  EXPECT_GE(past.error.size(), end.size());
  // A message shorter than the expected ending would make the plain subtraction wrap around and
  // substr throw. Taking the smaller size starts at 0 instead, and the comparison fails normally.
  EXPECT_EQ(past.error.substr(past.error.size() - std::min(end.size(), past.error.size())), end);
}

INSTANTIATE_TEST_SUITE_P(
    Sql, LimitTest,
    ::testing::Values(LimitCase{"bytes of the text", 1000000,
                                [](std::size_t count) {
                                  // These 35 bytes are filled up with trailing blanks, which mean
                                  // nothing to the grammar. At 1,000,000 bytes the text has
                                  // 999,965 of them, so only its size can be the cause of a
                                  // refusal.
                                  std::string sql = "SELECT NAME FROM T WHERE NAME = 'a'";
                                  return sql + std::string(count - sql.size(), ' ');
                                },
                                "SQL text too long: 1000001 bytes"},
                      LimitCase{"terms", 10000,
                                [](std::size_t count) {
                                  // The first equality is one term and each repeat adds another,
                                  // which makes `count` terms in all.
                                  return "SELECT NAME FROM T WHERE NAME = 'a'" +
                                         Repeated(count - 1, " OR QTY < 2");
                                },
                                "too many terms in the condition at line 1, column "},
                      LimitCase{"parentheses", 200,
                                [](std::size_t count) {
                                  // Each pair of parentheses nests inside the one before, so the
                                  // depth is `count` while the condition has a single term.
                                  return "SELECT NAME FROM T WHERE " + std::string(count, '(') +
                                         "NAME = 'a'" + std::string(count, ')');
                                },
                                "condition nested too deeply at line 1, column "},
                      LimitCase{"NOTs", 200,
                                [](std::size_t count) {
                                  // NOT nests like a parenthesis and has the same limit of 200,
                                  // although nothing in the text closes it.
                                  return "SELECT NAME FROM T WHERE " + Repeated(count, "NOT ") +
                                         "NAME = 'a'";
                                },
                                "condition nested too deeply at line 1, column "},
                      LimitCase{"values of IN lists", 10000,
                                [](std::size_t count) {
                                  // The values are split over two lists to show that the limit
                                  // counts the whole text, not one list. For 10,001 the first list
                                  // holds 5,000 values and the second 5,001, each well under
                                  // 10,000 on its own.
                                  return "SELECT NAME FROM T WHERE NAME IN ('a'" +
                                         Repeated(count / 2 - 1, ", 'b'") + ") OR QTY IN (1" +
                                         Repeated(count - count / 2 - 1, ", 2") + ")";
                                },
                                "too many values in IN lists at line 1, column "},
                      LimitCase{"ORDER BY keys", 100,
                                [](std::size_t count) {
                                  // QTY is the first key and NAME fills the rest; repeating a key
                                  // is allowed and still counts.
                                  return "SELECT NAME, QTY FROM T ORDER BY QTY" +
                                         Repeated(count - 1, ", NAME");
                                },
                                "too many ORDER BY keys at line 1, column "},
                      LimitCase{"selected columns", 1000,
                                [](std::size_t count) {
                                  // The same column may be selected many times, so the limit can
                                  // be reached on a table of four columns.
                                  return "SELECT NAME" + Repeated(count - 1, ", QTY") + " FROM T";
                                },
                                "too many columns in the select list at line 1, column "}));

TEST(Query, ThousandsOfAndedEqualitiesGiveTheirRows) {
  // Each equality is a part of the condition with an index path of its own;
  // the parts are ordered by their paths' rows without a scan of the paths
  // per part, which made such a text take seconds.
  TestDatabase db({{"T", kTable}});
  Engine engine(db.path());
  std::string sql = "SELECT NOTE FROM T WHERE NAME = 'b'";
  // Each pass adds two terms, so the text has 1 + 2 * 4999 = 9999 of them, one below the limit of
  // 10,000 on a condition.
  for (int i = 0; i < 4999; ++i) sql += " AND QTY = 2 AND NAME = 'b'";
  // Both rows named b have the quantity 2, so the repeated conditions change nothing in the
  // result. No time is measured here; a slow ordering would show only as a long run.
  EXPECT_EQ(engine.Run(sql).rows, (Rows{"x", "y"}));
}

// A table file's whole content and the fault it must give.
struct FileCase {
  std::string csv;
  // The number it starts with is a line of the CSV file, counted from 1 with the header as the
  // first line.
  const char* error;  // after "BAD.csv:"
};
void PrintTo(const FileCase& file, std::ostream* out) {
  *out << file.error;
}

class TableFileTest : public ::testing::TestWithParam<FileCase> {};

// Loading fails as a whole: one bad record refuses the query even where the records before it are
// sound.
TEST_P(TableFileTest, MalformedFileRunsNothingAndNamesFileLineAndFault) {
  TestDatabase db({{"BAD", GetParam().csv}});
  Engine engine(db.path());
  const Outcome outcome = engine.Run("SELECT * FROM BAD");
  EXPECT_EQ(outcome.ran, 0);
  EXPECT_EQ(outcome.count, -1);
  const std::string file = (std::filesystem::canonical(db.path()) / "BAD.csv").string();
  // Compares the complete message, unlike the SQL errors above, so the wording of each fault is
  // fixed here.
  EXPECT_EQ(outcome.error, file + ":" + GetParam().error);
}

INSTANTIATE_TEST_SUITE_P(
    Faults, TableFileTest,
    ::testing::Values(
        FileCase{"", "1: empty file, no header"},
        FileCase{"\xEF\xBB\xBF", "1: empty file, no header"},
        FileCase{"\xEF\xBB\xBF\xEF\xBB\xBF"
                 "A,B\n1,2\n",
                 "1: the file starts with two byte order marks (converted to UTF-8 twice?)"},
        // UTF-16 with either byte order mark, and without one.
        FileCase{std::string("\xFF\xFE"
                             "A\0,\0B\0\n\0"
                             "1\0,\0"
                             "2\0\n\0",
                             18),
                 "1: the file looks like UTF-16 text; table files hold one byte per character "
                 "(code page 1252, or UTF-8)"},
        FileCase{std::string("\xFE\xFF"
                             "\0A\0,\0B\0\n",
                             10),
                 "1: the file looks like UTF-16 text; table files hold one byte per character "
                 "(code page 1252, or UTF-8)"},
        FileCase{std::string("A\0,\0B\0\n\0"
                             "1\0,\0"
                             "2\0\n\0",
                             16),
                 "1: the file looks like UTF-16 text; table files hold one byte per character "
                 "(code page 1252, or UTF-8)"},
        FileCase{"A,B\n1,2\n\"3,4\n5,6\n", "3: column 1 'A': quoted field not closed"},
        FileCase{"A,B\n1,2\n3\n", "3: record has 1 field, header has 2: column 2 'B' is missing"},
        FileCase{"A,B\n1,2\n3,4,5\n",
                 "3: record has 3 fields, header has 2: field 3 has no column"},
        FileCase{"A,B\n1,2\n\n3,4\n", "3: empty line inside the table"},
        FileCase{"A,B:number\nx,1\ny,1.5.2\n", "3: column 2 'B': value '1.5.2' is not a number"},
        FileCase{"A,B:number\nx, 1\n", "2: column 2 'B': value ' 1' is not a number"},
        FileCase{"A,B:logical\nx,true\ny,yes\n",
                 "3: column 2 'B': value 'yes' is not true or false"},
        FileCase{"A,B:date\n", "1: unknown type 'date' of column 'B' (text, number or logical)"},
        FileCase{"A,a\n", "1: duplicate column name 'a'"},
        FileCase{"A,,C\n", "1: missing column name in header field 2"},
        FileCase{"A,:number\n", "1: missing column name in header field 2"},
        FileCase{"A,B\nx,y\"z\n", "2: column 2 'B': quote inside an unquoted field"},
        FileCase{"A,B\nx,\"y\"z\n", "2: column 2 'B': text after the closing quote of a field"},
        FileCase{"A,B\nx,y\rz\n", "2: column 2 'B': carriage return not followed by a line feed"},
        FileCase{"A,B\nx,y,\"z\"\"\n",
                 "2: field 3, after the last column: quoted field not closed"},
        FileCase{"A,B\n\"multi\nline\",1\nx\n",
                 "4: record has 1 field, header has 2: column 2 'B' is missing"}));

// One file mixes what a reader must tolerate: a byte order mark, both kinds of line end, type
// names in any case and a last record without a line end.
TEST(TableFile, ReadsQuotesLineEndsBomAndBytesAsTheyAre) {
  TestDatabase db({{"T",
                    "\xEF\xBB\xBF"
                    "K,V:TEXT,N:Number\r\n"
                    "1,\"a,b\",1\r\n"
                    "2,\"say \"\"x\"\"\",2\n"
                    "3,\"two\r\nlines\",3\r\n"
                    "4,caf\xE9,4\n"
                    "5,,\"5\""}});
  Engine engine(db.path());
  // The line end inside the quoted field of record 3 stays as its two bytes, while those between
  // records vanish. Record 5 has an empty text, hence nothing between its two bars.
  EXPECT_EQ(engine.Run("SELECT K, V, N FROM T").rows,
            (Rows{"1|a,b|1", "2|say \"x\"|2", "3|two\r\nlines|3", "4|caf\xE9|4", "5||5"}));
  // The byte 0xE9 is found by the same byte in the SQL text, with no conversion between code pages
  // on either side.
  EXPECT_EQ(engine.Run("SELECT K FROM T WHERE V = 'caf\xE9'").rows, Rows{"4"});
}

TEST(TableFile, LongTextsKeepEveryByte) {
  // Longer than 255 bytes, so a length kept in one byte could not hold it.
  const std::string long_text(300, 'x');
  // At 70,006 bytes this is also past what 16 bits can count. Its comma, quotes and line feed
  // force it to be written as a quoted field.
  const std::string longer = "a,\"b\"\n" + std::string(70000, 'y');
  std::string quoted;
  // Inside a quoted field a quote is written twice, so this turns the text into the form that the
  // file needs; reading it must undo exactly this.
  for (char c : longer) quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
  TestDatabase db({{"T", "K,V,N:number\n1," + long_text + ",1\n2,\"" + quoted + "\",2\n3,,3\n"}});
  Engine engine(db.path());
  // The third row has an empty text after two long ones, which shows that its length does not
  // carry over from the rows before it.
  EXPECT_EQ(engine.Run("SELECT V, N FROM T").rows, (Rows{long_text + "|1", longer + "|2", "|3"}));
  EXPECT_EQ(engine.Run("SELECT K FROM T WHERE V = '" + long_text + "'").rows, Rows{"1"});
}

// Runs the accepted width and the first refused one through the same steps, so a change of the
// limit breaks one of the two halves.
TEST(TableFile, AThousandColumnsAtMost) {
  // A wider table would make every query on it cost the square of its width.
  for (const int columns : {1000, 1001}) {
    // The header, the record and the condition grow together, one column per pass, so column n has
    // the name Cn, the value n and an equality on it.
    std::string header;
    std::string record;
    std::string where;
    for (int column = 1; column <= columns; ++column) {
      const std::string name = "C" + std::to_string(column);
      // Every second column is a number, so the condition mixes both types. Its literals are all
      // quoted, which a number column accepts and compares by value.
      header += (column > 1 ? "," : "") + name + (column % 2 == 0 ? ":number" : "");
      record += (column > 1 ? "," : "") + std::to_string(column);
      where += (column > 1 ? " AND " : "") + name + " = '" + std::to_string(column) + "'";
    }
    // The record is written twice, so a right answer has two equal rows; a lookup that stopped at
    // the first match would give one.
    TestDatabase db({{"W", header + "\n" + record + "\n" + record + "\n"}});
    Engine engine(db.path());
    // The query names the last column too, and its condition has one term for each column of the
    // table.
    const Outcome outcome =
        engine.Run("SELECT C1, C" + std::to_string(columns) + " FROM W WHERE " + where);
    if (columns == 1000) {
      EXPECT_EQ(outcome.rows, (Rows{"1|1000", "1|1000"})) << outcome.error;
    } else {
      const std::string file = (std::filesystem::canonical(db.path()) / "W.csv").string();
      EXPECT_EQ(outcome.error, file + ":1: more than 1000 columns");
    }
  }
}

// A table without records is valid. The query runs and gives -1 as its count, so `ran` is what
// tells an empty result from a failed query.
TEST(TableFile, HeaderOnlyGivesNoRows) {
  TestDatabase db({{"T", "K,V\n"}});
  Engine engine(db.path());
  const Outcome outcome = engine.Run("SELECT * FROM T");
  EXPECT_EQ(outcome.ran, 1);
  EXPECT_EQ(outcome.count, -1);
}

TEST(TableFile, ChangedFileIsReadAgainWhileOldResultsStayValid) {
  TestDatabase db({{"T", "K\nold\n"}});
  Engine engine(db.path());
  // Built directly instead of through Run, because this result has to stay open while the file
  // beneath it changes.
  CTable_48F old_result(engine.base(), "");
  ASSERT_EQ(old_result.ExecQuery("SELECT K FROM T"), 1);
  db.writeTable("T", "K\nnew\nnewer\n");
  // The engine's handle is the one that already read the old file, so this shows that it notices
  // the change without being made anew.
  EXPECT_EQ(engine.Run("SELECT K FROM T").rows, (Rows{"new", "newer"}));
  // Read only after the new version was loaded: the open result still gives the row of the version
  // it was made from.
  EXPECT_EQ(ReadRows(old_result), Rows{"old"});
  // The opening quote is never closed, which makes the file invalid. The query must fail rather
  // than fall back on the last version that could be read.
  db.writeTable("T", "K\n\"broken\n");
  EXPECT_EQ(engine.Run("SELECT K FROM T").ran, 0);
  // A failed load must not stick: once the file is sound again, the next query reads it.
  db.writeTable("T", "K\nfixed\n");
  EXPECT_EQ(engine.Run("SELECT K FROM T").rows, Rows{"fixed"});
}

TEST(TableFile, RewriteOfTheSameSizeWithinOneTickIsSeen) {
  // Same size, written within one tick of the file clock: size and time stay
  // as they were (the time is put back to show it), so the content decides.
  namespace fs = std::filesystem;
  TestDatabase db({{"T", "K\naaa\n"}});
  const fs::path file = fs::path(db.path()) / "T.csv";
  // Taken before the first query, so the version the engine reads and each later rewrite carry the
  // very same time.
  const auto tick = fs::last_write_time(file);
  Engine engine(db.path());
  EXPECT_EQ(engine.Run("SELECT K FROM T").rows, Rows{"aaa"});
  // Each value has three letters like the first, so the size stays equal through all rewrites.
  // Several rounds show that the content is compared again each time, not only after the first
  // change.
  for (const char* value : {"bbb", "ccc", "ddd"}) {
    db.writeTable("T", std::string("K\n") + value + "\n");
    // Must follow the write, which sets a new time of its own.
    fs::last_write_time(file, tick);
    EXPECT_EQ(engine.Run("SELECT K FROM T").rows, Rows{value});
  }
}

TEST(TableFile, ChangeToASettledFileShowsWithinFiftyMilliseconds) {
  // A file unchanged for long is checked again only now and then; a change
  // to it shows once that time has passed.
  namespace fs = std::filesystem;
  TestDatabase db({{"T", "K\nold\n"}});
  const fs::path file = fs::path(db.path()) / "T.csv";
  // An hour in the past makes the file count as unchanged for long. It has to be set before the
  // first query, because that is when the engine first sees the file.
  const auto long_ago = fs::last_write_time(file) - std::chrono::hours(1);
  fs::last_write_time(file, long_ago);
  Engine engine(db.path());
  EXPECT_EQ(engine.Run("SELECT K FROM T").rows, Rows{"old"});
  // The new content is longer, so the size gives the change away even though the time is put back
  // to the old one afterwards.
  db.writeTable("T", "K\nnew and longer\n");
  fs::last_write_time(file, long_ago);
  // Ten milliseconds more than the fifty that the engine may take to look at the file again.
  std::this_thread::sleep_for(std::chrono::milliseconds(60));
  EXPECT_EQ(engine.Run("SELECT K FROM T").rows, Rows{"new and longer"});
}

TEST(TableFile, NewAndRemovedFilesAreSeen) {
  TestDatabase db({{"T", "K\nt\n"}});
  Engine engine(db.path());
  // Asked before the file exists, so the query after the write also shows that a table once not
  // found is looked for again.
  EXPECT_EQ(engine.Run("SELECT K FROM U").ran, 0);
  db.writeTable("U", "K\nu\n");
  EXPECT_EQ(engine.Run("SELECT K FROM U").rows, Rows{"u"});
  std::filesystem::remove(std::filesystem::path(db.path()) / "U.csv");
  // After the removal the table is gone for queries too, although its content had been read
  // before.
  EXPECT_EQ(engine.Run("SELECT K FROM U").ran, 0);
}

TEST(TableFile, ExactSpellingWinsOverOtherCase) {
  // Two files whose names differ only in case. Where the file system ignores case, the second
  // write replaces the first and one file is left, holding "lower".
  TestDatabase db({{"T", "K\nupper\n"}, {"t", "K\nlower\n"}});
  Engine engine(db.path());
  // Recognizes such a file system by its effect: the query on T then reads the content written for
  // t. There is no choice left to test, so the test is skipped.
  if (engine.Run("SELECT K FROM T").rows == Rows{"lower"}) {
    GTEST_SKIP() << "file names are not case-sensitive here";
  }
  EXPECT_EQ(engine.Run("SELECT K FROM T").rows, Rows{"upper"});
  EXPECT_EQ(engine.Run("SELECT K FROM t").rows, Rows{"lower"});
  // The .db ending is dropped from a quoted name, and the spelling of the rest still decides which
  // of the two files is read.
  const Outcome ambiguous = engine.Run("SELECT K FROM 't.db'");
  EXPECT_EQ(ambiguous.rows, Rows{"lower"});
}

TEST(Database, WithoutDirectoryOrWithAMissingOneQueriesFail) {
  CDatabase_48F base("", "", nullptr);
  CTable_48F table(base, "");
  // The handle exists but has no path yet, so the query fails with a message that names the
  // missing call.
  EXPECT_EQ(table.ExecQuery("SELECT K FROM T"), 0);
  EXPECT_EQ(std::string(table.GetErrorText()), "no database directory: SetChemin was not called");
  base.SetChemin("/no/such/directory");
  // The same table object is used again after SetChemin, which shows that the directory is looked
  // up at each query and not when the table object is made.
  EXPECT_EQ(table.ExecQuery("SELECT K FROM T"), 0);
  EXPECT_EQ(std::string(table.GetErrorText()),
            "database directory /no/such/directory does not exist");
  // A null text is refused with its own message, before the missing directory matters.
  EXPECT_EQ(table.ExecQuery(nullptr), 0);
  EXPECT_EQ(std::string(table.GetErrorText()), "no SQL text");
}

// A handle takes the working room that a destroyed one left (the lookups
// make a handle for every call): nothing of the earlier handle's path,
// tables or plans may show through.
TEST(Handles, ANewHandleKeepsNoPathOfADestroyedOne) {
  TestDatabase db({{"T", "K\na\n"}});
  // More handles at once than the engine keeps the room of.
  constexpr int kHandles = 40;
  std::vector<std::unique_ptr<CDatabase_48F>> bases;
  // All forty handles are alive together, so none can take over the room of another while they are
  // being made.
  for (int i = 0; i < kHandles; ++i) {
    bases.push_back(std::make_unique<CDatabase_48F>("", "", nullptr));
    bases.back()->SetChemin(db.path().c_str());
    bases.back()->SetCheminPrive(db.path().c_str());
    // Each handle runs a query, so that it leaves a plan and a table behind and not just its two
    // paths.
    EXPECT_EQ(RunQuery(*bases.back(), "SELECT K FROM T WHERE K = 'a'").rows, Rows{"a"});
  }
  // Destroys all of them at once. More handles end here than the engine keeps room for, so both
  // the kept and the released case occur.
  bases.clear();
  for (int i = 0; i < kHandles; ++i) {
    CDatabase_48F base("", "", nullptr);
    // The paths must read as empty before anything is set; a leftover directory would show here
    // first.
    EXPECT_STREQ(base.GetChemin(), "");
    EXPECT_STREQ(base.GetCheminPrive(), "");
    // The same text that the earlier handles ran. A plan or a directory kept from one of them
    // would let it succeed, so the failure is the proof.
    const Outcome outcome = RunQuery(base, "SELECT K FROM T WHERE K = 'a'");
    EXPECT_EQ(outcome.ran, 0);
    EXPECT_EQ(outcome.error, "no database directory: SetChemin was not called");
  }
}

TEST(Handles, OneTextOnTablesOfTwoDirectoriesReadsEachOnesColumns) {
  // The same text, by fresh handles that alternate between two databases
  // whose T differ in their columns' order and in what they have.
  TestDatabase first({{"T", "K,V\na,first\n"}});
  // K is the second column here and the first one in the other database. A plan reused by column
  // position would compare K's value with the texts of V.
  TestDatabase second({{"T", "V,K,W\nsecond,a,w\n"}});
  TestDatabase third({{"T", "K\na\n"}});
  const std::string sql = "SELECT V FROM T WHERE K = 'a'";
  // Later rounds matter most: by then each text has been seen with all three shapes of T.
  for (int round = 0; round < 3; ++round) {
    EXPECT_EQ(RunQueryAt(first.path(), sql).rows, Rows{"first"});
    EXPECT_EQ(RunQueryAt(second.path(), sql).rows, Rows{"second"});
    // The third table has no V at all, so the query must fail by name even though the same text
    // has just succeeded twice.
    const Outcome missing = RunQueryAt(third.path(), sql);
    EXPECT_EQ(missing.ran, 0);
    EXPECT_NE(missing.error.find("V"), std::string::npos) << missing.error;
  }
}

TEST(Handles, AHandleSeesTheTablesAsTheyAreNotAsADestroyedOneHeldThem) {
  // A settled file, checked again only now and then, as the kept state of a
  // destroyed handle holds its version.
  namespace fs = std::filesystem;
  TestDatabase db({{"T", "K\nold\n"}, {"U", "K\nu\n"}});
  const fs::path file = fs::path(db.path()) / "T.csv";
  // Set an hour back so that the file counts as settled when the first handle reads it, which is
  // when a kept version would be trusted longest.
  const auto long_ago = fs::last_write_time(file) - std::chrono::hours(1);
  fs::last_write_time(file, long_ago);
  EXPECT_EQ(RunQueryAt(db.path(), "SELECT K FROM T").rows, Rows{"old"});
  // Reads U once, so that a state left by the destroyed handle would have this table to hold on to
  // after the file is removed.
  EXPECT_EQ(RunQueryAt(db.path(), "SELECT K FROM U").rows, Rows{"u"});
  db.writeTable("T", "K\nnew and longer\n");
  fs::last_write_time(file, long_ago);
  fs::remove(fs::path(db.path()) / "U.csv");
  // Waits past the fifty milliseconds within which a change to a settled file may still go unseen.
  std::this_thread::sleep_for(std::chrono::milliseconds(60));
  EXPECT_EQ(RunQueryAt(db.path(), "SELECT K FROM T").rows, Rows{"new and longer"});
  // The removed table is reported as absent from the directory, which rules out an answer from a
  // table still held in memory.
  EXPECT_EQ(RunQueryAt(db.path(), "SELECT K FROM U").error, "no table U in " + db.path());
}

// A table of `rows` rows of keys k0, k1... and values of 90 bytes.
std::string LargeTable(int rows) {
  std::string csv = "K,V\n";
  for (int row = 0; row < rows; ++row) {
    // Keys are all different, so a lookup of one key finds one row. A row of a four-digit number
    // takes 97 bytes, which brings 5,000 rows to nearly half a megabyte.
    csv += "k" + std::to_string(row) + "," + std::string(90, 'v') + "\n";
  }
  return csv;
}

TEST(Handles, AKeptTableGoesWhenAnotherHandlesLoadEvictsIt) {
  // The test compares amounts of allocated memory, so it means nothing when those amounts are not
  // counted.
  if (!AllocationsCounted()) GTEST_SKIP() << "the sanitizer's allocator keeps the counts";
  TestDatabase first({{"T", LargeTable(5000)}});
  TestDatabase second({{"T", LargeTable(5000)}});
  const std::size_t budget = KelBD48F_TableCacheBudget();
  // Setting the budget to 0 first lets go of the tables that earlier tests left in the cache, so
  // the amount read below as the new budget covers only what this test loads.
  KelBD48F_SetTableCacheBudget(0);
  KelBD48F_SetTableCacheBudget(budget);
  // Made first, so that it does not take the state that the handle on
  // `first` leaves, with that handle's table.
  Engine kept(second.path());
  // The handle made for this call is destroyed at its end, so what remains of the first table is
  // the cache's copy and whatever the handle's kept state refers to.
  EXPECT_EQ(RunQueryAt(first.path(), "SELECT V FROM T WHERE K = 'k1'").count, 1);
  // Room for one of the two tables: loading the second evicts the first.
  KelBD48F_SetTableCacheBudget(KelBD48F_CachedTableBytes());
  // Measured while the first table is still cached. Loading the second one must then swap one
  // table for another of the same size instead of adding to the total.
  const HeldMemory before = MemoryHeld();
  EXPECT_EQ(kept.Run("SELECT V FROM T WHERE K = 'k1'").count, 1);
  const HeldMemory after = MemoryHeld();
  // The budget holds for the whole process, so it is put back before the check and later tests run
  // with the usual value.
  KelBD48F_SetTableCacheBudget(budget);
  // Each table takes about 500 KB.
  EXPECT_LE(after.allocated, before.allocated + 64 * 1024)
      << static_cast<long long>(after.allocated - before.allocated) << " bytes more";
}

// Measures what stays allocated after a large sorted query, once the cache has been emptied,
// against the state after a tiny query.
TEST(Handles, ADestroyedHandleKeepsNoTableTheCacheLetGoNorTheRoomOfALargeQuery) {
  if (!AllocationsCounted()) GTEST_SKIP() << "the sanitizer's allocator keeps the counts";
  std::string csv = "K,V\n";
  constexpr int kRows = 20000;
  // The 20,000 keys differ while V repeats with 97 values, so the sort below has many ties in its
  // first key and must use the second.
  for (int row = 0; row < kRows; ++row) {
    csv += "k" + std::to_string(row) + ",v" + std::to_string(row % 97) + "\n";
  }
  TestDatabase db({{"T", csv}});
  TestDatabase small({{"T", "K,V\nk1,v1\n"}});
  const std::size_t budget = KelBD48F_TableCacheBudget();
  // A handle has been made and destroyed, so that the room it left is
  // there before the measure; its table then goes from the cache.
  EXPECT_EQ(RunQueryAt(small.path(), "SELECT K FROM T WHERE K = 'k1'").rows, Rows{"k1"});
  // One byte is less than a table can take, so this empties the cache. The measurement below then
  // holds only the room kept from the destroyed handle.
  KelBD48F_SetTableCacheBudget(1);
  const HeldMemory before = MemoryHeld();
  // The usual budget is back for the large query, so that it runs as it would in normal use.
  KelBD48F_SetTableCacheBudget(budget);
  // Every row, sorted: room for candidates, sort keys and result rows.
  EXPECT_EQ(RunQueryAt(db.path(), "SELECT K FROM T ORDER BY V DESC, K").count, kRows);
  // Lets the large table go, as was done before the first measurement, so that the two
  // measurements compare the same state.
  KelBD48F_SetTableCacheBudget(1);
  const HeldMemory after = MemoryHeld();
  KelBD48F_SetTableCacheBudget(budget);
  // The table alone takes about 300 KB, the sort's room 1 MB.
  EXPECT_LE(after.allocated, before.allocated + 32 * 1024)
      << static_cast<long long>(after.allocated - before.allocated) << " bytes kept";
}

TEST(Reading, RowsValuesAndTheirAbsence) {
  TestDatabase db({{"T", kTable}});
  Engine engine(db.path());
  CTable_48F table(engine.base(), "");
  // The three variables start with values that no read here returns, so a read that forgot to
  // write its output would be noticed.
  std::string text = "unchanged";
  float number = 7;
  int logical = 7;

  // Before any query: no rows, no values.
  EXPECT_EQ(table.GetRecordCount(), -1);
  // A failed read still writes its output: the text is emptied and the result is 0, so a caller
  // does not go on with an old value.
  EXPECT_EQ(table.GetStringValueAt(text, "NAME"), 0);
  EXPECT_EQ(text, "");
  EXPECT_EQ(table.MoveFirst(), 0);

  // NAME has an alias and NOTE is not selected; both facts are used further down. Two rows match,
  // with the quantities 10 and 2.5.
  ASSERT_EQ(table.ExecQuery("SELECT NAME NM, QTY, OK FROM T WHERE NAME = 'a'"), 1);
  EXPECT_EQ(std::string(table.GetErrorText()), "");
  EXPECT_EQ(table.GetRecordCount(), 2);
  // The first row is current without MoveFirst.
  EXPECT_EQ(table.GetStringValueAt(text, "nm"), 1);
  EXPECT_EQ(text, "a");
  EXPECT_EQ(table.GetStringValueAt(text, "NAME"), 1);  // the name behind the alias
  EXPECT_EQ(text, "a");
  // The value comes back twice, as the result and through the argument. 10 and 2.5 are exact in a
  // float, so comparing for equality is sound.
  EXPECT_EQ(table.GetFloatValueAt(number, "qty"), 10.0f);
  EXPECT_EQ(number, 10.0f);
  EXPECT_EQ(table.GetBoolValueAt(logical, "OK"), 0);
  EXPECT_EQ(logical, 0);
  // The value is false but present. Without this call, false and missing would look alike, since
  // both read as 0.
  EXPECT_EQ(table.IsNullAt("OK"), 0);

  EXPECT_EQ(table.MoveNext(), 1);
  EXPECT_EQ(table.GetFloatValueAt(number, "QTY"), 2.5f);
  table.GetStringValueAt(text, "QTY");
  EXPECT_EQ(text, "2.5");
  // The second row has an empty field in the logical column, which makes it missing and not false.
  EXPECT_EQ(table.IsNullAt("OK"), 1);
  table.GetStringValueAt(text, "OK");
  EXPECT_EQ(text, "");
  // Reset because the variable already holds 0 from the first row, and the next read must be seen
  // to write it.
  logical = 7;
  table.GetBoolValueAt(logical, "OK");
  EXPECT_EQ(logical, 0);

  // Unknown column: "" / 0 and a result of 0.
  text = "unchanged";
  number = 7;
  logical = 7;
  // NOTE is a column of the table but not of the result, so it counts as unknown here.
  EXPECT_EQ(table.GetStringValueAt(text, "NOTE"), 0);
  EXPECT_EQ(text, "");
  EXPECT_EQ(table.GetFloatValueAt(number, "NOPE"), 0.0f);
  EXPECT_EQ(number, 0.0f);
  // A null name is treated like an unknown column: the output is cleared and the result is 0.
  EXPECT_EQ(table.GetBoolValueAt(logical, nullptr), 0);
  EXPECT_EQ(logical, 0);

  // Past the last row: no current row.
  EXPECT_EQ(table.MoveNext(), 0);
  // Moving on again past the end keeps returning 0 and does not wrap round to the first row.
  EXPECT_EQ(table.MoveNext(), 0);
  EXPECT_EQ(table.GetStringValueAt(text, "NM"), 0);
  EXPECT_EQ(text, "");
  // MoveFirst brings back a current row even after the end was passed, and calling it twice leaves
  // the first row current.
  EXPECT_EQ(table.MoveFirst(), 1);
  EXPECT_EQ(table.MoveFirst(), 1);
  table.GetStringValueAt(text, "NM");
  EXPECT_EQ(text, "a");

  // A result without rows counts -1; a failed query drops the old result.
  ASSERT_EQ(table.ExecQuery("SELECT NAME FROM T WHERE NAME = 'zz'"), 1);
  EXPECT_EQ(table.GetRecordCount(), -1);
  EXPECT_EQ(table.GetStringValueAt(text, "NAME"), 0);
  ASSERT_EQ(table.ExecQuery("SELECT NAME FROM T"), 1);
  // The condition is cut off, so the text is refused. The rows of the query before it must be gone
  // afterwards, columns included, or a caller could read them as the new result.
  EXPECT_EQ(table.ExecQuery("SELECT NAME FROM T WHERE"), 0);
  EXPECT_EQ(table.GetRecordCount(), -1);
  EXPECT_EQ(table.GetColumnCount(), 0);
  EXPECT_EQ(table.GetStringValueAt(text, "NAME"), 0);
}

TEST(Reading, ColumnsOfTheResult) {
  TestDatabase db({{"T", kTable}});
  Engine engine(db.path());
  CTable_48F table(engine.base(), "");
  ASSERT_EQ(table.ExecQuery("SELECT name, QTY AS Q, OK FROM T"), 1);
  ASSERT_EQ(table.GetColumnCount(), 3);
  // The query says `name`, but the result gives the name as the header spells it. An alias,
  // checked next, keeps the spelling of the query.
  EXPECT_STREQ(table.GetColumnName(0), "NAME");
  EXPECT_STREQ(table.GetColumnName(1), "Q");
  EXPECT_STREQ(table.GetColumnType(0), "text");
  EXPECT_STREQ(table.GetColumnType(1), "number");
  EXPECT_STREQ(table.GetColumnType(2), "logical");
  // There are three columns, numbered from 0, so 3 is just past the end. Like -1 below, it gives
  // an empty text and not a null pointer.
  EXPECT_STREQ(table.GetColumnName(3), "");
  EXPECT_STREQ(table.GetColumnType(-1), "");
}

TEST(Reading, NumbersReadAsTextTakeTheirShortestExactForm) {
  // The inputs come in several spellings of a number: with a sign, with a trailing zero or point,
  // without a leading digit and with an exponent. The later ones sit on both sides of the limits
  // of 8, 16 and 32 bits.
  TestDatabase db({{"N",
                    "V:number\n2\n2.50\n-1\n-0\n0.1\n1e3\n123456789012345678\n0.000001\n"
                    "1.5e-7\n1e21\n+4\n.5\n3.\n"
                    // Around the widths numbers are kept in.
                    "127\n-128\n128\n-129\n32767\n-32769\n2147483647\n-2147483648\n"
                    "2147483648\n-2147483649\n"}});
  Engine engine(db.path());
  // The original spelling is not kept: 2.50 reads as 2.5, -0 as 0, 1e3 as 1000 and +4 as 4. Very
  // large and very small values take an exponent, such as 1e+21 and 1.5e-07, while 0.000001 is
  // still written out.
  EXPECT_EQ(engine.Run("SELECT V FROM N").rows, (Rows{"2",
                                                      "2.5",
                                                      "-1",
                                                      "0",
                                                      "0.1",
                                                      "1000",
                                                      "123456789012345678",
                                                      "0.000001",
                                                      "1.5e-07",
                                                      "1e+21",
                                                      "4",
                                                      "0.5",
                                                      "3",
                                                      "127",
                                                      "-128",
                                                      "128",
                                                      "-129",
                                                      "32767",
                                                      "-32769",
                                                      "2147483647",
                                                      "-2147483648",
                                                      "2147483648",
                                                      "-2147483649"}));
  // One value needs more than 8 bits and the other more than 32, and both are found by their
  // values. They come in file order, not in the order of the condition.
  EXPECT_EQ(engine.Run("SELECT V FROM N WHERE V = 2147483648 OR V = -129").rows,
            (Rows{"-129", "2147483648"}));
}

TEST(Reading, WholeNumbersReadBackDigitForDigit) {
  TestDatabase db({{"N", kWholeNumbers}});
  Engine engine(db.path());
  // 9007199254740992 appears twice because the row written as 9007199254740993.0 holds that
  // double. The last two lines differ by one only and must still sort and print apart.
  EXPECT_EQ(engine.Run("SELECT V FROM N ORDER BY V").rows,
            (Rows{"-9223372036854775808", "-7", "9007199254740992", "9007199254740992",
                  "9007199254740993", "9223372036854775806", "9223372036854775807",
                  "9223372036854775808"}));
  // Six rows lie above the bound, but two53 and decimal are the same value to DISTINCT, which
  // leaves five.
  EXPECT_EQ(engine.Run("SELECT DISTINCT V FROM N WHERE V > 9007199254740991").count, 5);
}

TEST(Query, HugeExponentAfterManyZerosIsOutOfRange) {
  // 10^849999, written as a fraction of 150,000 zeros and a one, raised
  // by an exponent of a million: too large for a double, not zero.
  const std::string huge = "0." + std::string(150000, '0') + "1e1000000";
  // The huge number is tried both in an SQL text and in a table file, since each must refuse it.
  TestDatabase db({{"N", "V:number\n1\n"}, {"BAD", "V:number\n" + huge + "\n"}});
  Engine engine(db.path());
  const Outcome literal = engine.Run("SELECT V FROM N WHERE V > " + huge);
  EXPECT_EQ(literal.ran, 0);
  // `SELECT V FROM N WHERE V > ` is 26 characters long, so the number starts at column 27.
  EXPECT_EQ(literal.error, "number " + huge + " at line 1, column 27 is out of range");
  const Outcome column = engine.Run("SELECT V FROM BAD");
  EXPECT_EQ(column.ran, 0);
  EXPECT_NE(column.error.find(":2: "), std::string::npos) << column.error;
  EXPECT_NE(column.error.find("is not a number"), std::string::npos) << column.error;
  // Exponents of more digits than 64 bits hold.
  EXPECT_EQ(engine.Run("SELECT V FROM N WHERE V > 0.1e" + std::string(30, '9')).ran, 0);
  // The same many digits with a minus sign make a number too small for a double. It counts as 0
  // and is accepted, so the row with 1 is found.
  EXPECT_EQ(engine.Run("SELECT V FROM N WHERE V > 0.1e-" + std::string(30, '9')).rows, Rows{"1"});
  // A small number so written is still small.
  EXPECT_EQ(
      engine.Run("SELECT V FROM N WHERE V > 0." + std::string(150000, '0') + "1e-1000000").rows,
      Rows{"1"});
}

TEST(Reading, TextReadAsNumberOrLogical) {
  TestDatabase db({{"T", "V\n12.5\nabc\ntrue\n0\n"}});
  Engine engine(db.path());
  CTable_48F table(engine.base(), "");
  ASSERT_EQ(table.ExecQuery("SELECT V FROM T"), 1);
  float number = 0;
  int logical = 0;
  // Each pair is what one text gives as a number and as a logical. A text that is not a number
  // reads as 0, so "true" gives 0 and 1, while "12.5" gives 12.5 and 1 because it is not zero.
  const std::vector<std::pair<float, int>> expected = {{12.5f, 1}, {0, 0}, {0, 1}, {0, 0}};
  for (const auto& [want_number, want_logical] : expected) {
    EXPECT_EQ(table.GetFloatValueAt(number, "V"), want_number);
    EXPECT_EQ(table.GetBoolValueAt(logical, "V"), want_logical);
    // Moves on after the reads, since the first row is already current when the loop starts.
    table.MoveNext();
  }
}

TEST(Hooks, ObserverSeesEveryCallInOrder) {
  TestDatabase db({{"T", kTable}});
  std::vector<KelCall> expected;
  {
    // The capture lives in this inner block, so it stops listening when the block ends.
    KelEventCapture events;
    auto* base = new (std::nothrow) CDatabase_48F("", "", nullptr);
    base->SetChemin(db.path().c_str());
    // A null path is taken as an empty one: the getter returns "" and the event carries "".
    base->SetCheminPrive(nullptr);
    EXPECT_STREQ(base->GetChemin(), db.path().c_str());
    EXPECT_STREQ(base->GetCheminPrive(), "");
    auto* table = new (std::nothrow) CTable_48F(*base, "");
    table->ExecQuery("SELECT NAME FROM T");
    // A call with a null text is reported as well, with an empty text, though there is nothing to
    // run.
    table->ExecQuery(nullptr);
    // Sends no event: the expected list goes straight from the second query to the end of the
    // table.
    table->GetRecordCount();
    // The table refers to the database, so it is deleted first; the expected list ends in that
    // order.
    delete table;
    delete base;
    expected = {{KelEvent::DatabaseCreated, ""},
                {KelEvent::SetChemin, db.path()},
                {KelEvent::SetCheminPrive, ""},
                {KelEvent::TableCreated, ""},
                {KelEvent::ExecQuery, "SELECT NAME FROM T"},
                {KelEvent::ExecQuery, ""},
                {KelEvent::TableDestroyed, ""},
                {KelEvent::DatabaseDestroyed, ""}};
    EXPECT_EQ(events.events(), expected);
  }
}

TEST(Hooks, FailedAllocationsSendNothingAndCountNothing) {
  // The counts cover the whole process, so the checks below compare with these starting values
  // instead of with 0.
  const int databases = KelBD48F_LiveDatabases();
  const int tables = KelBD48F_LiveTables();
  KelEventCapture events;
  // Makes the next database allocation and the next two table allocations fail. The two counters
  // are separate: the failed database does not use up a table failure.
  KelBD48F_FailNextAllocations(1, 2);
  // When the allocation gives null, the nothrow form of new returns null and does not run the
  // constructor. That is why neither an event nor a count follows.
  EXPECT_EQ(new (std::nothrow) CDatabase_48F("", "", nullptr), nullptr);
  auto* base = new (std::nothrow) CDatabase_48F("", "", nullptr);
  ASSERT_NE(base, nullptr);
  EXPECT_EQ(new (std::nothrow) CTable_48F(*base, ""), nullptr);
  EXPECT_EQ(new (std::nothrow) CTable_48F(*base, ""), nullptr);
  auto* table = new (std::nothrow) CTable_48F(*base, "");
  ASSERT_NE(table, nullptr);
  // Four attempts before this point created one database and one table in all; the three failures
  // left the counts alone.
  EXPECT_EQ(KelBD48F_LiveDatabases(), databases + 1);
  EXPECT_EQ(KelBD48F_LiveTables(), tables + 1);
  // Sets up five table failures, which the next call has to cancel: new values replace the pending
  // ones and are not added to them.
  KelBD48F_FailNextAllocations(0, 5);
  KelBD48F_FailNextAllocations(0, 0);  // clears the pending failures
  // Would return null if any of the five failures were still pending.
  auto* second = new (std::nothrow) CTable_48F(*base, "");
  EXPECT_NE(second, nullptr);
  delete second;
  delete table;
  delete base;
  EXPECT_EQ(KelBD48F_LiveDatabases(), databases);
  EXPECT_EQ(KelBD48F_LiveTables(), tables);
  // Two tables were created and destroyed, the second inside the life of the first. The three
  // failed attempts appear nowhere in the list.
  const std::vector<KelCall> expected = {
      {KelEvent::DatabaseCreated, ""}, {KelEvent::TableCreated, ""},
      {KelEvent::TableCreated, ""},    {KelEvent::TableDestroyed, ""},
      {KelEvent::TableDestroyed, ""},  {KelEvent::DatabaseDestroyed, ""}};
  EXPECT_EQ(events.events(), expected);
}

TEST(Hooks, TheNthQueryFailsOnDemand) {
  TestDatabase db({{"T", "K\na\n"}});
  CDatabase_48F base("", "", nullptr);
  base.SetChemin(db.path().c_str());
  CTable_48F first(base, "");
  CTable_48F second(base, "");
  // Starts after the handles are made, so the capture holds the queries and not the creation
  // events.
  KelEventCapture events;
  // The count runs over all handles together, starting with the next query, so the queries below
  // alternate between two tables.
  KelBD48F_FailNthQuery(3);
  const char sql[] = "SELECT K FROM T";
  EXPECT_EQ(first.ExecQuery(sql), 1);
  EXPECT_EQ(second.ExecQuery(sql), 1);
  EXPECT_EQ(first.ExecQuery(sql), 0);  // the third, on whichever handle
  EXPECT_STREQ(first.GetErrorText(), "query failed on demand");
  // A query that fails on demand leaves the handle as a real failure does: the earlier row is gone
  // and the count is -1.
  EXPECT_EQ(first.GetRecordCount(), -1);
  EXPECT_EQ(second.ExecQuery(sql), 1);     // once only
  EXPECT_EQ(events.queries().size(), 4u);  // the failed one was seen too
  KelBD48F_FailNthQuery(1);
  // Without this, the query below would be the first one and would fail.
  KelBD48F_FailNthQuery(0);  // clears it
  EXPECT_EQ(first.ExecQuery(sql), 1);
}

// Each answer is checked against a count made by plain arithmetic on the row numbers, so it does
// not matter which index the engine chose.
TEST(Indexes, EveryCombinationOfEqualitiesFindsItsRows) {
  // More column combinations than the table keeps composite indexes for:
  // the later ones are answered through single-column indexes.
  std::string csv = "A,B,C,D,E,F:number,G:logical\n";
  for (int row = 0; row < 60; ++row) {
    // Each column holds the row number modulo a small number, so a combination of keys picks rows
    // by remainders. G is derived from the parity, like A, but as a logical.
    csv += std::to_string(row % 2) + "," + std::to_string(row % 3) + "," + std::to_string(row % 4) +
           "," + std::to_string(row % 5) + "," + std::to_string(row % 6) + "," +
           std::to_string(row % 7) + "," + (row % 2 == 0 ? "true" : "false") + "\n";
  }
  TestDatabase db({{"T", csv}});
  Engine engine(db.path());
  const char* const names[] = {"A", "B", "C", "D", "E", "F", "G"};
  // In the order of the names; the last 2 stands for G, whose false rows are the odd ones.
  const int moduli[] = {2, 3, 4, 5, 6, 7, 2};
  // 21 pairs and 35 triples of columns.
  for (int first = 0; first < 7; ++first) {
    for (int second = first + 1; second < 7; ++second) {
      // Starting at `second` gives each pair one pass of its own: when third equals second, only
      // two columns are used.
      for (int third = second; third < 7; ++third) {
        std::vector<int> columns = {first, second};
        if (third != second) columns.push_back(third);
        // Key 1 in every column: rows that are 1 modulo each column's modulus.
        std::string sql = "SELECT A FROM T WHERE ";
        int expected = 0;
        for (int row = 0; row < 60; ++row) {
          bool all = true;
          // For A and B this keeps the rows that are 1 modulo 6, ten of the sixty. Row 1 fits
          // every combination, and for B, D and F, whose moduli multiply to 105, it is the only
          // one.
          for (int column : columns) all = all && row % moduli[column] == 1;
          expected += all ? 1 : 0;
        }
        for (std::size_t i = 0; i < columns.size(); ++i) {
          // The key is written as its column's type asks: a bare 1 for the number F, 'false' for
          // G, whose odd rows are false, and a quoted 1 for the text columns.
          sql += std::string(i ? " AND " : "") + names[columns[i]] +
                 (columns[i] == 6 ? " = 'false'" : (columns[i] == 5 ? " = 1" : " = '1'"));
        }
        const Outcome outcome = engine.Run(sql);
        EXPECT_EQ(outcome.count, expected == 0 ? -1 : expected) << sql;
      }
    }
  }
}

TEST(Indexes, DistinctOfOneColumnFromItsIndexGivesTheRowsOfAScan) {
  // Enough rows for the index to judge its values by a sample. A condition
  // that every row satisfies makes the engine read every row instead.
  std::string csv = "K,N:number,L:logical,R\n";
  for (int row = 0; row < 9000; ++row) {
    // The columns differ in how often values repeat. K has 300 values because 7 and 300 share no
    // factor, N has 40 plus missing ones, L has two plus missing ones, and R is different in every
    // row.
    csv += "k" + std::to_string(row * 7 % 300) + "," +
           (row % 11 == 3 ? std::string() : std::to_string(row % 40 - 20) + ".5") + "," +
           (row % 5 == 0   ? ""
            : row % 3 == 0 ? "true"
                           : "false") +
           "," + std::to_string(row) + "\n";
  }
  TestDatabase db({{"T", csv}});
  Engine engine(db.path());
  // Covers a column of each type, one without duplicates, one column selected twice under two
  // names, and all columns together.
  const char* const selects[] = {"K", "N", "L", "R", "N AS X, N", "*"};
  // The LIMIT is the sensitive one: it shows which rows come first, so a different order from the
  // index would be seen at once.
  const char* const tails[] = {"", " ORDER BY 1 DESC", " LIMIT 7"};
  for (const char* select : selects) {
    for (const char* tail : tails) {
      const std::string sql = std::string("SELECT DISTINCT ") + select + " FROM T";
      const Outcome indexed = engine.Run(sql + tail);
      // R is never missing, so the added condition removes no row and both queries must agree, in
      // their rows and in the order of them.
      const Outcome scanned = engine.Run(sql + " WHERE R IS NOT NULL" + tail);
      ASSERT_EQ(indexed.ran, 1) << indexed.error;
      EXPECT_EQ(indexed.rows, scanned.rows) << sql << tail;
      EXPECT_EQ(indexed.count, scanned.count) << sql << tail;
    }
  }
  // Values come in the order of their first row: row 0 has no value, row 1 is false and row 3 is
  // the first true one.
  EXPECT_EQ(engine.Run("SELECT DISTINCT L FROM T").rows,
            (std::vector<std::string>{"", "false", "true"}));
}

// An index whose blocks cannot be had (as in a 32-bit process whose
// address space other tables fill) lets the other cached tables go and is
// built once more; one that still cannot be built fails that query,
// naming the index, and a later query builds it, the table staying loaded.
std::string IndexedTable() {
  // One hundred rows with a key of their own, ten values of V and seven of N, which gives the
  // counts in the cases below.
  std::string csv = "K,V,N:number\n";
  for (int row = 0; row < 100; ++row) {
    csv += "k" + std::to_string(row) + ",v" + std::to_string(row % 10) + "," +
           std::to_string(row % 7) + "\n";
  }
  return csv;
}

struct IndexCase {
  const char* sql;
  // The rows that the query gives. For N = 3 these are the rows 3, 10, 17 up to 94, fourteen in
  // all.
  int count;
  const char* index;  // as an error names it; nullptr: built without a fault
};
// Each needs an index not built before it: K, V through DISTINCT, then K
// and N together once N has its own.
const IndexCase kIndexCases[] = {{"SELECT V FROM T WHERE K = 'k7'", 1, "column K"},
                                 {"SELECT DISTINCT V FROM T", 10, "column V"},
                                 {"SELECT V FROM T WHERE N = 3", 14, nullptr},
                                 {"SELECT V FROM T WHERE K = 'k3' AND N = 3", 1, "columns K, N"}};

// `check` of each case that builds an index under a fault, T loaded first.
template <class Check>
void ForEachIndexBuild(Engine& engine, Check check) {
  // Loads the table without needing one of the indexes under test, so that later changes in the
  // load counter are not due to T's first load. The ASSERT macros return from the function, which
  // is why it must be void.
  ASSERT_EQ(engine.Run("SELECT COUNT(*) FROM T").ran, 1);
  // The order of the cases matters: each one relies on the indexes that those before it have
  // built, and an index already there would not allocate anything to fail.
  for (const IndexCase& c : kIndexCases) {
    SCOPED_TRACE(c.sql);
    if (c.index == nullptr) {
      // Runs without a fault so that N gets its own index, which the last case needs before K and
      // N are indexed together.
      ASSERT_EQ(engine.Run(c.sql).count, c.count);
    } else {
      check(c);
    }
  }
}

TEST(Indexes, ABuildOutOfMemoryLetsTheOtherTablesGoAndTriesAgain) {
  TestDatabase db({{"T", IndexedTable()}, {"OTHER", IndexedTable()}});
  Engine engine(db.path());
  ForEachIndexBuild(engine, [&](const IndexCase& c) {
    // Puts the other table in the cache before each case, so there is something to let go when the
    // build runs out of memory.
    ASSERT_EQ(engine.Run("SELECT V FROM OTHER WHERE K = 'k1'").count, 1);
    const long long loads = KelBD48F_TableLoads();
    // One failure hits the first attempt and leaves the second to succeed, so the query must
    // answer as if nothing had happened.
    KelBD48F_FailNextBlocks(1);
    EXPECT_EQ(engine.Run(c.sql).count, c.count);
    // Clears a failure that was not used up, so that it cannot hit the queries after it.
    KelBD48F_FailNextBlocks(0);
    // OTHER went to make room, T stayed.
    EXPECT_EQ(engine.Run("SELECT V FROM OTHER WHERE K = 'k1'").count, 1);
    // Exactly one load since the start of the case: OTHER was read again for the query just above.
    // A reload of T would make it two.
    EXPECT_EQ(KelBD48F_TableLoads(), loads + 1);
  });
}

TEST(Indexes, ABuildThatStillFailsNamesTheIndexAndALaterQueryBuildsIt) {
  TestDatabase db({{"T", IndexedTable()}});
  Engine engine(db.path());
  const std::string file = (std::filesystem::canonical(db.path()) / "T.csv").string();
  ForEachIndexBuild(engine, [&](const IndexCase& c) {
    const long long loads = KelBD48F_TableLoads();
    // Two failures use up the first attempt and the one repeat that follows it, so the query
    // itself has to fail.
    KelBD48F_FailNextBlocks(2);
    const Outcome failed = engine.Run(c.sql);
    KelBD48F_FailNextBlocks(0);
    EXPECT_EQ(failed.ran, 0);
    // The message gives the file, the columns of the index and the number of rows, and the whole
    // of it is compared.
    EXPECT_EQ(failed.error,
              file + ": out of memory building the index of " + c.index + " (100 rows)");
    // The same text succeeds right after the failure, so neither the half-built index nor the
    // error is kept.
    EXPECT_EQ(engine.Run(c.sql).count, c.count);
    // Neither the failure nor the later build read the file again: the table stayed loaded
    // throughout.
    EXPECT_EQ(KelBD48F_TableLoads(), loads);
  });
}

TEST(Sharing, ThreadsQueryOneTableAtOnce) {
  std::string csv = "K,G:number\n";
  for (int row = 0; row < 2000; ++row) {
    csv += "k" + std::to_string(row % 100) + "," + std::to_string(row % 7) + "\n";
  }
  TestDatabase db({{"T", csv}});
  CDatabase_48F keep("", "", nullptr);  // keeps the store's tables between handles
  std::vector<std::thread> threads;
  // One counter for each thread. The threads write to different elements, so no lock is needed,
  // and the results are checked after they have ended.
  std::vector<int> wrong(8, 0);
  for (int thread = 0; thread < 8; ++thread) {
    // `thread` is captured by value because the loop changes it while the threads run; the rest is
    // shared by reference and outlives them because of the join below.
    threads.emplace_back([&, thread] {
      // Each thread has a handle of its own, so what they share is the loaded table and its
      // indexes, not a handle.
      Engine engine(db.path());
      for (int i = 0; i < 50; ++i) {
        // The starting points are 13 apart, so the threads ask for different keys at the same
        // moment while their ranges of 50 keys overlap.
        const int key = (thread * 13 + i) % 100;
        const Outcome outcome = engine.Run("SELECT G FROM T WHERE K = 'k" + std::to_string(key) +
                                           "' AND G = " + std::to_string(key % 7));
        // Rows key, key + 100, ... key + 1900; G matches for every seventh.
        if (outcome.count != 3) ++wrong[thread];
      }
    });
  }
  // Must come before the counters are read, and before the table's directory and the shared handle
  // are destroyed.
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(wrong, std::vector<int>(8, 0));
}

}  // namespace
