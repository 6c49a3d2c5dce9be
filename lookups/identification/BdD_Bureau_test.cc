/*
 * Runs the four lookups against a small database and checks the result, the out-parameter and the
 * engine calls behind them. Wrappers give the methods one signature, so a table of cases can drive
 * them all. The first test covers queries that run; the others cover a missing table, a closed
 * instance and a query object that cannot be made. Together they separate failures that empty the
 * out-parameter from those that leave it alone.
 */
#include "BdD_Bureau.h"

#include <functional>

#include "TestHarness.h"

namespace {

using Lookup = std::function<int(BdD_Bureau&, const std::string& key, std::string& out)>;

const Lookup kGetVehicule = [](BdD_Bureau& b, const std::string& k, std::string& out) {
  return b.getVehicule(k, out);
};
const Lookup kGetNomInterneVehicule = [](BdD_Bureau& b, const std::string& k, std::string& out) {
  return b.getNomInterneVehicule(k, out);
};
const Lookup kGetLangue = [](BdD_Bureau& b, const std::string& k, std::string& out) {
  return b.getLangue(k, out);
};
// The out-parameter of getCodeJava comes first.
const Lookup kGetCodeJava = [](BdD_Bureau& b, const std::string& k, std::string& out) {
  return b.getCodeJava(out, k);
};

struct Method {
  const char* name;
  Lookup call;
};
// Used by the failure tests, where the outcome is the same for each method. It copies the wrappers
// above, so it must stay below them to be initialized after them.
const Method kMethods[] = {{"getVehicule", kGetVehicule},
                           {"getNomInterneVehicule", kGetNomInterneVehicule},
                           {"getLangue", kGetLangue},
                           {"getCodeJava", kGetCodeJava}};

class BdD_BureauTest : public ::testing::Test {
 protected:
  // The rows are chosen for their edge cases: 0B and Portugues occur twice, O'N and L'italiano
  // contain a quote, and one vehicle has an empty code. BUR_LANG has no empty code, so an empty
  // key finds a vehicle but no language.
  TestDatabase db_{{"BUR_VEH",
                    "CODE_VEH,NOMVEH,NOMINTERNE\n"
                    "0A,Clio,X98\n"
                    "0B,Megane,X64\n"
                    "0B,Megane II,X84\n"
                    "O'N,Kangoo,X76\n"
                    ",Sans code,X00\n"},
                   {"BUR_LANG",
                    "CODE_LANG,LANGUE\n"
                    "FR,Francais\n"
                    "EN,English\n"
                    "IT,L'italiano\n"
                    "PT,Portugues\n"
                    "BR,Portugues\n"}};
  BdD_Bureau bureau_;
};

TEST_F(BdD_BureauTest, RunsItsSqlTextAndReadsExactlyOneRow) {
  struct Case {
    const char* method;
    Lookup call;
    std::string key;
    int result;
    std::string value;
    std::string sql;
  };
  const Case cases[] = {
      {"getVehicule", kGetVehicule, "0A", 1, "Clio",
       "SELECT NOMVEH FROM BUR_VEH WHERE CODE_VEH = '0A'"},
      // Two rows: the first is not taken.
      {"getVehicule", kGetVehicule, "0B", 0, "",
       "SELECT NOMVEH FROM BUR_VEH WHERE CODE_VEH = '0B'"},
      {"getVehicule", kGetVehicule, "ZZ", 0, "",
       "SELECT NOMVEH FROM BUR_VEH WHERE CODE_VEH = 'ZZ'"},
      // The key is compared as given: no change of case, no trimming.
      {"getVehicule", kGetVehicule, "0a", 0, "",
       "SELECT NOMVEH FROM BUR_VEH WHERE CODE_VEH = '0a'"},
      {"getVehicule", kGetVehicule, " 0A", 0, "",
       "SELECT NOMVEH FROM BUR_VEH WHERE CODE_VEH = ' 0A'"},
      // A single quote is doubled in the text and found as that literal.
      {"getVehicule", kGetVehicule, "O'N", 1, "Kangoo",
       "SELECT NOMVEH FROM BUR_VEH WHERE CODE_VEH = 'O''N'"},
      {"getVehicule", kGetVehicule, "'", 0, "", "SELECT NOMVEH FROM BUR_VEH WHERE CODE_VEH = ''''"},
      // An empty key is the empty literal, which matches a row with an empty code.
      {"getVehicule", kGetVehicule, "", 1, "Sans code",
       "SELECT NOMVEH FROM BUR_VEH WHERE CODE_VEH = ''"},
      {"getNomInterneVehicule", kGetNomInterneVehicule, "0A", 1, "X98",
       "SELECT NOMINTERNE FROM BUR_VEH WHERE CODE_VEH = '0A'"},
      {"getNomInterneVehicule", kGetNomInterneVehicule, "0B", 0, "",
       "SELECT NOMINTERNE FROM BUR_VEH WHERE CODE_VEH = '0B'"},
      {"getLangue", kGetLangue, "FR", 1, "Francais",
       "SELECT LANGUE FROM BUR_LANG WHERE CODE_LANG = 'FR'"},
      {"getLangue", kGetLangue, "DE", 0, "", "SELECT LANGUE FROM BUR_LANG WHERE CODE_LANG = 'DE'"},
      {"getLangue", kGetLangue, "", 0, "", "SELECT LANGUE FROM BUR_LANG WHERE CODE_LANG = ''"},
      {"getCodeJava", kGetCodeJava, "English", 1, "EN",
       "SELECT CODE_LANG FROM BUR_LANG WHERE LANGUE = 'English'"},
      {"getCodeJava", kGetCodeJava, "L'italiano", 1, "IT",
       "SELECT CODE_LANG FROM BUR_LANG WHERE LANGUE = 'L''italiano'"},
      {"getCodeJava", kGetCodeJava, "Portugues", 0, "",
       "SELECT CODE_LANG FROM BUR_LANG WHERE LANGUE = 'Portugues'"},
  };
  ASSERT_EQ(bureau_.open(db_.path()), 1);
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.method) + "(\"" + c.key + "\")");
    TraceCapture traces;
    KelEventCapture events;
    // A value that is neither empty nor in the tables, so an emptied string can be told from an
    // untouched one.
    std::string value = "before";
    EXPECT_EQ(c.call(bureau_, c.key, value), c.result);
    EXPECT_EQ(value, c.value);
    // The same three calls are expected for no row, one row and several rows: one query decides,
    // and its query object is gone when the method returns.
    EXPECT_EQ(events.events(), (std::vector<KelCall>{{KelEvent::TableCreated, ""},
                                                     {KelEvent::ExecQuery, c.sql},
                                                     {KelEvent::TableDestroyed, ""}}));
    EXPECT_TRUE(NoQueryObjectLeft(bureau_));
    EXPECT_EQ(traces.messages(), StringArray{});
  }
}

