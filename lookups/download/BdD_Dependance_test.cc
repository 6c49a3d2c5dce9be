/*
 * Checks both lookups of BdD_Dependance against a small depend table: return values, outputs,
 * exact SQL texts and the exact sequence of traces. The fixture opens the instance on that table
 * before each test, and three builders spell out the expected SQL apart from the class. Captures
 * created just before a call record what it runs and traces. The tests go from a found group
 * through its edge cases and the pair lookup to queries that do not run, a closed instance and a
 * query object that cannot be made.
 */
#include "BdD_Dependance.h"

#include "TestHarness.h"

namespace {

// The texts are compared character by character, so the missing blank after "IEA =" is part of the
// expectation. Values go in as they are: for the system Q'1 the caller passes "Q''1".
std::string FirstQuery(const std::string& vehicle, const std::string& system) {
  return "SELECT VEHICULE, IEA, IDGRPIEA FROM depend WHERE VEHICULE = '" + vehicle +
         "' AND IEA ='" + system + "'";
}
// The group is passed as already formatted text, "2.00" for group 2.
std::string SecondQuery(const std::string& vehicle, const std::string& group) {
  return "SELECT VEHICULE, IEA, IDGRPIEA FROM depend WHERE VEHICULE = '" + vehicle +
         "' AND IDGRPIEA = '" + group + "'";
}
std::string PairQuery(const std::string& internalName, const std::string& system) {
  return "SELECT NOMINTERNE, IEA FROM depend\r\n WHERE NOMINTERNE = '" + internalName +
         "' AND IEA = '" + system + "'\r\n";
}

class BdD_DependanceTest : public ::testing::Test {
 protected:
  // ASSERT stops the test when the open fails; on a closed instance the lookups return 0 and the
  // cases expecting 0 would prove nothing.
  void SetUp() override { ASSERT_EQ(dependance_.open(db_.path()), 1); }

