// The two-step lookups: BdD_LectDefCompatibility and BdD_SatelliteECU, their
// flag methods and the query object that runQuery hands to getValue.
#include <functional>
#include <memory>

#include "BdD_LectDefCompatibility.h"
#include "BdD_SatelliteECU.h"
#include "TestHarness.h"

namespace {

// Each case appends its rows below this line. A row "V,true,false" gives vehicle V an EcuLectDef
// of true and a VehLectDef of false.
const char kLectDefHeader[] = "VEH,EcuLectDef:logical,VehLectDef:logical\n";
const char kSatellitHeader[] = "VEH,FAMNAME,IS_SAT:logical\n";

// The three engine calls of one flag method whose query ran.
std::vector<KelCall> OneQuery(const std::string& sql) {
  // The tests compare the whole list in order, so a second query, or a query object not destroyed
  // by the time the method returns, fails as well.
  return {{KelEvent::TableCreated, ""}, {KelEvent::ExecQuery, sql}, {KelEvent::TableDestroyed, ""}};
}

// Checks which row decides: the row with the vehicle's own code if there is one, otherwise the GEN
// row, otherwise 0. The order of the rows in the table must not matter.
TEST(BdD_LectDefCompatibilityTest, OwnRowDecidesElseGenRowWhateverTheRowOrder) {
  struct Case {
    const char* what;
    std::string rows;  // LECTDEF below its header
    bool vehicle;      // isNewLectDefVehCompatible, else isNewLectDefEcuCompatible
    std::string code;
    int flag;
  };
  // Where both rows exist, they mostly hold opposite values in the column read, so taking the
  // wrong row changes the flag. In the first case EcuLectDef is true for V and false for GEN:
  // reading GEN by mistake would give 0 instead of 1.
  const Case cases[] = {
      {"own row true, GEN false", "V,true,false\nGEN,false,true\n", false, "V", 1},
      {"the same, GEN first", "GEN,false,true\nV,true,false\n", false, "V", 1},
      {"own row false, GEN true", "V,false,false\nGEN,true,true\n", false, "V", 0},
      {"the same, GEN first", "GEN,true,true\nV,false,false\n", false, "V", 0},
      {"own row only", "V,false,true\nX,true,false\n", true, "V", 1},
      {"GEN row only", "GEN,false,true\nV,true,false\n", true, "W", 1},
      {"neither row", "X,true,true\n", true, "W", 0},
      {"no value in the own row", "V,,\nGEN,true,true\n", false, "V", 0},
      {"the code GEN itself", "GEN,true,false\nV,false,true\n", false, "GEN", 1},
      // Only exactly "GEN" is skipped: "Gen" first is the vehicle's own row.
      {"a code GEN in another case", "Gen,true,true\nGEN,false,false\n", false, "Gen", 1},
      {"a quote in the code", "O'N,true,true\nGEN,false,false\n", false, "O'N", 1},
  };
  TestDatabase db;
  BdD_LectDefCompatibility lectDef;
  ASSERT_EQ(lectDef.open(db.path()), 1);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The table is written while the lookup is already open, so one open serves all the cases.
    db.writeTable("LECTDEF", kLectDefHeader + c.rows);
    // The doubled quote is written by hand for the one code that has a quote, so the expected text
    // does not rely on the quoting code being tested.
    const std::string quotedCode = c.code == "O'N" ? "O''N" : c.code;
    // The two texts differ in the blanks around the first "=", and the comparison below is exact,
    // so these blanks are part of what is checked.
    const std::string sql =
        c.vehicle
            ? "SELECT VEH, VehLectDef FROM LECTDEF WHERE VEH = '" + quotedCode + "' OR VEH='GEN'"
            : "SELECT VEH, EcuLectDef FROM LECTDEF WHERE VEH='" + quotedCode + "' OR VEH='GEN'";
    TraceCapture traces;
    KelEventCapture events;
    // 7 is neither 0 nor 1, so a flag the method failed to set is noticed.
    int flag = 7;
    // The result is 1 in every case, also with neither row: it tells that the query ran, while the
    // answer itself is in the flag.
    EXPECT_EQ(c.vehicle ? lectDef.isNewLectDefVehCompatible(c.code, flag)
                        : lectDef.isNewLectDefEcuCompatible(c.code, flag),
              1);
    EXPECT_EQ(flag, c.flag);
    EXPECT_EQ(events.events(), OneQuery(sql));
    EXPECT_EQ(traces.messages(), StringArray{});
    EXPECT_TRUE(NoQueryObjectLeft(lectDef));
  }
}

