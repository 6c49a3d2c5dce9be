/*
 * Runs the fault-code, family and phase lookups on a small test database and compares both their
 * results and the exact order of engine calls and traces. The fixture supplies the tables and an
 * instance that a test must open before use. Ran builds the expected log of a call whose query
 * ran, and a new CallLog around each call keeps the logs apart. The last test makes its own
 * instances, to reach the closed state, a missing query object and a database without tables.
 */
#include "BdD_JDD.h"

#include "TestHarness.h"

namespace {

class BdD_JDDTest : public ::testing::Test {
 protected:
  // The keys stand for separate cases: P1 is the same row twice, P2 has two texts under one
  // family, P3 belongs to another ECU, and P4 has the ECU and vehicle values exchanged. N2 is
  // listed with true before false, so the order of its rows matters, and NN has no value.
  TestDatabase db_{{"JDD",
                    "PCODE,NOM_GPC2_VEH,CODE_UCE,LIBELLE,FAMILLE\n"
                    "P1,V,E,text1,famA\n"
                    "P1,V,E,text1,famA\n"
                    "P2,V,E,textX,famB\n"
                    "P2,V,E,textY,famB\n"
                    "P3,V,E2,text3,famC\n"
                    "P4,E,V,swapped,famS\n"
                    "O'K,V,E,quoted,famA\n"},
                   {"INTNAME",
                    "NOM_INT,JDD_P1:logical\n"
                    "N1,true\n"
                    "N0,false\n"
                    "N2,true\n"
                    "N2,false\n"
                    "NN,\n"}};
  BdD_JDD jdd_;
};

// The engine calls and traces of one call whose query ran, in order.
StringArray Ran(const char* entry, const std::string& sql, const StringArray& traces = {}) {
  // TableDestroyed() goes last, after the given traces, because the query object in these lookups
  // outlives the traces they send.
  StringArray lines = {entry, "TableCreated()", "ExecQuery(" + sql + ")"};
  lines.insert(lines.end(), traces.begin(), traces.end());
  lines.push_back("TableDestroyed()");
  return lines;
}

TEST_F(BdD_JDDTest, FaultCodeTextAndFamilyNeedOneDistinctValue) {
  struct Case {
    bool family;  // getFamilleCodeDefaut, else getPhraseCodeDefaut
    const char* code;
    const char* ecu;
    const char* vehicle;
    std::string text;
    std::string conditions;  // after "... FROM JDD WHERE "
  };
  // P3 is asked with ECU V and vehicle E2, the reverse of its row, so "" is expected; P4's row
  // matches exactly as asked. Exchanging the two parameters in the lookup would make both cases
  // fail.
  const Case cases[] = {
      // Two equal rows count once.
      {false, "P1", "E", "V", "text1", "PCODE = 'P1'AND NOM_GPC2_VEH = 'V'AND CODE_UCE = 'E'"},
      {true, "P1", "E", "V", "famA", "PCODE = 'P1'AND NOM_GPC2_VEH = 'V'AND CODE_UCE = 'E'"},
      // Two texts: none is taken; their one family is.
      {false, "P2", "E", "V", "", "PCODE = 'P2'AND NOM_GPC2_VEH = 'V'AND CODE_UCE = 'E'"},
      {true, "P2", "E", "V", "famB", "PCODE = 'P2'AND NOM_GPC2_VEH = 'V'AND CODE_UCE = 'E'"},
      // The second parameter is the ECU, the third the vehicle.
      {false, "P3", "V", "E2", "", "PCODE = 'P3'AND NOM_GPC2_VEH = 'E2'AND CODE_UCE = 'V'"},
      {false, "P4", "V", "E", "swapped", "PCODE = 'P4'AND NOM_GPC2_VEH = 'E'AND CODE_UCE = 'V'"},
      {true, "P9", "E", "V", "", "PCODE = 'P9'AND NOM_GPC2_VEH = 'V'AND CODE_UCE = 'E'"},
      {false, "O'K", "E", "V", "quoted", "PCODE = 'O''K'AND NOM_GPC2_VEH = 'V'AND CODE_UCE = 'E'"},
  };
  ASSERT_EQ(jdd_.open(db_.path()), 1);
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.family ? "getFamilleCodeDefaut " : "getPhraseCodeDefaut ") + c.code +
                 " " + c.ecu + " " + c.vehicle);
    CallLog log;
    const std::string text = c.family ? jdd_.getFamilleCodeDefaut(c.code, c.ecu, c.vehicle)
                                      : jdd_.getPhraseCodeDefaut(c.code, c.ecu, c.vehicle);
    EXPECT_EQ(text, c.text);
    EXPECT_EQ(log.lines(), c.family
                               ? Ran("BdD_JDD::getCodeDefautFamille\n",
                                     "SELECT DISTINCT FAMILLE FROM JDD WHERE " + c.conditions)
                               : Ran("BdD_JDD::getCodeDefautPhrase\n",
                                     "SELECT DISTINCT LIBELLE FROM JDD WHERE " + c.conditions));
    EXPECT_TRUE(NoQueryObjectLeft(jdd_));
  }
}