  // Group 2 of V1 holds X, Y and Z, while V2 has its own X in group 2 to show that the vehicle
  // restricts the list. W is there twice for one vehicle, and T once for each of three vehicles.
  TestDatabase db_{{"depend",
                    "VEHICULE,IEA,IDGRPIEA:number,NOMINTERNE\n"
                    "V1,X,2,NX\n"
                    "V1,Y,2,NY\n"
                    "V2,X,2,NX\n"
                    "V1,Z,2,NZ\n"
                    "V1,W,3,NW\n"
                    "V1,W,3,NW2\n"
                    "V1,HALF,2.5,NH\n"
                    "V1,BIG,12345678,NB\n"
                    "V1,ODD,16777217,NO\n"
                    "V1,Q'1,5,N'Q\n"
                    "V2,T,1,NT\n"
                    "V3,T,1,NT\n"
                    "V4,T,1,NT\n"}};
  // Declared after db_, so it is destroyed before the database it was opened on.
  BdD_Dependance dependance_;
};

TEST_F(BdD_DependanceTest, GetDependanciesListsTheSystemsOfTheGroup) {
  TraceCapture traces;
  KelEventCapture events;
  // 99 and "old" are values that the table cannot produce, so an output left untouched shows up.
  int count = 99;
  std::string systems = "old";
  EXPECT_EQ(dependance_.getDependancies("V1", "Y", count, systems), 1);
  // Four rows hold group 2, but one belongs to V2, which leaves 3.
  EXPECT_EQ(count, 3);
  EXPECT_EQ(systems, "X|Y|Z|");
  const std::string first = FirstQuery("V1", "Y");
  const std::string second = SecondQuery("V1", "2.00");
  EXPECT_EQ(events.queries(), (StringArray{first, second}));
  EXPECT_EQ(traces.messages(),
            (StringArray{"BdD_Dependance::getDependancies: ", "V1", ", ", "Y", "\n", first,
                         "Requete OK\n", "IdGrpIEA: ", "2.00", "\n", "Requete 2: ", second, "\n",
                         "Requete OK\n", "Reponse: ", "X|Y|Z|", "\n"}));
  EXPECT_TRUE(NoQueryObjectLeft(dependance_));
}

TEST_F(BdD_DependanceTest, GetDependanciesCases) {
  struct Case {
    std::string vehicle;
    std::string system;
    int result;
    int count;
    std::string systems;
    // Lists the second SQL text only where the first query gave exactly one row.
    StringArray queries;
  };
  const Case cases[] = {
      {"V1", "HALF", 1, 1, "HALF|", {FirstQuery("V1", "HALF"), SecondQuery("V1", "2.50")}},
      // A group too long for ten characters is written in full and still found.
      {"V1", "BIG", 1, 1, "BIG|", {FirstQuery("V1", "BIG"), SecondQuery("V1", "12345678.00")}},
      // 16777217 read as a float is 16777216, which no row holds: no system
      // at all, counted 0 rather than the -1 of a result without rows.
      {"V1", "ODD", 1, 0, "", {FirstQuery("V1", "ODD"), SecondQuery("V1", "16777216.00")}},
      {"V1", "Q'1", 1, 1, "Q'1|", {FirstQuery("V1", "Q''1"), SecondQuery("V1", "5.00")}},
      // Listed twice for the vehicle, or not at all: the second query never runs.
      {"V1", "W", 0, 0, "", {FirstQuery("V1", "W")}},
      {"V1", "NONE", 0, 0, "", {FirstQuery("V1", "NONE")}},
      {"V9", "X", 0, 0, "", {FirstQuery("V9", "X")}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.system);
    TraceCapture traces;
    KelEventCapture events;
    int count = 99;
    std::string systems = "old";
    EXPECT_EQ(dependance_.getDependancies(c.vehicle, c.system, count, systems), c.result);
    EXPECT_EQ(count, c.count);
    EXPECT_EQ(systems, c.systems);
    EXPECT_EQ(events.queries(), c.queries);
    // The failing cases of this table all ran their first query and stopped on its row count,
    // before "IdGrpIEA: " is traced. A last message of "Requete OK\n" tells this from a query that
    // did not run.
    if (c.result == 0) {
      EXPECT_EQ(traces.messages().back(), "Requete OK\n");
    }
    EXPECT_TRUE(NoQueryObjectLeft(dependance_));
  }
}

TEST_F(BdD_DependanceTest, IsSystemUsingGdCTellsWhetherThePairIsListed) {
  struct Case {
    std::string internalName;
    std::string system;
    int result;
    std::string sql;
  };
  // The vehicle is not part of this query, so NX with X matches a row of V1 and one of V2 and
  // still gives 1.
  const Case cases[] = {
      {"NX", "X", 1, PairQuery("NX", "X")},
      {"NT", "T", 1, PairQuery("NT", "T")},  // listed three times
      {"NX", "Y", 0, PairQuery("NX", "Y")},  // both listed, not together
      {"N'Q", "Q'1", 1, PairQuery("N''Q", "Q''1")},
      {"", "", 0, PairQuery("", "")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sql);
    TraceCapture traces;
    KelEventCapture events;
    EXPECT_EQ(dependance_.isSystemUsingGdC(c.internalName, c.system), c.result);
    EXPECT_EQ(events.queries(), StringArray{c.sql});
    // The trace is the same for both results: a query that finds no row has still run, so "Requete
    // OK\n" follows it.
    EXPECT_EQ(traces.messages(), (StringArray{"BdD_Dependance::isSystemUsingGdC: ", c.internalName,
                                              ", ", c.system, "\n", c.sql, "Requete OK\n"}));
    EXPECT_TRUE(NoQueryObjectLeft(dependance_));
  }
}

TEST_F(BdD_DependanceTest, AQueryThatDoesNotRunFails) {
  TestDatabase empty;
  // The open succeeds although the depend table is missing, so the failure appears only when a
  // query is run.
  ASSERT_EQ(dependance_.open(empty.path()), 1);
  {
    TraceCapture traces;
    int count = 99;
    std::string systems = "old";
    EXPECT_EQ(dependance_.getDependancies("V1", "X", count, systems), 0);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(systems, "");
    EXPECT_EQ(traces.messages(), (StringArray{"BdD_Dependance::getDependancies: ", "V1", ", ", "X",
                                              "\n", FirstQuery("V1", "X")}));
    EXPECT_TRUE(NoQueryObjectLeft(dependance_));
  }
  // The capture of the block above has ended, so this one holds the traces of the second lookup
  // alone.
  TraceCapture traces;
  EXPECT_EQ(dependance_.isSystemUsingGdC("NX", "X"), 0);
  EXPECT_EQ(traces.messages(), (StringArray{"BdD_Dependance::isSystemUsingGdC: ", "NX", ", ", "X",
                                            "\n", PairQuery("NX", "X")}));
  EXPECT_TRUE(NoQueryObjectLeft(dependance_));
}

TEST_F(BdD_DependanceTest, ClosedOrWithoutQueryObjectLeavesTheOutputs) {
  const StringArray getEntry{"BdD_Dependance::getDependancies: ", "V1", ", ", "X", "\n"};
  const StringArray isEntry{"BdD_Dependance::isSystemUsingGdC: ", "NX", ", ", "X", "\n"};
  // The closed pass must come last, because nothing opens the instance again after close().
  for (bool closed : {false, true}) {
    SCOPED_TRACE(closed ? "closed" : "no query object");
    // One failure is set up for the query object of the first call; the closed pass needs none, as
    // the lookup gives up earlier.
    AllocationFailure failure(0, closed ? 0 : 1);
    if (closed) dependance_.close();
    TraceCapture traces;
    KelEventCapture events;
    int count = 99;
    std::string systems = "old";
    EXPECT_EQ(dependance_.getDependancies("V1", "X", count, systems), 0);
    EXPECT_EQ(count, 99);
    EXPECT_EQ(systems, "old");
    EXPECT_EQ(traces.messages(), getEntry);
    traces.clear();
    // The call above used up the single failure, so it is set again; otherwise this lookup would
    // get its query object and run.
    if (!closed) KelBD48F_FailNextAllocations(0, 1);
    EXPECT_EQ(dependance_.isSystemUsingGdC("NX", "X"), 0);
    EXPECT_EQ(traces.messages(), isEntry);
    EXPECT_TRUE(events.queries().empty());
    EXPECT_TRUE(NoQueryObjectLeft(dependance_));
  }
}

}  // namespace
