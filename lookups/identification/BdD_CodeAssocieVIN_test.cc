/*
 * Runs the project and outline lookup on small test tables and compares the codes, the return
 * value and the ordered log of traces and engine calls. Small helpers rebuild the expected SQL and
 * trace lines, so a changed blank, quote or order fails a test. Three outcomes are kept apart: 1
 * even when no single row fits, 0 with emptied codes when a query does not run, and 0 with
 * untouched codes when no query can start.
 */
#include "BdD_CodeAssocieVIN.h"

#include "TestHarness.h"

namespace {

constexpr char kEntry[] = "BdD_CodeAssocieVIN::getCodeSilhouette_Projet\n";

std::string ByVin(const std::string& vin) {
  return "SELECT PROJECT, OUTLINE FROM CODEPRJT WHERE VIN_VEH = '" + vin + "'";
}
std::string ByVinAndName(const std::string& vin, const std::string& name) {
  // No blank stands between the closing quote and AND: the text reads VIN_VEH = 'VF2'AND INTNAME =
  // 'X61', and the log must match it exactly.
  return ByVin(vin) + "AND INTNAME = '" + name + "'";
}

StringArray ResultTraces(const std::string& project, const std::string& outline) {
  return {"p_sCodeProjet=", project, "\n", "p_sCodeSilhouette=", outline, "\n"};
}

class BdD_CodeAssocieVINTest : public ::testing::Test {
 protected:
  // VF1 has one row, VF2 two rows told apart by INTNAME, VF3 two rows with the same INTNAME. O'V
  // has two rows so that the second query runs and both of its values need their quotes doubled.
  TestDatabase db_{{"CODEPRJT",
                    "VIN_VEH,INTNAME,PROJECT,OUTLINE\n"
                    "VF1,X98,P1,O1\n"
                    "VF2,X95,P2,O2\n"
                    "VF2,X61,P3,O3\n"
                    "VF3,X10,P4,O4\n"
                    "VF3,X10,P5,O5\n"
                    "O'V,X'1,PQ,OQ\n"
                    "O'V,X'2,PR,OR\n"}};
  BdD_CodeAssocieVIN vin_;
};

TEST_F(BdD_CodeAssocieVINTest, NarrowsByTheInternalNameElseAnswersZZAndZZZ) {
  struct Case {
    std::string vin, name;
    std::string sqlVin, sqlName;  // as the SQL texts hold them
    // False only for VF1, whose first query finds exactly one row; no row at all, as for VF9,
    // leads to the second query just as two rows do.
    bool second;                  // whether the second query runs
    std::string project, outline;
  };
  const Case cases[] = {
      // One row for the VIN: the internal name is neither used nor traced.
      {"VF1", "X61", "VF1", "", false, "P1", "O1"},
      {"VF2", "X61", "VF2", "X61", true, "P3", "O3"},
      {"VF2", "X99", "VF2", "X99", true, "ZZ", "ZZZ"},
      {"VF9", "X98", "VF9", "X98", true, "ZZ", "ZZZ"},
      // Two rows for the pair too.
      {"VF3", "X10", "VF3", "X10", true, "ZZ", "ZZZ"},
      {"O'V", "X'2", "O''V", "X''2", true, "PR", "OR"},
      {"", "", "", "", true, "ZZ", "ZZZ"},
  };
  ASSERT_EQ(vin_.open(db_.path()), 1);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.vin + " " + c.name);
    CallLog log;
    std::string project = "before", outline = "before";
    // ZZ and ZZZ come with 1 too: the result tells that the queries ran, not that a row was found.
    EXPECT_EQ(vin_.getCodeSilhouette_Projet(c.vin, c.name, project, outline), 1);
    EXPECT_EQ(project, c.project);
    EXPECT_EQ(outline, c.outline);
    // The first text is traced as it is sent; the second is not traced.
    StringArray expected = {kEntry, "TableCreated()", ByVin(c.sqlVin),
                            "ExecQuery(" + ByVin(c.sqlVin) + ")", "Requete OK\n"};
    if (c.second) {
      // The trace carries the name as passed in, X'2, while the SQL text holds X''2.
      expected.insert(expected.end(),
                      {"IntName = ", c.name, "\n",
                       "ExecQuery(" + ByVinAndName(c.sqlVin, c.sqlName) + ")", "Requete 2 OK\n"});
    }
    const StringArray results = ResultTraces(c.project, c.outline);
    expected.insert(expected.end(), results.begin(), results.end());
    // One query object serves both queries and is destroyed only after the results are traced.
    expected.push_back("TableDestroyed()");
    EXPECT_EQ(log.lines(), expected);
    EXPECT_TRUE(NoQueryObjectLeft(vin_));
  }
}

// Either query not running empties both codes, with no failure trace.
TEST_F(BdD_CodeAssocieVINTest, QueryNotRunEmptiesBothCodesSilently) {
  // Without an INTNAME column the first query runs and the second does not.
  TestDatabase noName{{"CODEPRJT", "VIN_VEH,PROJECT,OUTLINE\nVF2,P2,O2\nVF2,P3,O3\n"}};
  TestDatabase empty;
  struct Case {
    const char* name;
    const TestDatabase& db;
    StringArray log;
  };
  // The second case relies on the two VF2 rows: a single one would be answered by the first query
  // alone.
  const Case cases[] = {
      {"first query",
       empty,
       {kEntry, "TableCreated()", ByVin("VF2"), "ExecQuery(" + ByVin("VF2") + ")",
        "TableDestroyed()"}},
      {"second query",
       noName,
       {kEntry, "TableCreated()", ByVin("VF2"), "ExecQuery(" + ByVin("VF2") + ")", "Requete OK\n",
        "IntName = ", "X61", "\n", "ExecQuery(" + ByVinAndName("VF2", "X61") + ")",
        "TableDestroyed()"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(vin_.open(c.db.path()), 1);
    CallLog log;
    std::string project = "before", outline = "before";
    EXPECT_EQ(vin_.getCodeSilhouette_Projet("VF2", "X61", project, outline), 0);
    EXPECT_EQ(project, "");
    EXPECT_EQ(outline, "");
    EXPECT_EQ(log.lines(), c.log);
    EXPECT_TRUE(NoQueryObjectLeft(vin_));
  }
}

TEST_F(BdD_CodeAssocieVINTest, EarlyFailuresKeepBothCodesAndTraceOnlyTheEntry) {
  for (bool open : {false, true}) {
    SCOPED_TRACE(open ? "no query object" : "closed");
    BdD_CodeAssocieVIN vin;
    if (open) {
      ASSERT_EQ(vin.open(db_.path()), 1);
    }
    AllocationFailure fail(0, 1);
    CallLog log;
    std::string project = "before", outline = "before";
    // VF1 has a row in db_, so the 0 comes from the closed instance or the failed allocation, not
    // from the data.
    EXPECT_EQ(vin.getCodeSilhouette_Projet("VF1", "X98", project, outline), 0);
    EXPECT_EQ(project, "before");
    EXPECT_EQ(outline, "before");
    EXPECT_EQ(log.lines(), StringArray{kEntry});
    EXPECT_TRUE(NoQueryObjectLeft(vin));
  }
}

}  // namespace
