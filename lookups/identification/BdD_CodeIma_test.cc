#include "BdD_CodeIma.h"

#include "TestHarness.h"

namespace {

constexpr char kName[] = "BdD_CodeIma::getCodeVehicule: ";

// The five entry traces of a call.
StringArray EntryTraces(const std::string& prefix, const std::string& name) {
  return {"BdD_CodeIma::getCodeVehicule: '", prefix, "' '", name, "'\n"};
}

std::string Sql(const std::string& prefix, const std::string& name) {
  return "SELECT " + prefix + " CODEVEH FROM CODE_IMA WHERE NOMVEH = '" + name + "'";
}

class BdD_CodeImaTest : public ::testing::Test {
 protected:
  TestDatabase db_{{"CODE_IMA",
                    "NOMVEH,CODEVEH\n"
                    "Clio,0A\n"
                    "Clio,0C\n"
                    "Megane,0B\n"
                    "O'Neil,0Q\n"
                    ",0E\n"}};
  BdD_CodeIma codeIma_;
};

TEST_F(BdD_CodeImaTest, TakesTheFirstRowAndAnswersOneWhenNoneMatches) {
  struct Case {
    std::string prefix;
    std::string name;
    std::string sqlName;  // the name as the SQL text holds it
    int result;
    std::string code;
    StringArray outcome;  // the traces after the query
  };
  const Case cases[] = {
      // Two rows: the first in file order.
      {"", "Clio", "Clio", 1, "0A", {"BdD_CodeIma::getCodeVehicule: OK: '", "0A", "'\n"}},
      {"", "Megane", "Megane", 1, "0B", {"BdD_CodeIma::getCodeVehicule: OK: '", "0B", "'\n"}},
      {"DISTINCT", "Clio", "Clio", 1, "0A", {"BdD_CodeIma::getCodeVehicule: OK: '", "0A", "'\n"}},
      {"NOMVEH,",
       "Megane",
       "Megane",
       1,
       "0B",
       {"BdD_CodeIma::getCodeVehicule: OK: '", "0B", "'\n"}},
      {"", "O'Neil", "O''Neil", 1, "0Q", {"BdD_CodeIma::getCodeVehicule: OK: '", "0Q", "'\n"}},
      {"", "", "", 1, "0E", {"BdD_CodeIma::getCodeVehicule: OK: '", "0E", "'\n"}},
      // No row: 1 all the same, with an empty code.
      {"", "Zephyr", "Zephyr", 1, "", {"BdD_CodeIma::getCodeVehicule: process KO\n"}},
      {"", "clio", "clio", 1, "", {"BdD_CodeIma::getCodeVehicule: process KO\n"}},
      // A column the table does not have: the query does not run.
      {"NOCOLUMN,", "Clio", "Clio", 0, "", {"BdD_CodeIma::getCodeVehicule: Erreur requete KO\n"}},
  };
  ASSERT_EQ(codeIma_.open(db_.path()), 1);
  for (const Case& c : cases) {
    SCOPED_TRACE("\"" + c.prefix + "\" \"" + c.name + "\"");
    CallLog log;
    std::string code = "before";
    EXPECT_EQ(codeIma_.getCodeVehicule(c.prefix, c.name, code), c.result);
    EXPECT_EQ(code, c.code);
    StringArray expected = EntryTraces(c.prefix, c.name);
    expected.push_back("TableCreated()");
    expected.push_back("ExecQuery(" + Sql(c.prefix, c.sqlName) + ")");
    expected.insert(expected.end(), c.outcome.begin(), c.outcome.end());
    expected.push_back("TableDestroyed()");
    EXPECT_EQ(log.lines(), expected);
    EXPECT_TRUE(NoQueryObjectLeft(codeIma_));
  }
}

// The prefix stands unquoted in the select list: only a quantifier and
// column names each followed by a comma get there; anything else is refused
// as a query that did not run, and never reaches the engine.
TEST_F(BdD_CodeImaTest, AcceptsOnlyASelectListPrefix) {
  struct Case {
    std::string prefix;
    bool accepted;
  };
  const Case cases[] = {
      {"", true},
      {"  ", true},
      {"DISTINCT", true},
      {"distinct", true},
      {" Distinct ", true},
      {"ALL", true},
      {"all", true},
      {"NOMVEH,", true},
      {"NOMVEH, ", true},
      {" NOMVEH ,", true},
      {"nomveh,", true},
      {"NOMVEH,CODEVEH,", true},
      {"DISTINCT NOMVEH,", true},
      {"ALL NOMVEH, CODEVEH,", true},
      {"\tNOMVEH,\r\n", true},
      // Not followed by a comma, a name would become an alias of CODEVEH.
      {"NOMVEH", false},
      {"NOMVEH CODEVEH,", false},
      {"NOMVEH AS X,", false},
      {"DISTINCT,", false},
      {",", false},
      {"NOMVEH,,", false},
      {"DISTINCT DISTINCT", false},
      {"ALL DISTINCT", false},
      {"NOMVEH, DISTINCT", false},
      {"DISTINCTNOMVEH", false},
      // Quotes, statements, comments, parentheses, operators.
      {"'", false},
      {"\"NOMVEH\",", false},
      {"'x',", false},
      {"[NOMVEH],", false},
      {"`NOMVEH`,", false},
      {"NOMVEH;", false},
      {"; DROP", false},
      {"NOMVEH, -- comment", false},
      {"/* c */ NOMVEH,", false},
      {"*", false},
      {"*,", false},
      {"COUNT(*),", false},
      {"(NOMVEH),", false},
      {"NOMVEH+1,", false},
      {"NOMVEH=1,", false},
      {"1,", false},
      {"CODE_IMA.NOMVEH,", false},
      {std::string("NOMVEH\0,", 8), false},
      {"NOM\xc9VEH,", false},
      // Keywords in any letter case.
      {"FROM,", false},
      {"from,", false},
      {"Where,", false},
      {"UNION,", false},
      {"NOMVEH, SELECT,", false},
      {"CODEVEH FROM CODE_IMA UNION SELECT NOMVEH", false},
      {"NOMVEH FROM CODE_IMA WHERE NOMVEH = 'x' OR 1 = 1 OR NOMVEH =", false},
  };
  ASSERT_EQ(codeIma_.open(db_.path()), 1);
  for (const Case& c : cases) {
    SCOPED_TRACE("prefix \"" + c.prefix + "\"");
    TraceCapture traces;
    KelEventCapture events;
    std::string code = "before";
    const int result = codeIma_.getCodeVehicule(c.prefix, "Clio", code);
    // A trace message is a C string: it ends at a NUL byte.
    StringArray expected = EntryTraces(c.prefix.c_str(), "Clio");
    if (c.accepted) {
      EXPECT_EQ(events.queries(), StringArray{Sql(c.prefix, "Clio")});
      EXPECT_EQ(result, 1);
      EXPECT_EQ(code, "0A");
      expected.insert(expected.end(), {"BdD_CodeIma::getCodeVehicule: OK: '", "0A", "'\n"});
    } else {
      EXPECT_EQ(events.events(), (std::vector<KelCall>{{KelEvent::TableCreated, ""},
                                                       {KelEvent::TableDestroyed, ""}}));
      EXPECT_EQ(result, 0);
      EXPECT_EQ(code, "");
      expected.push_back("BdD_CodeIma::getCodeVehicule: Erreur requete KO\n");
    }
    EXPECT_EQ(traces.messages(), expected);
    EXPECT_TRUE(NoQueryObjectLeft(codeIma_));
  }
}

// A closed instance or a missing query object is reported before the prefix
// is looked at, so a refused prefix gives the same answer there.
TEST_F(BdD_CodeImaTest, EarlyFailuresKeepTheCode) {
  struct Case {
    const char* name;
    bool open;
    int failTables;
    const char* trace;
  };
  const Case cases[] = {
      {"never opened", false, 0, "BdD_CodeIma::getCodeVehicule: Erreur isOpen=FALSE\n"},
      {"no query object", true, 1, "BdD_CodeIma::getCodeVehicule: Erreur allocation table\n"},
  };
  for (const Case& c : cases) {
    for (const std::string prefix : {"", "' OR 1=1 --"}) {
      SCOPED_TRACE(std::string(c.name) + ", prefix \"" + prefix + "\"");
      BdD_CodeIma codeIma;
      if (c.open) {
        ASSERT_EQ(codeIma.open(db_.path()), 1);
      }
      AllocationFailure fail(0, c.failTables);
      TraceCapture traces;
      KelEventCapture events;
      std::string code = "before";
      EXPECT_EQ(codeIma.getCodeVehicule(prefix, "Clio", code), 0);
      EXPECT_EQ(code, "before");
      EXPECT_EQ(events.events(), std::vector<KelCall>{});
      StringArray expected = EntryTraces(prefix, "Clio");
      expected.push_back(c.trace);
      EXPECT_EQ(traces.messages(), expected);
      EXPECT_TRUE(NoQueryObjectLeft(codeIma));
    }
  }
  // After close, as before open.
  ASSERT_EQ(codeIma_.open(db_.path()), 1);
  codeIma_.close();
  TraceCapture traces;
  std::string code = "before";
  EXPECT_EQ(codeIma_.getCodeVehicule("", "Clio", code), 0);
  EXPECT_EQ(code, "before");
  EXPECT_EQ(traces.messages().back(), std::string(kName) + "Erreur isOpen=FALSE\n");
}

}  // namespace