// The query object can be made but the query cannot run, so the out-parameter is emptied, unlike
// in the two tests below.
TEST_F(BdD_BureauTest, MissingTableFailsWithEmptyValue) {
  TestDatabase empty;
  ASSERT_EQ(bureau_.open(empty.path()), 1);
  for (const Method& m : kMethods) {
    SCOPED_TRACE(m.name);
    std::string value = "before";
    EXPECT_EQ(m.call(bureau_, "0A", value), 0);
    EXPECT_EQ(value, "");
    EXPECT_TRUE(NoQueryObjectLeft(bureau_));
  }
}

TEST_F(BdD_BureauTest, ClosedInstanceRunsNoQueryAndKeepsTheValue) {
  // false must come first: the fixture starts with an instance that has not been opened, and the
  // second pass opens and closes it for good.
  for (bool wasOpened : {false, true}) {
    if (wasOpened) {
      ASSERT_EQ(bureau_.open(db_.path()), 1);
      bureau_.close();
    }
    for (const Method& m : kMethods) {
      SCOPED_TRACE(std::string(m.name) + (wasOpened ? " after close" : " never opened"));
      KelEventCapture events;
      std::string value = "before";
      EXPECT_EQ(m.call(bureau_, "0A", value), 0);
      EXPECT_EQ(value, "before");
      // An empty list shows that the method gave up before it created a query object.
      EXPECT_EQ(events.events(), std::vector<KelCall>{});
    }
  }
}

// The instance is open here, so the failed creation is what makes the method return 0.
TEST_F(BdD_BureauTest, NoQueryObjectKeepsTheValue) {
  ASSERT_EQ(bureau_.open(db_.path()), 1);
  for (const Method& m : kMethods) {
    SCOPED_TRACE(m.name);
    // Set up anew for each method, since each one makes its own query object.
    AllocationFailure fail(0, 1);
    KelEventCapture events;
    std::string value = "before";
    EXPECT_EQ(m.call(bureau_, "0A", value), 0);
    EXPECT_EQ(value, "before");
    EXPECT_EQ(events.events(), std::vector<KelCall>{});
    EXPECT_TRUE(NoQueryObjectLeft(bureau_));
  }
}

}  // namespace
