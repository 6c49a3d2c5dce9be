// Texts of one shape share a parsed and planned statement: whatever shape
// came before, on whatever handle, each text gets the rows of its own
// literals, and a shape planned for one table is planned again for another.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "EngineRows.h"
#include "TestHarness.h"

namespace {

using Rows = std::vector<std::string>;

const char kTable[] =
    "K,CODE,N:number,L:logical\n"
    "k1,a,2,true\n"
    "k2,b,-1,false\n"
    "k3,2.0,0,\n"
    "k4,it's,2.5,true\n"
    "k5,2,,false\n"
    "k6,its,1e3,TRUE\n";

struct ShapeCase {
  const char* sql;
  Rows rows;  // "" first when the text is refused, then the start of its error text
};

// Pairs and groups of texts of one shape (or of shapes that differ only in
// what a literal is) next to each other, so that each one follows another of
// its shape.
const ShapeCase kCases[] = {
    {"SELECT K FROM T WHERE CODE = 'a'", {"k1"}},
    {"SELECT K FROM T WHERE CODE = 'b'", {"k2"}},
    {"select k from t where code='it''s'", {"k4"}},
    {"SELECT K FROM T WHERE CODE = 'its'", {"k6"}},
    // A number against a text column compares by value, a text byte for byte.
    {"SELECT K FROM T WHERE CODE = '2'", {"k5"}},
    {"SELECT K FROM T WHERE CODE = 2", {"k3", "k5"}},
    {"SELECT K FROM T WHERE CODE = 3", {}},
    // A quoted number against a number column compares by value too.
    {"SELECT K FROM T WHERE N = 2", {"k1"}},
    {"SELECT K FROM T WHERE N = '2'", {"k1"}},
    {"SELECT K FROM T WHERE N = '2.50'", {"k4"}},
    {"SELECT K FROM T WHERE N = 'abc'", {}},
    {"SELECT K FROM T WHERE N = -1", {"k2"}},
    {"SELECT K FROM T WHERE N = 1", {}},
    {"SELECT K FROM T WHERE N = -0", {"k3"}},
    {"SELECT K FROM T WHERE N = 1000", {"k6"}},
    {"SELECT K FROM T WHERE N = 1e999", {"", "number 1e999 at line 1, column 27 is out of range"}},
    {"SELECT K FROM T WHERE N = 1e9", {}},
    // Logicals by word or by 1/0.
    {"SELECT K FROM T WHERE L = 'true'", {"k1", "k4", "k6"}},
    {"SELECT K FROM T WHERE L = 'FALSE'", {"k2", "k5"}},
    {"SELECT K FROM T WHERE L = 0", {"k2", "k5"}},
    {"SELECT K FROM T WHERE L = 'maybe'", {}},
    // Lists, ranges and patterns.
    {"SELECT K FROM T WHERE CODE IN ('a', 'b')", {"k1", "k2"}},
    {"SELECT K FROM T WHERE CODE IN ('b', 'its')", {"k2", "k6"}},
    {"SELECT K FROM T WHERE CODE IN ('b', 2)", {"k2", "k3", "k5"}},
    {"SELECT K FROM T WHERE CODE IN ('b')", {"k2"}},
    {"SELECT K FROM T WHERE N BETWEEN 0 AND 2", {"k1", "k3"}},
    {"SELECT K FROM T WHERE N BETWEEN -5 AND 0", {"k2", "k3"}},
    {"SELECT K FROM T WHERE CODE LIKE 'it%'", {"k4", "k6"}},
    {"SELECT K FROM T WHERE CODE LIKE '_'", {"k1", "k2", "k5"}},
    {"SELECT K FROM T WHERE CODE LIKE 'a'", {"k1"}},
    // ANDed equalities through one index of their columns.
    {"SELECT K FROM T WHERE CODE = 'a' AND N = 2", {"k1"}},
    {"SELECT K FROM T WHERE CODE = 'b' AND N = 2", {}},
    {"SELECT K FROM T WHERE CODE = 'b' AND N = -1", {"k2"}},
    // Literals outside the condition are part of the shape.
    {"SELECT K, N FROM T WHERE N > 0 ORDER BY 2", {"k1|2", "k4|2.5", "k6|1000"}},
    {"SELECT K, N FROM T WHERE N > 0 ORDER BY 1 DESC", {"k6|1000", "k4|2.5", "k1|2"}},
    {"SELECT K FROM T WHERE N > 0 LIMIT 1", {"k1"}},
    {"SELECT K FROM T WHERE N > 0 LIMIT 2", {"k1", "k4"}},
    {"SELECT K FROM 'T.DB' WHERE CODE = 'a'", {"k1"}},
    {"SELECT K FROM 'U.DB' WHERE CODE = 'a'", {"u1"}},
    {"SELECT K FROM 'X.DB' WHERE CODE = 'a'", {"", "no table X in "}},
    // Case of keywords, blanks and comments make no other shape.
    {"SELECT K FROM T WHERE N >= 1 /* from 1 */ AND L = 'true'", {"k1", "k4", "k6"}},
    {"select K\nfrom T -- all\nwhere N>=2.5 and L='true'", {"k4", "k6"}},
    {"SELECT COUNT(*) FROM T WHERE N < 1", {"2"}},
    {"SELECT COUNT(*) FROM T WHERE N < 3", {"4"}},
};

// Every case's rows, or its refusal, as one list of texts.
Rows Answer(const QueryOutcome& outcome) {
  if (outcome.ran != 1) return {"", outcome.error};
  return outcome.rows;
}

void ExpectCase(const ShapeCase& query, const QueryOutcome& outcome, const std::string& when) {
  const Rows answer = Answer(outcome);
  if (query.rows.empty() || !query.rows[0].empty()) {
    EXPECT_EQ(answer, query.rows) << query.sql << " (" << when << ")";
    return;
  }
  ASSERT_EQ(answer.size(), 2u) << query.sql << " (" << when << ")";
  EXPECT_EQ(answer[1].substr(0, query.rows[1].size()), query.rows[1])
      << query.sql << " (" << when << ")";
}

class Shapes : public ::testing::Test {
 protected:
  Shapes() : db_({{"T", kTable}, {"U", "K,CODE\nu1,a\nu2,b\n"}}) {}

