/*
 * Checks the connection's life cycle and its single-row lookups against what the engine reports
 * doing. Captured events and the call log let the tests compare whole sequences of creations,
 * queries and destructions, not just results, and the counts of live objects show that nothing is
 * left behind. The life-cycle tests open paths that need not exist, since open() does not check
 * the directory. The lookup tests share a small table through a fixture and reach the protected
 * helpers through Probe.
 */
#include "Requete_BdD.h"

#include <optional>

#include "TestHarness.h"

namespace {

// Opens the protected single-row helpers to the tests.
class Probe : public Requete_BdD {
 public:
  using Requete_BdD::lookupSingleRow;
  using Requete_BdD::lookupSingleRowTraced;
};

// The events of one successful open, in order. The tests compare complete lists, so swapping the
// two path calls in open(), or adding another engine call there, makes them fail.
std::vector<KelCall> OpenEvents(const std::string& path) {
  return {{KelEvent::DatabaseCreated, ""},
          {KelEvent::SetChemin, path},
          {KelEvent::SetCheminPrive, path}};
}

TEST(Requete_BdDTest, StartsClosedWithEmptyPath) {
  Requete_BdD connection;
  EXPECT_EQ(connection.isOpen(), 0);
  EXPECT_EQ(connection.m_sChemin, "");
  EXPECT_EQ(connection.m_pBase, nullptr);
  EXPECT_EQ(connection.m_pctTable, nullptr);
}

TEST(Requete_BdDTest, OpenChoosesThePathAndHandsItToTheHandle) {
  struct Case {
    const char* name;
    std::optional<std::string> setup;  // set-up file content; none: no set-up file
    std::string path;
    std::string expected;
  };
  // Three spaces are not an empty path, so "blank path" reaches the handle as it is and the
  // configured D:\BASES is not used. Only an empty path leads to the set-up entry or the default.
  const Case cases[] = {
      {"configured", "SCHEMNET=YES\nPathBdDMoteur=D:\\BASES\\MOTEUR\n", "", "D:\\BASES\\MOTEUR"},
      {"no entry", "SCHEMNET=YES\n", "", "C:\\PELKARO"},
      {"no set-up file", std::nullopt, "", "C:\\PELKARO"},
      {"given path", "PathBdDMoteur=D:\\BASES\n", "/data/engine-db", "/data/engine-db"},
      {"blank path", "PathBdDMoteur=D:\\BASES\n", "   ", "   "},
      {"missing directory", std::nullopt, "/no/such/directory", "/no/such/directory"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Optionals declared out here keep whichever one is made alive until the end of the pass,
    // beyond the open() that depends on it.
    std::optional<SetupFile> setup;
    std::optional<ScopedEnvironment> noSetup;
    if (c.setup) {
      setup.emplace(*c.setup);
    } else {
      // Names a path without a file, so that the default directory is expected whatever set-up the
      // machine running the test has.
      noSetup.emplace("VANTOREL_SETUP", TemporaryPath("vantorel-no-setup"));
    }
    Requete_BdD connection;
    KelEventCapture events;
    EXPECT_EQ(connection.open(c.path), 1);
    EXPECT_EQ(connection.isOpen(), 1);
    EXPECT_EQ(connection.m_sChemin, c.expected);
    EXPECT_EQ(events.events(), OpenEvents(c.expected));
    ASSERT_NE(connection.m_pBase, nullptr);
    EXPECT_STREQ(connection.m_pBase->GetChemin(), c.expected.c_str());
    EXPECT_STREQ(connection.m_pBase->GetCheminPrive(), c.expected.c_str());
  }
}

TEST(Requete_BdDTest, ReopeningDestroysTheOldHandleBeforeMakingTheNewOne) {
  Requete_BdD connection;
  ASSERT_EQ(connection.open("/first"), 1);
  // Planted through the public field, to show that open() also releases a query object when it
  // closes the old connection.
  connection.m_pctTable = new CTable_48F(*connection.m_pBase, "");  // left behind
  KelEventCapture events;
  EXPECT_EQ(connection.open("/second"), 1);
  // Both destructions must come before the first event of the new open: the query object, then the
  // handle it was built on.
  std::vector<KelCall> expected = {{KelEvent::TableDestroyed, ""},
                                   {KelEvent::DatabaseDestroyed, ""}};
  for (const KelCall& call : OpenEvents("/second")) expected.push_back(call);
  EXPECT_EQ(events.events(), expected);
  EXPECT_EQ(KelBD48F_LiveDatabases(), 1);
  EXPECT_EQ(connection.m_sChemin, "/second");
}

TEST(Requete_BdDTest, CloseDestroysQueryObjectThenHandleAndIsIdempotent) {
  Requete_BdD connection;
  ASSERT_EQ(connection.open("/db"), 1);
  connection.m_pctTable = new CTable_48F(*connection.m_pBase, "");
  KelEventCapture events;
  EXPECT_EQ(connection.close(), 1);
  EXPECT_EQ(events.events(), (std::vector<KelCall>{{KelEvent::TableDestroyed, ""},
                                                   {KelEvent::DatabaseDestroyed, ""}}));
  // Empties the capture so that the second close() is judged alone: it must cause no event, yet
  // still return 1.
  events.clear();
  EXPECT_EQ(connection.close(), 1);
  EXPECT_EQ(events.events(), std::vector<KelCall>{});
  EXPECT_EQ(connection.isOpen(), 0);
  EXPECT_EQ(connection.m_sChemin, "/db");
  EXPECT_EQ(KelBD48F_LiveDatabases(), 0);
}

TEST(Requete_BdDTest, DestructionCloses) {
  KelEventCapture events;
  {
    Requete_BdD connection;
    ASSERT_EQ(connection.open("/db"), 1);
    connection.m_pctTable = new CTable_48F(*connection.m_pBase, "");
    // Drops the creation events, so that what the capture holds after the brace comes from the
    // destructor alone.
    events.clear();
  }
  EXPECT_EQ(events.events(), (std::vector<KelCall>{{KelEvent::TableDestroyed, ""},
                                                   {KelEvent::DatabaseDestroyed, ""}}));
  EXPECT_EQ(KelBD48F_LiveDatabases(), 0);
  EXPECT_EQ(KelBD48F_LiveTables(), 0);
}

TEST(Requete_BdDTest, NoMemoryForTheHandleLeavesTheInstanceClosed) {
  Requete_BdD connection;
  ASSERT_EQ(connection.open("/first"), 1);
  // Makes one handle allocation fail and no query object's. By then open() has closed "/first" and
  // stored "/second", hence the single destruction event and the new path on a closed instance.
  AllocationFailure fail(1, 0);
  KelEventCapture events;
  EXPECT_EQ(connection.open("/second"), 0);
  EXPECT_EQ(connection.isOpen(), 0);
  EXPECT_EQ(connection.m_pBase, nullptr);
  EXPECT_EQ(connection.m_sChemin, "/second");
  EXPECT_EQ(events.events(), (std::vector<KelCall>{{KelEvent::DatabaseDestroyed, ""}}));
  EXPECT_EQ(KelBD48F_LiveDatabases(), 0);
  // The failure was used up: the next open works.
  EXPECT_EQ(connection.open("/third"), 1);
}

// Gives each test its own table, in which 'one' matches one row, 'two' matches two and 'none'
// matches none, to try both sides of the rule that exactly one row counts as found.
class SingleRowTest : public ::testing::Test {
 protected:
  static constexpr const char* kEntry = "Probe::lookup\n";
  TestDatabase db_{{"T",
                    "K,V\n"
                    "one,1\n"
                    "two,2a\n"
                    "two,2b\n"}};
  Probe probe_;
};

const char kSqlOne[] = "SELECT V FROM T WHERE K = 'one'";
const char kSqlTwo[] = "SELECT V FROM T WHERE K = 'two'";
const char kSqlNone[] = "SELECT V FROM T WHERE K = 'none'";
// The table T is the only one in the database, so this query fails to run, as opposed to running
// without rows.
const char kSqlBroken[] = "SELECT V FROM NO_SUCH_TABLE";

TEST_F(SingleRowTest, TracedAndUntracedFollowTheSameSteps) {
  struct Case {
    const char* name;
    const char* sql;
    int result;
    std::string value;
    StringArray log;  // with the short trace pattern; without it, only the engine lines
  };
  // The place of "TableDestroyed()" matters: on success the scope's end destroys the query object
  // after the result traces, while on failure singleRow destroys it before "Requete KO\n".
  const Case cases[] = {
      {"one row",
       kSqlOne,
       1,
       "1",
       {kEntry, "TableCreated()", std::string("ExecQuery(") + kSqlOne + ")", "resultat :", "1",
        "\n", "TableDestroyed()"}},
      {"two rows",
       kSqlTwo,
       0,
       "",
       {kEntry, "TableCreated()", std::string("ExecQuery(") + kSqlTwo + ")", "TableDestroyed()",
        "Requete KO\n"}},
      {"no row",
       kSqlNone,
       0,
       "",
       {kEntry, "TableCreated()", std::string("ExecQuery(") + kSqlNone + ")", "TableDestroyed()",
        "Requete KO\n"}},
      {"query not run",
       kSqlBroken,
       0,
       "",
       {kEntry, "TableCreated()", std::string("ExecQuery(") + kSqlBroken + ")", "TableDestroyed()",
        "Requete KO\n"}},
  };
  ASSERT_EQ(probe_.open(db_.path()), 1);
  for (const Case& c : cases) {
    for (bool traced : {true, false}) {
      SCOPED_TRACE(std::string(c.name) + (traced ? ", traced" : ", untraced"));
      CallLog log;
      // A starting text other than "" shows that a failed query empties the value instead of
      // leaving it alone.
      std::string value = "before";
      const int result = traced ? probe_.lookupSingleRowTraced(kEntry, c.sql, "V", value)
                                : probe_.lookupSingleRow(c.sql, "V", value);
      EXPECT_EQ(result, c.result);
      EXPECT_EQ(value, c.value);
      // For "one row" the seven logged lines shrink to three: the creation, the query and the
      // destruction.
      StringArray expected;  // untraced: only the engine's lines, which end with ')'
      for (const std::string& line : c.log) {
        if (traced || line.back() == ')') expected.push_back(line);
      }
      EXPECT_EQ(log.lines(), expected);
      EXPECT_TRUE(NoQueryObjectLeft(probe_));
    }
  }
}

TEST_F(SingleRowTest, EarlyFailuresKeepTheValue) {
  struct Case {
    const char* name;
    bool open;
    // How many query object allocations are to fail; 0 leaves them all working.
    int failTables;
    StringArray traces;
  };
  const Case cases[] = {
      {"closed", false, 0, {kEntry, "erreur1\n"}},
      {"no query object", true, 1, {kEntry, "erreur2\n"}},
  };
  for (const Case& c : cases) {
    for (bool traced : {true, false}) {
      SCOPED_TRACE(std::string(c.name) + (traced ? ", traced" : ", untraced"));
      // Each pass has its own Probe, so that whether it is open depends on the case alone.
      Probe probe;
      if (c.open) {
        ASSERT_EQ(probe.open(db_.path()), 1);
      }
      AllocationFailure fail(0, c.failTables);
      TraceCapture traces;
      KelEventCapture events;
      std::string value = "before";
      const int result = traced ? probe.lookupSingleRowTraced(kEntry, kSqlOne, "V", value)
                                : probe.lookupSingleRow(kSqlOne, "V", value);
      EXPECT_EQ(result, 0);
      EXPECT_EQ(value, "before");
      // No engine event in either case: a closed instance stops before make(), and a failed
      // allocation constructs no query object, so there is none to destroy.
      EXPECT_EQ(events.events(), std::vector<KelCall>{});
      EXPECT_EQ(traces.messages(), traced ? c.traces : StringArray{});
      EXPECT_TRUE(NoQueryObjectLeft(probe));
    }
  }
}

TEST_F(SingleRowTest, LeftoverQueryObjectIsDestroyedFirst) {
  ASSERT_EQ(probe_.open(db_.path()), 1);
  // make() destroys the leftover before it allocates, so that destruction is expected even when no
  // new object can be made: one event in that case, four otherwise.
  for (int failTables : {0, 1}) {
    SCOPED_TRACE(failTables ? "no new query object" : "new query object");
    probe_.m_pctTable = new CTable_48F(*probe_.m_pBase, "");
    AllocationFailure fail(0, failTables);
    KelEventCapture events;
    std::string value = "before";
    EXPECT_EQ(probe_.lookupSingleRow(kSqlOne, "V", value), failTables ? 0 : 1);
    std::vector<KelCall> expected = {{KelEvent::TableDestroyed, ""}};
    if (!failTables) {
      expected.push_back({KelEvent::TableCreated, ""});
      expected.push_back({KelEvent::ExecQuery, kSqlOne});
      expected.push_back({KelEvent::TableDestroyed, ""});
    }
    EXPECT_EQ(events.events(), expected);
    EXPECT_TRUE(NoQueryObjectLeft(probe_));
  }
}

}  // namespace