// Checks the flag and the exact SQL text for each kind of result. An absent row gives 1, but a row
// whose IS_SAT is empty gives 0, so "no row" and "no value" must stay separate cases.
TEST(BdD_SatelliteECUTest, FlagOfTheFirstRowElseOne) {
  struct Case {
    const char* what;
    std::string rows;  // SATELLIT below its header
    std::string vehicle;
    std::string family;
    int flag;
    std::string sql;
  };
  const Case cases[] = {
      {"IS_SAT false", "V,F,false\nV,G,true\n", "V", "F", 0,
       "SELECT IS_SAT FROM SATELLIT WHERE VEH = 'V' AND FAMNAME='F'"},
      {"IS_SAT true", "V,F,false\nV,G,true\n", "V", "G", 1,
       "SELECT IS_SAT FROM SATELLIT WHERE VEH = 'V' AND FAMNAME='G'"},
      {"no row", "V,F,false\n", "W", "F", 1,
       "SELECT IS_SAT FROM SATELLIT WHERE VEH = 'W' AND FAMNAME='F'"},
      {"vehicle and family swapped", "V,F,false\n", "F", "V", 1,
       "SELECT IS_SAT FROM SATELLIT WHERE VEH = 'F' AND FAMNAME='V'"},
      {"two rows: the first", "V,F,false\nV,F,true\n", "V", "F", 0,
       "SELECT IS_SAT FROM SATELLIT WHERE VEH = 'V' AND FAMNAME='F'"},
      {"no value", "V,F,\n", "V", "F", 0,
       "SELECT IS_SAT FROM SATELLIT WHERE VEH = 'V' AND FAMNAME='F'"},
      {"quotes", "V'1,F'2,false\n", "V'1", "F'2", 0,
       "SELECT IS_SAT FROM SATELLIT WHERE VEH = 'V''1' AND FAMNAME='F''2'"},
  };
  TestDatabase db;
  BdD_SatelliteECU satellite;
  ASSERT_EQ(satellite.open(db.path()), 1);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // "two rows: the first" puts false before true: the expected 0 shows that the later row does
    // not override the first.
    db.writeTable("SATELLIT", kSatellitHeader + c.rows);
    TraceCapture traces;
    KelEventCapture events;
    int flag = 7;
    EXPECT_EQ(satellite.isSatelliteEcu(c.vehicle, c.family, flag), 1);
    EXPECT_EQ(flag, c.flag);
    EXPECT_EQ(events.events(), OneQuery(c.sql));
    EXPECT_EQ(traces.messages(), StringArray{});
    EXPECT_TRUE(NoQueryObjectLeft(satellite));
  }
}

// The steps of both classes, through one signature each.
struct TwoStep {
  const char* name;
  // The functions take the common base class, so one test body can drive either lookup class. Each
  // function casts back to its own class.
  std::function<int(Requete_BdD&, const std::string&)> runQuery;
  std::function<int(Requete_BdD&, int&)> getValue;
  std::function<int(Requete_BdD&, int&)> flagMethod;
  int noRowFlag;  // what getValue gives without a row
};

const TwoStep kEcu{"BdD_LectDefCompatibility (EcuLectDef)",
                   [](Requete_BdD& l, const std::string& sql) {
                     // The cast is unchecked: it is valid only because SetUp creates a
                     // BdD_LectDefCompatibility for a parameter whose noRowFlag is 0.
                     return static_cast<BdD_LectDefCompatibility&>(l).runQuery(sql);
                   },
                   [](Requete_BdD& l, int& flag) {
                     return static_cast<BdD_LectDefCompatibility&>(l).getValue("EcuLectDef", flag);
                   },
                   [](Requete_BdD& l, int& flag) {
                     return static_cast<BdD_LectDefCompatibility&>(l).isNewLectDefEcuCompatible(
                         "V", flag);
                   },
                   0};
