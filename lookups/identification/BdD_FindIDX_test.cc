/*
 * Checks that the radical is built from exactly one matching row and is empty after every failure.
 * Each case compares the result, the string and the full call log; as the lookup sends no trace,
 * that log holds engine calls only.
 */
#include "BdD_FindIDX.h"

#include "TestHarness.h"

namespace {

// Takes the ECU name first, as the SQL text does; getRadicalIDX takes the vehicle first.
std::string Sql(const std::string& calc, const std::string& vehicle) {
  return "SELECT FOUR, SYST_TYPE, SYST FROM 'FINDIDX.DB' WHERE CALC = '" + calc +
         "' AND VEHICULE = '" + vehicle + "'";
}

class BdD_FindIDXTest : public ::testing::Test {
 protected:
  // The first two rows mirror each other, so swapped parameters would give XXYY99 instead of
  // VAME07 rather than just no row. B45 has an empty SYST_TYPE, and C52 with ABS is listed twice.
  TestDatabase db_{{"FINDIDX",
                    "VEHICULE,CALC,FOUR,SYST_TYPE,SYST\n"
                    "A71,INJ,VA,ME,07\n"
                    "INJ,A71,XX,YY,99\n"
                    "B45,INJ,CT,,11\n"
                    "C52,ABS,DL,AB,02\n"
                    "C52,ABS,DL,AB,03\n"
                    "O'V,E'1, V ,T,S \n"}};
  BdD_FindIDX findIdx_;
};

TEST_F(BdD_FindIDXTest, JoinsTheThreeValuesOfExactlyOneRow) {
  struct Case {
    std::string vehicle, calc;
    std::string sqlVehicle, sqlCalc;  // as the SQL text holds them
    int result;
    std::string radical;
  };
  const Case cases[] = {
      {"A71", "INJ", "A71", "INJ", 1, "VAME07"},
      // VEHICULE is compared with the first parameter, CALC with the second.
      {"INJ", "A71", "INJ", "A71", 1, "XXYY99"},
      {"B45", "INJ", "B45", "INJ", 1, "CT11"},
      // Nothing trimmed.
      {"O'V", "E'1", "O''V", "E''1", 1, " V TS "},
      {"C52", "ABS", "C52", "ABS", 0, ""},
      {"A71", "ABS", "A71", "ABS", 0, ""},
  };
  ASSERT_EQ(findIdx_.open(db_.path()), 1);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.vehicle + " " + c.calc);
    CallLog log;
    // A value no case expects, so a string left untouched shows up.
    std::string radical = "before";
    EXPECT_EQ(findIdx_.getRadicalIDX(c.vehicle, c.calc, radical), c.result);
    EXPECT_EQ(radical, c.radical);
    EXPECT_EQ(log.lines(),
              (StringArray{"TableCreated()", "ExecQuery(" + Sql(c.sqlCalc, c.sqlVehicle) + ")",
                           "TableDestroyed()"}));
    EXPECT_TRUE(NoQueryObjectLeft(findIdx_));
  }
}

// The radical is emptied first, also where no query is made.
TEST_F(BdD_FindIDXTest, EveryFailureEmptiesTheRadical) {
  TestDatabase empty;
  struct Case {
    const char* name;
    const TestDatabase* db;  // null: never opened
    int failTables;
    StringArray log;
  };
  // The first two logs are empty because the call ends before a query object exists; a query that
  // does not run still creates and destroys one.
  const Case cases[] = {
      {"closed", nullptr, 0, {}},
      {"no query object", &db_, 1, {}},
      {"query not run",
       &empty,
       0,
       {"TableCreated()", "ExecQuery(" + Sql("INJ", "A71") + ")", "TableDestroyed()"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BdD_FindIDX findIdx;
    if (c.db != nullptr) {
      ASSERT_EQ(findIdx.open(c.db->path()), 1);
    }
    AllocationFailure fail(0, c.failTables);
    CallLog log;
    std::string radical = "before";
    // This pair has a row in db_, so with a working query object the call would give VAME07.
    EXPECT_EQ(findIdx.getRadicalIDX("A71", "INJ", radical), 0);
    EXPECT_EQ(radical, "");
    EXPECT_EQ(log.lines(), c.log);
    EXPECT_TRUE(NoQueryObjectLeft(findIdx));
  }
}

}  // namespace
