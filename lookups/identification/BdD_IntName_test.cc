/*
 * Checks the two INTNAME lookups through their results, their traces and the exact SQL they send.
 * One table of type and DAM cases drives both, so each case shows what the two methods answer for
 * the same input. Expected logs are put together from the small text helpers and compared whole,
 * which fixes the order of traces and engine calls as well as their content. The later tests
 * rewrite the set-up file between calls and provoke failures before and during the query.
 */
#include "BdD_IntName.h"

#include <climits>

#include "TestHarness.h"

namespace {

// The prefix is a message of its own at entry, but is joined to the outcome text in the closing
// trace.
constexpr char kNom[] = "BdD_IntName::getNomInterneViaDAM: ";
constexpr char kSchema[] = "BdD_IntName::isSchematiqueAvailable: ";

// The extremes of this target's long (32 bits on Windows), written out.
#if LONG_MAX == 2147483647L
constexpr char kLongMin[] = "-2147483648";
constexpr char kLongMax[] = "2147483647";
#else
constexpr char kLongMin[] = "-9223372036854775808";
constexpr char kLongMax[] = "9223372036854775807";
#endif

// The DAM text stands unquoted because the bounds are number columns, and type must arrive with
// its quotes already doubled. For X and 100 the range test reads DAM_MIN <= 100 AND (DAM_MAX >=
// 100 OR DAM_MAX = -1).
std::string NomSql(const std::string& type, const std::string& dam) {
  return "SELECT NOM_INT FROM INTNAME WHERE TYPE_COM = '" + type + "' AND DAM_MIN <= " + dam +
         " AND (DAM_MAX >= " + dam + " OR DAM_MAX = -1)";
}
// The range test is the one of NomSql; the added SCHEMAS condition makes a row whose flag is false
// count as no row.
std::string SchemaSql(const std::string& type, const std::string& dam) {
  return "SELECT SCHEMAS FROM INTNAME WHERE TYPE_COM = '" + type + "' AND DAM_MIN <= " + dam +
         " AND (DAM_MAX >= " + dam + " OR DAM_MAX = -1) AND SCHEMAS = 'true'";
}

// The entry is five separate messages rather than one line, and the lists are compared element by
// element, so the split matters as much as the text.
StringArray EntryTraces(const char* name, const std::string& type, const std::string& dam) {
  return {name, type, ", ", dam, "\n"};
}

// Both lookups read the same rows, and a fresh instance is left for each test to open itself, so
// that a test can also work with an unopened one.
class BdD_IntNameTest : public ::testing::Test {
 protected:
  // X has two adjoining ranges, 100 to 200 and 201 upwards, with opposite flags. Z has two
  // identical ranges to show which row wins. The lower bound of W, about -1e20, lies below the
  // smallest 64-bit long (about -9.2e18), so LONG_MIN still falls inside its range.
  TestDatabase db_{{"INTNAME",
                    "TYPE_COM,DAM_MIN:number,DAM_MAX:number,NOM_INT,SCHEMAS:logical\n"
                    "X,100,200,N100,true\n"
                    "X,201,-1,N201,false\n"
                    "Y,-10,-5,NNEG,true\n"
                    "Z,0,-1,Z1,true\n"
                    "Z,0,-1,Z2,true\n"
                    "O'K,0,-1,QUOTE,true\n"
                    "W,-99999999999999999999,-1,WIDE,true\n"}};
  // With any value but YES the schematic check has to ask the table, which the shared cases rely
  // on.
  SetupFile setup_{"SCHEMNET=NO\n"};
  BdD_IntName intName_;
};

struct DamCase {
  std::string type;
  // Differs from type only where the code holds a single quote: O'K is sent as O''K.
  std::string sqlType;  // as the SQL text holds it
  long dam;
  std::string damText;
  std::string name;  // getNomInterneViaDAM's answer, the type code when no row applies
  int schematics;    // isSchematiqueAvailable's answer
};

// X at 201 shows how the lookups part: 200 >= 201 fails for the first row, the second applies
// through its -1, so the name is N201, yet its SCHEMAS is false and the schematic answer is 0.
const DamCase kDamCases[] = {
    // Both bounds inclusive.
    {"X", "X", 100, "100", "N100", 1},
    {"X", "X", 200, "200", "N100", 1},
    {"X", "X", 99, "99", "X", 0},
    {"X", "X", 201, "201", "N201", 0},
    // DAM_MAX -1 leaves the range open upwards.
    {"X", "X", 5000000, "5000000", "N201", 0},
    {"Y", "Y", -5, "-5", "NNEG", 1},
    {"Y", "Y", -10, "-10", "NNEG", 1},
    {"Y", "Y", -4, "-4", "Y", 0},
    {"Y", "Y", -11, "-11", "Y", 0},
    // Two rows apply: the first in file order.
    {"Z", "Z", 7, "7", "Z1", 1},
    {"O'K", "O''K", 0, "0", "QUOTE", 1},
    {"x", "x", 150, "150", "x", 0},
    {"", "", 150, "150", "", 0},
    {"W", "W", LONG_MIN, kLongMin, "WIDE", 1},
    {"W", "W", LONG_MAX, kLongMax, "WIDE", 1},
    {"X", "X", LONG_MAX, kLongMax, "N201", 0},
    {"X", "X", LONG_MIN, kLongMin, "X", 0},
};

TEST_F(BdD_IntNameTest, NomInterneViaDamFallsBackToTheTypeCode) {
  ASSERT_EQ(intName_.open(db_.path()), 1);
  for (const DamCase& c : kDamCases) {
    SCOPED_TRACE(c.type + " " + c.damText);
    CallLog log;
    // The marker must be gone after each call here, since a query that finds no row still writes
    // the type code and returns 1.
    std::string name = "before";
    EXPECT_EQ(intName_.getNomInterneViaDAM(c.type, c.dam, name), 1);
    EXPECT_EQ(name, c.name);
    // This works because no row of the test table has a NOM_INT equal to its TYPE_COM. A new row
    // that broke this would make a found name look like the fallback.
    const bool found = c.name != c.type;
    StringArray expected = EntryTraces(kNom, c.type, c.damText);
    // The outcome is traced while the query object still exists, so it comes before
    // TableDestroyed().
    expected.insert(
        expected.end(),
        {"TableCreated()", "ExecQuery(" + NomSql(c.sqlType, c.damText) + ")",
         std::string(kNom) + (found ? "process OK\n" : "process KO\n"), "TableDestroyed()"});
    EXPECT_EQ(log.lines(), expected);
    EXPECT_TRUE(NoQueryObjectLeft(intName_));
  }
}

TEST_F(BdD_IntNameTest, SchematiqueAvailableWhenARowWithSchemasApplies) {
  ASSERT_EQ(intName_.open(db_.path()), 1);
  for (const DamCase& c : kDamCases) {
    SCOPED_TRACE(c.type + " " + c.damText);
    CallLog log;
    // Z matches two rows and still answers 1, so a count above one is accepted.
    EXPECT_EQ(intName_.isSchematiqueAvailable(c.type, c.dam), c.schematics);
    StringArray expected = EntryTraces(kSchema, c.type, c.damText);
    // No matching row and a query that did not run share one failure text, unlike the name lookup,
    // which has a separate text for each.
    expected.insert(expected.end(),
                    {"TableCreated()", "ExecQuery(" + SchemaSql(c.sqlType, c.damText) + ")",
                     std::string(kSchema) + (c.schematics == 1 ? "OK\n"
                                                               : "Erreur requete KO ou bad "
                                                                 "record count\n"),
                     "TableDestroyed()"});
    EXPECT_EQ(log.lines(), expected);
    EXPECT_TRUE(NoQueryObjectLeft(intName_));
  }
}

// "SCHEMNET=" is read at every call; only the exact value YES answers
// without the table.
TEST_F(BdD_IntNameTest, SchemnetYesAnswersWithoutTheTable) {
  struct Case {
    std::string setup;
    bool yes;
  };
  // The cases fix how the line is read: the key must begin the line, the first such line decides
  // (NO then YES gives no), a carriage return or a missing line end does not matter, but a space
  // on either side of the value does.
  const Case cases[] = {
      {"SCHEMNET=YES\n", true},
      {"SCHEMNET=NO\n", false},
      {"SCHEMNET=yes\n", false},
      {"SCHEMNET=YES\r\n", true},
      {"SCHEMNET=YES \n", false},
      {"SCHEMNET= YES\n", false},
      {"SCHEMNET=YESS\n", false},
      {"SCHEMNET=YES", true},
      {"", false},
      {"XSCHEMNET=YES\n", false},
      {"SCHEMNET=NO\nSCHEMNET=YES\n", false},
      {"PathBdDMoteur=x\nSCHEMNET=YES\n", true},
  };
  ASSERT_EQ(intName_.open(db_.path()), 1);
  // On one instance, so that a value kept from an earlier call would show.
  for (const Case& c : cases) {
    SCOPED_TRACE("set-up \"" + c.setup + "\"");
    setup_.write(c.setup);
    TraceCapture traces;
    KelEventCapture events;
    // X at 300: a row applies whose SCHEMAS is false.
    EXPECT_EQ(intName_.isSchematiqueAvailable("X", 300), c.yes ? 1 : 0);
    // With YES the engine must receive no query at all; otherwise the row of X from 201 upwards is
    // filtered out by its false flag and the answer is 0.
    EXPECT_EQ(events.queries(), c.yes ? StringArray{} : StringArray{SchemaSql("X", "300")});
    if (c.yes) {
      // The YES path sends the entry messages and no outcome trace.
      EXPECT_EQ(traces.messages(), EntryTraces(kSchema, "X", "300"));
    }
  }
  // Even on a closed instance.
  setup_.write("SCHEMNET=YES\n");
  // The set-up value is checked before the open state, otherwise this call would answer 0 and
  // trace the isOpen error.
  BdD_IntName closed;
  TraceCapture traces;
  EXPECT_EQ(closed.isSchematiqueAvailable("X", 300), 1);
  EXPECT_EQ(traces.messages(), EntryTraces(kSchema, "X", "300"));
}

TEST_F(BdD_IntNameTest, EarlyFailuresAndQueryNotRun) {
  // This database has no INTNAME table, so opening succeeds and the query is what fails.
  TestDatabase empty;
  struct Case {
    const char* name;
    const TestDatabase* db;  // null: never opened
    int failTables;
    int nomResult;
    // Failures before the query leave the caller's text alone. A query that does not run puts the
    // type code there but returns 0, which tells it from the no-row case, where the result is 1.
    std::string nom;       // the name after getNomInterneViaDAM
    std::string nomTrace;  // its last trace
    std::string schemaTrace;
  };
  const Case cases[] = {
      {"closed", nullptr, 0, 0, "before", std::string(kNom) + "Erreur isOpen=FALSE\n",
       std::string(kSchema) + "Erreur isOpen=FALSE\n"},
      {"no query object", &db_, 1, 0, "before", std::string(kNom) + "Erreur allocation table\n",
       std::string(kSchema) + "Erreur allocation table\n"},
      {"query not run", &empty, 0, 0, "X", std::string(kNom) + "Erreur requete KO\n",
       std::string(kSchema) + "Erreur requete KO ou bad record count\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BdD_IntName intName;
    if (c.db != nullptr) {
      ASSERT_EQ(intName.open(c.db->path()), 1);
    }
    {
      // Armed after open(), so that only the query object's allocation fails. Each lookup has its
      // own block because one failing allocation is used up by one call.
      AllocationFailure fail(0, c.failTables);
      TraceCapture traces;
      std::string name = "before";
      EXPECT_EQ(intName.getNomInterneViaDAM("X", -5, name), c.nomResult);
      EXPECT_EQ(name, c.nom);
      StringArray expected = EntryTraces(kNom, "X", "-5");
      expected.push_back(c.nomTrace);
      EXPECT_EQ(traces.messages(), expected);
      EXPECT_TRUE(NoQueryObjectLeft(intName));
    }
    {
      AllocationFailure fail(0, c.failTables);
      TraceCapture traces;
      // All three failures give 0 here, so only the last trace tells them apart.
      EXPECT_EQ(intName.isSchematiqueAvailable("X", -5), 0);
      StringArray expected = EntryTraces(kSchema, "X", "-5");
      expected.push_back(c.schemaTrace);
      EXPECT_EQ(traces.messages(), expected);
      EXPECT_TRUE(NoQueryObjectLeft(intName));
    }
  }
}

}  // namespace