// Copies runQuery out of kEcu, so kVeh must stay below it: objects in one source file are
// initialized from top to bottom.
const TwoStep kVeh{"BdD_LectDefCompatibility (VehLectDef)", kEcu.runQuery,
                   [](Requete_BdD& l, int& flag) {
                     return static_cast<BdD_LectDefCompatibility&>(l).getValue("VehLectDef", flag);
                   },
                   [](Requete_BdD& l, int& flag) {
                     return static_cast<BdD_LectDefCompatibility&>(l).isNewLectDefVehCompatible(
                         "V", flag);
                   },
                   0};
// The only parameter with a noRowFlag of 1, the value getValue passes to readAndRelease as the
// initial flag.
const TwoStep kSatellite{
    "BdD_SatelliteECU",
    [](Requete_BdD& l, const std::string& sql) {
      return static_cast<BdD_SatelliteECU&>(l).runQuery(sql);
    },
    [](Requete_BdD& l, int& flag) { return static_cast<BdD_SatelliteECU&>(l).getValue(flag); },
    [](Requete_BdD& l, int& flag) {
      return static_cast<BdD_SatelliteECU&>(l).isSatelliteEcu("V", "F", flag);
    },
    1};

// Each test runs once per parameter, with a fresh database and lookup each time. The three
// forwarders pass the current lookup to the parameter's functions.
class TwoStepLookupTest : public ::testing::TestWithParam<TwoStep> {
 protected:
  void SetUp() override {
    // noRowFlag also selects the class to create. A new parameter must therefore agree with this
    // choice, or its casts would treat the object as the wrong class.
    if (GetParam().noRowFlag == 1) {
      lookup_ = std::make_unique<BdD_SatelliteECU>();
    } else {
      lookup_ = std::make_unique<BdD_LectDefCompatibility>();
    }
  }
  int runQuery(const std::string& sql) { return GetParam().runQuery(*lookup_, sql); }
  int getValue(int& flag) { return GetParam().getValue(*lookup_, flag); }
  int flagMethod(int& flag) { return GetParam().flagMethod(*lookup_, flag); }

  // Both rows match the keys fixed in the flag methods, "V" and "V" with "F", and hold true
  // throughout, so flagMethod gives 1 for every parameter.
  TestDatabase db_{{"LECTDEF", std::string(kLectDefHeader) + "V,true,true\n"},
                   {"SATELLIT", std::string(kSatellitHeader) + "V,F,true\n"}};
  // Declared after db_, so it is destroyed before the database it was opened on.
  std::unique_ptr<Requete_BdD> lookup_;
};

TEST_P(TwoStepLookupTest, RunQueryHoldsItsQueryObjectUntilGetValue) {
  ASSERT_EQ(lookup_->open(db_.path()), 1);
  // No row matches, so the satellite lookup can use this text too: its getValue returns before it
  // looks for IS_SAT, a column LECTDEF does not have.
  const std::string sql = "SELECT * FROM LECTDEF WHERE VEH = 'none'";
  KelEventCapture events;
  EXPECT_EQ(runQuery(sql), 1);
  EXPECT_NE(lookup_->m_pctTable, nullptr);
  // No TableDestroyed here: the query object outlives the call that made it.
  EXPECT_EQ(events.events(),
            (std::vector<KelCall>{{KelEvent::TableCreated, ""}, {KelEvent::ExecQuery, sql}}));
  events.clear();
  int flag = 7;
  EXPECT_EQ(getValue(flag), 1);
  EXPECT_EQ(flag, GetParam().noRowFlag);
  // getValue sends no query of its own; the only engine call it causes is the release.
  EXPECT_EQ(events.events(), (std::vector<KelCall>{{KelEvent::TableDestroyed, ""}}));
  EXPECT_TRUE(NoQueryObjectLeft(*lookup_));

  // A second getValue holds none: nothing is touched and the flag is kept.
  events.clear();
  flag = 7;
  EXPECT_EQ(getValue(flag), 0);
  EXPECT_EQ(flag, 7);
  EXPECT_EQ(events.events(), std::vector<KelCall>{});
}