TEST_F(BdD_JDDTest, FamiliesOfAVehicleEachFollowedByAComma) {
  ASSERT_EQ(jdd_.open(db_.path()), 1);
  {
    CallLog log;
    // V has six rows but three distinct families: famA from P1 and O'K, famB from P2, famC from
    // P3. P4 is filed under vehicle E, so famS stays out.
    EXPECT_EQ(jdd_.getFamilleFromVehicule("V"), "famA,famB,famC,");
    EXPECT_EQ(
        log.lines(),
        Ran("BdD_JDD::getFamilleFromVehicule\n",
            "SELECT DISTINCT FAMILLE FROM JDD WHERE NOM_GPC2_VEH = 'V'",
            {"getFamilleFromVehicule::szVal:'", "famA", "'\n", "getFamilleFromVehicule::szVal:'",
             "famB", "'\n", "getFamilleFromVehicule::szVal:'", "famC", "'\n",
             "getFamilleFromVehicule::famileVehicule:'", "famA,famB,famC,", "'\n"}));
  }
  {
    CallLog log;
    // The quote in the key is doubled, so W' becomes 'W''' in the SQL. No row matches, yet the
    // list trace is still sent, with empty text.
    EXPECT_EQ(jdd_.getFamilleFromVehicule("W'"), "");
    EXPECT_EQ(log.lines(), Ran("BdD_JDD::getFamilleFromVehicule\n",
                               "SELECT DISTINCT FAMILLE FROM JDD WHERE NOM_GPC2_VEH = 'W'''",
                               {"getFamilleFromVehicule::famileVehicule:'", "", "'\n"}));
  }
  EXPECT_TRUE(NoQueryObjectLeft(jdd_));
}

TEST_F(BdD_JDDTest, PhaseIsTheFlagOfTheFirstRow) {
  struct Case {
    const char* name;
    int phase;
  };
  // NN has a row without a value and N9 has no row at all; both give 0, so the result alone can't
  // tell them from the false flag of N0.
  const Case cases[] = {{"N1", 1}, {"N0", 0}, {"N2", 1}, {"NN", 0}, {"N9", 0}};
  ASSERT_EQ(jdd_.open(db_.path()), 1);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CallLog log;
    EXPECT_EQ(jdd_.getJDDPhase(c.name), c.phase);
    EXPECT_EQ(log.lines(),
              Ran("BdD_JDD::getJDDPhase\n",
                  std::string("SELECT JDD_P1 FROM INTNAME WHERE NOM_INT = '") + c.name + "'"));
  }
  EXPECT_TRUE(NoQueryObjectLeft(jdd_));
}

// Closed, without a query object, or on a database without the tables:
// "" or 0 after the entry trace.
TEST_F(BdD_JDDTest, FailuresGiveEmptyTextOrZeroAfterTheEntryTrace) {
  struct Case {
    const char* what;
    bool open;
    int failedTables;
    bool ran;
  };
  const Case cases[] = {{"never opened", false, 0, false},
                        {"no query object", true, 1, false},
                        {"no tables", true, 0, true}};
  TestDatabase empty;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    BdD_JDD jdd;
    if (c.open) {
      ASSERT_EQ(jdd.open(empty.path()), 1);
    }
    // Both parameters are auto so that one helper serves the int and the string lookups. An ASSERT
    // that fails inside it leaves only this lambda, so the remaining checks still run.
    const auto check = [&](const char* entry, auto call, auto failed) {
      AllocationFailure fail(0, c.failedTables);
      CallLog log;
      EXPECT_EQ(call(), failed);
      if (c.ran) {
        // The query that did not run, and no trace after it.
        ASSERT_EQ(log.lines().size(), 4u);
        EXPECT_EQ(log.lines()[0], entry);
        EXPECT_EQ(log.lines()[1], "TableCreated()");
        EXPECT_EQ(log.lines()[3], "TableDestroyed()");
      } else {
        EXPECT_EQ(log.lines(), StringArray{entry});
      }
      EXPECT_TRUE(NoQueryObjectLeft(jdd));
    };
    check(
        "BdD_JDD::getJDDPhase\n", [&] { return jdd.getJDDPhase("N1"); }, 0);
    check(
        "BdD_JDD::getCodeDefautPhrase\n", [&] { return jdd.getPhraseCodeDefaut("P1", "E", "V"); },
        std::string());
    check(
        "BdD_JDD::getCodeDefautFamille\n", [&] { return jdd.getFamilleCodeDefaut("P1", "E", "V"); },
        std::string());
    check(
        "BdD_JDD::getFamilleFromVehicule\n", [&] { return jdd.getFamilleFromVehicule("V"); },
        std::string());
  }
}

}  // namespace