  std::unique_ptr<CDatabase_48F> Open() const {
    std::unique_ptr<CDatabase_48F> base(new CDatabase_48F("", "", nullptr));
    base->SetChemin(db_.path().c_str());
    return base;
  }

  TestDatabase db_;
};

TEST_F(Shapes, EachTextGetsTheRowsOfItsOwnLiterals) {
  std::unique_ptr<CDatabase_48F> kept = Open();
  // In order, in reverse, and each on a handle of its own: every text after
  // others of its shape, and after none.
  for (const ShapeCase& query : kCases) ExpectCase(query, RunQuery(*kept, query.sql), "in order");
  for (auto query = std::rbegin(kCases); query != std::rend(kCases); ++query) {
    ExpectCase(*query, RunQuery(*kept, query->sql), "in reverse");
  }
  for (const ShapeCase& query : kCases) {
    std::unique_ptr<CDatabase_48F> fresh = Open();
    ExpectCase(query, RunQuery(*fresh, query.sql), "fresh handle");
  }
}

// A text is first matched against the text of a shape its handle used:
// each second text right after its first, on one handle.
TEST_F(Shapes, TextsAlikeButForTheLiteralsAreReadAsTheirTokens) {
  const struct {
    const char* first;
    ShapeCase second;
  } kPairs[] = {
      {"SELECT K FROM T WHERE N = 2", {"SELECT K FROM T WHERE N = 2.5e0", {"k4"}}},
      {"SELECT K FROM T WHERE N = 2", {"SELECT K FROM T WHERE N = .25E1", {"k4"}}},
      {"SELECT K FROM T WHERE N = .5", {"SELECT K FROM T WHERE N = 2", {"k1"}}},
      {"SELECT K FROM T WHERE N = 2", {"SELECT K FROM T WHERE N = 2 ", {"k1"}}},
      {"SELECT K FROM T WHERE N = -2", {"SELECT K FROM T WHERE N = -1", {"k2"}}},
      {"SELECT K FROM T WHERE N = 2",
       {"SELECT K FROM T WHERE N = 2x", {"", "number at line 1, column 27 runs into a word"}}},
      {"SELECT K FROM T WHERE N = 2",
       {"SELECT K FROM T WHERE N = 2e", {"", "number at line 1, column 27 runs into a word"}}},
      {"SELECT K FROM T WHERE N = 2",
       {"SELECT K FROM T WHERE N = ",
        {"", "syntax error at line 1, column 27: expected a column"}}},
      {"SELECT K FROM T WHERE N = 2",
       {"SELECT K FROM T WHERE N = 2e999",
        {"", "number 2e999 at line 1, column 27 is out of range"}}},
      {"SELECT K FROM T WHERE CODE = 'a' AND N = 2",
       {"SELECT K FROM T WHERE CODE = 'it''s' AND N = 2.5", {"k4"}}},
      {"SELECT K FROM T WHERE CODE = 'a' AND N = 2",
       {"SELECT K FROM T WHERE CODE = 'a'' AND N = 2",
        {"", "text literal opened at line 1, column 30"}}},
      {"SELECT K FROM T WHERE CODE = 'a' AND N = 2",
       {"SELECT K FROM T WHERE CODE = 'a' AND N = 2 AND N = 3", {}}},
      {"SELECT K FROM T WHERE CODE = 'a' AND N = 2",
       {"SELECT K FROM T WHERE CODE = 'a' AND N = 'x' AND N = 2", {}}},
      {"SELECT K FROM T WHERE CODE = 'a'", {"SELECT K FROM T WHERE CODE = 2", {"k3", "k5"}}},
      {"SELECT K FROM T WHERE CODE = 2", {"SELECT K FROM T WHERE CODE = '2'", {"k5"}}},
      {"SELECT K FROM T WHERE CODE = 'x' -- 'a'",
       {"SELECT K FROM T WHERE CODE = 'b' -- 'a'", {"k2"}}},
      {"SELECT K FROM T WHERE CODE = 'x' /* 'a' */",
       {"SELECT K FROM T WHERE CODE = 'b' /* 'a' */", {"k2"}}},
  };
  for (const auto& pair : kPairs) {
    std::unique_ptr<CDatabase_48F> base = Open();
    RunQuery(*base, pair.first);
    ExpectCase(pair.second, RunQuery(*base, pair.second.sql), std::string("after ") + pair.first);
  }
}

TEST_F(Shapes, NamesOfTheSelectListAreTheirOwn) {
  std::unique_ptr<CDatabase_48F> base = Open();
  for (const char* alias : {"x", "X", "Code"}) {
    CTable_48F table(*base, "");
    ASSERT_EQ(table.ExecQuery(
                  ("SELECT CODE AS " + std::string(alias) + " FROM T WHERE K = 'k1'").c_str()),
              1);
    EXPECT_STREQ(table.GetColumnName(0), alias);
  }
}

TEST_F(Shapes, ChangedTableIsPlannedAgain) {
  std::unique_ptr<CDatabase_48F> base = Open();
  const std::string sql = "SELECT K, N FROM T WHERE CODE = 'b'";
  EXPECT_EQ(RunQuery(*base, sql).rows, (Rows{"k2|-1"}));
  // The columns in another order: the old plan would read the wrong ones.
  db_.writeTable("T", "N:number,CODE,K\n7,b,new\n");
  EXPECT_EQ(RunQuery(*base, sql).rows, (Rows{"new|7"}));
  db_.writeTable("T", "K,CODE\nk,b\n");
  EXPECT_EQ(RunQuery(*base, sql).error.substr(0, 22), "no column N in table T");
  db_.writeTable("T", kTable);
  EXPECT_EQ(RunQuery(*base, sql).rows, (Rows{"k2|-1"}));
}

TEST_F(Shapes, TablesOfOneNameInTwoDatabasesEachGetTheirPlan) {
  TestDatabase other({{"T", "CODE,X:number,K\nb,1,other\n"}});
  std::unique_ptr<CDatabase_48F> first = Open();
  CDatabase_48F second("", "", nullptr);
  second.SetChemin(other.path().c_str());
  const std::string sql = "SELECT K FROM T WHERE CODE = 'b'";
  for (int round = 0; round < 3; ++round) {
    EXPECT_EQ(RunQuery(*first, sql).rows, (Rows{"k2"}));
    EXPECT_EQ(RunQuery(second, sql).rows, (Rows{"other"}));
  }
}

TEST_F(Shapes, MoreShapesThanTheCacheHoldsStayRight) {
  // Shapes beyond what the caches keep: the first ones are let go of and
  // parsed again when they come back.
  std::unique_ptr<CDatabase_48F> base = Open();
  auto sql = [](int i) {
    return "SELECT K AS A" + std::to_string(i) + " FROM T WHERE N = " + std::to_string(i % 3);
  };
  const Rows expected[] = {{"k3"}, {}, {"k1"}};
  for (int pass = 0; pass < 2; ++pass) {
    for (int i = 0; i < 3000; ++i) {
      CTable_48F table(*base, "");
      ASSERT_EQ(table.ExecQuery(sql(i).c_str()), 1) << table.GetErrorText();
      ASSERT_EQ(ReadRows(table), expected[i % 3]) << sql(i);
      ASSERT_EQ(table.GetColumnName(0), "A" + std::to_string(i));
    }
  }
}

TEST_F(Shapes, ThreadsOfOwnHandlesShareShapesAndKeepTheirRows) {
  const struct {
    const char* code;
    const char* key;
  } kCodes[] = {{"a", "k1"}, {"b", "k2"}, {"its", "k6"}, {"2", "k5"}};
  std::vector<std::thread> threads;
  std::vector<int> wrong(8, 0);
  for (int t = 0; t < 8; ++t) {
    threads.emplace_back([&, t] {
      std::unique_ptr<CDatabase_48F> base = Open();
      for (int i = 0; i < 500; ++i) {
        const auto& code = kCodes[(i + t) % 4];
        const std::string sql = "SELECT K FROM T WHERE CODE = '" + std::string(code.code) + "'";
        if (RunQuery(*base, sql).rows != Rows{code.key}) ++wrong[t];
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(std::count(wrong.begin(), wrong.end(), 0), 8);
}

}  // namespace