// A failed query shows in runQuery's result alone. getValue still finds a held object, answers 1
// and gives the same flag as for a result without rows.
TEST_P(TwoStepLookupTest, QueryThatDidNotRunIsStillHeldAndReadAsNoRow) {
  ASSERT_EQ(lookup_->open(db_.path()), 1);
  const std::string sql = "SELECT * FROM MISSING";
  EXPECT_EQ(runQuery(sql), 0);
  EXPECT_NE(lookup_->m_pctTable, nullptr);
  int flag = 7;
  KelEventCapture events;
  EXPECT_EQ(getValue(flag), 1);
  EXPECT_EQ(flag, GetParam().noRowFlag);
  EXPECT_EQ(events.events(), (std::vector<KelCall>{{KelEvent::TableDestroyed, ""}}));

  // A flag method on a missing table: 0, with getValue's flag.
  TestDatabase empty;
  ASSERT_EQ(lookup_->open(empty.path()), 1);
  flag = 7;
  // In the satellite lookup runQuery's step gives 0 and getValue gives 1, so bothSteps(0, 1)
  // answers 0 although the flag has been set.
  EXPECT_EQ(flagMethod(flag), 0);
  EXPECT_EQ(flag, GetParam().noRowFlag);
  EXPECT_TRUE(NoQueryObjectLeft(*lookup_));
}

TEST_P(TwoStepLookupTest, NextRunQueryOrCloseFreesTheHeldQueryObject) {
  ASSERT_EQ(lookup_->open(db_.path()), 1);
  ASSERT_EQ(runQuery("SELECT * FROM LECTDEF"), 1);
  KelEventCapture events;
  EXPECT_EQ(runQuery("SELECT * FROM SATELLIT"), 1);
  // The old query object goes before the new one is created, so the instance does not hold two at
  // once.
  EXPECT_EQ(events.events(),
            (std::vector<KelCall>{{KelEvent::TableDestroyed, ""},
                                  {KelEvent::TableCreated, ""},
                                  {KelEvent::ExecQuery, "SELECT * FROM SATELLIT"}}));
  // A flag method between the steps replaces the held query object too.
  int flag = 7;
  EXPECT_EQ(flagMethod(flag), 1);
  // The 1 comes from the flag method's own query on the fixture's row.
  EXPECT_EQ(flag, 1);
  EXPECT_TRUE(NoQueryObjectLeft(*lookup_));
  ASSERT_EQ(runQuery("SELECT * FROM LECTDEF"), 1);
  lookup_->close();
  EXPECT_TRUE(NoQueryObjectLeft(*lookup_));
}

TEST_P(TwoStepLookupTest, WithoutAQueryObjectNothingIsTouched) {
  struct Case {
    const char* what;
    bool open;
    int failedTables;
  };
  // The order matters: both cases share lookup_, and the second one leaves it open, so "never
  // opened" has to come first.
  const Case cases[] = {{"never opened", false, 0}, {"no query object made", true, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.open) {
      ASSERT_EQ(lookup_->open(db_.path()), 1);
    }
    AllocationFailure fail(0, c.failedTables);
    TraceCapture traces;
    KelEventCapture events;
    EXPECT_EQ(runQuery("SELECT * FROM LECTDEF"), 0);
    EXPECT_EQ(lookup_->m_pctTable, nullptr);
    int flag = 7;
    EXPECT_EQ(getValue(flag), 0);
    EXPECT_EQ(flag, 7);
    // Set up again because flagMethod tries to make a query object of its own after runQuery's
    // attempt.
    AllocationFailure again(0, c.failedTables);
    EXPECT_EQ(flagMethod(flag), 0);
    EXPECT_EQ(flag, 7);
    // Covers all three calls above: a query object that could not be made leaves no event either.
    EXPECT_EQ(events.events(), std::vector<KelCall>{});
    EXPECT_EQ(traces.messages(), StringArray{});
  }
}

// The order of the values must match the names chosen by index. A fourth value would also be named
// "SatelliteECU", and GoogleTest does not accept duplicate names within a suite.
INSTANTIATE_TEST_SUITE_P(BothClasses, TwoStepLookupTest, ::testing::Values(kEcu, kVeh, kSatellite),
                         [](const ::testing::TestParamInfo<TwoStep>& info) {
                           return std::string(info.index == 0   ? "EcuLectDef"
                                              : info.index == 1 ? "VehLectDef"
                                                                : "SatelliteECU");
                         });

}  // namespace
