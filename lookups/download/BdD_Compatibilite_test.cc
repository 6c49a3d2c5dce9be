/*
 * Runs checkCompatibility on small COMPAT and depend tables and checks what it returns, what it
 * traces and which queries it sends. The fixture turns a list of Ecu values into the parallel
 * arrays of the call, passes sentinel outputs and packs result, file list and flag into one
 * Outcome. Captures are declared before the call, so that its messages and events fall into them.
 * Expected SQL and trace texts are written out in full, so a change of wording or order in the
 * class shows up here. Helpers look for a run of messages where the whole trace would be too much.
 */
#include "BdD_Compatibilite.h"

#include <algorithm>

#include "TestHarness.h"

namespace {

// Test rows are appended to this line, so their values follow its column order.
// "V1,A,HA,SA7,OTHER,2,7,a_7.bin" is vehicle V1, system A, REFHARD HA, REFSOFT SA7, FSAVE OTHER,
// group 2, level 7 and file a_7.bin.
const std::string kCompatHeader =
    "VEHICULE,SYSTEME,REFHARD,REFSOFT,FSAVE,GROUPE:number,NIVEAU:number,NOMDUFICHI\n";

// One system as the caller describes it.
struct Ecu {
  std::string name;
  std::string refHard;
  // Left out of the identification clause when it is "" or "$RS$ABSENT"; rows with different
  // REFSOFT values are then found together.
  std::string refSoft;
  // Compared twice in different forms: whole in the identification clause (FA01.BIN), and less its
  // last 4 characters in the choice of a file (FA01).
  std::string fsav;
};

// Gathers all that one call hands back, so that a single expectation also catches an output that
// was left untouched or set when it should not be.
struct Outcome {
  int result;
  std::string files;
  int downloadable;
};
// EXPECT_EQ needs this operator to compare two outcomes.
bool operator==(const Outcome& a, const Outcome& b) {
  return a.result == b.result && a.files == b.files && a.downloadable == b.downloadable;
}
// The test framework finds this function by argument-dependent lookup and uses it to print an
// Outcome in a failure message, so it must stay in the namespace of Outcome.
void PrintTo(const Outcome& o, std::ostream* out) {
  *out << "{" << o.result << ", \"" << o.files << "\", " << o.downloadable << "}";
}

// The error outcome: the check ran, nothing is to be downloaded.
const Outcome kNothing{1, "", 0};

// Whether `run` occurs, message for message and in a row, within `messages`.
::testing::AssertionResult HasRun(const StringArray& messages, const StringArray& run) {
  // An empty run is found at the start of a list that has messages, so a test case with nothing
  // particular to look for can pass {}. Against an empty list even an empty run fails, because
  // begin and end are then the same.
  if (std::search(messages.begin(), messages.end(), run.begin(), run.end()) != messages.end()) {
    return ::testing::AssertionSuccess();
  }
  ::testing::AssertionResult failure = ::testing::AssertionFailure();
  failure << "run not found:";
  for (const std::string& m : run) failure << " [" << m << "]";
  return failure;
}

// Counts whole messages that are equal to the text, not messages that contain it. The cast gives
// the int that the expected numbers have.
int Count(const StringArray& messages, const std::string& message) {
  return static_cast<int>(std::count(messages.begin(), messages.end(), message));
}

// Joins two runs of messages.
StringArray operator+(StringArray a, const StringArray& b) {
  // The left operand comes in by value, so only this copy grows and a chain of several runs keeps
  // its order from left to right.
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// What the dependency step sends for `system` with the depend table of the
// fixture, where A and B share group 4.
StringArray DependencyMessages(const std::string& system) {
  // Fits A and B only: the second query asks for group 4, while C is in group 5.
  const std::string first =
      "SELECT VEHICULE, IEA, IDGRPIEA FROM depend WHERE VEHICULE = 'V1' AND IEA ='" + system + "'";
  const std::string second =
      "SELECT VEHICULE, IEA, IDGRPIEA FROM depend WHERE VEHICULE = 'V1' AND IDGRPIEA = '4.00'";
  // A trace call sends each of its arguments as a message of its own, hence the separate "\n"
  // entries. The messages up to the list after "Reponse: " come from getDependancies; those from
  // "p_tvsIEAs[0] =" on are sent by the check after it returns.
  return {"BdD_Dependance::getDependancies: ",
          "V1",
          ", ",
          system,
          "\n",
          first,
          "Requete OK\n",
          "IdGrpIEA: ",
          "4.00",
          "\n",
          "Requete 2: ",
          second,
          "\n",
          "Requete OK\n",
          "Reponse: ",
          "A|B|",
          "\n",
          "p_tvsIEAs[0] =",
          system,
          "\n",
          "m_iNbFamilles =",
          "2",
          "\n",
          "l_sIEAs =",
          "A|B|",
          "\n"};
}

// The group tests of the check (one per common group), by group number text.
StringArray TestedGroups(const KelEventCapture& events) {
  // The vehicle is part of the prefix, so the group tests of a check for a vehicle other than V1
  // are not picked up.
  const std::string prefix =
      "SELECT DISTINCT SYSTEME FROM COMPAT WHERE VEHICULE = 'V1' AND GROUPE = ";
  StringArray groups;
  for (const std::string& sql : events.queries()) {
    // What follows the prefix is the group number as it was written into the SQL, so "... GROUPE =
    // 2" gives "2". The order of the queries is kept.
    if (sql.compare(0, prefix.size(), prefix) == 0) groups.push_back(sql.substr(prefix.size()));
  }
  return groups;
}

class BdD_CompatibiliteTest : public ::testing::Test {
 protected:
  // A failed ASSERT here keeps the test body from running on an instance that is not open.
  void SetUp() override { ASSERT_EQ(compat_.open(db_.path()), 1); }

  // With empty rows the table still exists with its columns, which differs from a test that never
  // calls this and has no COMPAT table at all.
  void writeCompat(const std::string& rows) { db_.writeTable("COMPAT", kCompatHeader + rows); }

  // Runs the check with output sentinels and verifies that it left nothing
  // behind: no query object, and the private connection gone.
  Outcome check(const std::vector<Ecu>& ecus, const std::string& vehicle = "V1") {
    // One push per array and system keeps the four arrays equally long. Tests that need unequal
    // lengths call checkArrays directly.
    StringArray names, hard, soft, fsavs;
    for (const Ecu& e : ecus) {
      names.push_back(e.name);
      hard.push_back(e.refHard);
      soft.push_back(e.refSoft);
      fsavs.push_back(e.fsav);
    }
    return checkArrays(vehicle, names, hard, soft, fsavs);
  }
  Outcome checkArrays(const std::string& vehicle, const StringArray& names, const StringArray& hard,
                      const StringArray& soft, const StringArray& fsavs) {
    // Taken before the call and compared afterwards, so databases that are already alive do not
    // count as left behind by the check.
    const int databases = KelBD48F_LiveDatabases();
    // None of these values is a normal outcome, so {0, "sentinel", 7} proves that a refused call
    // wrote to neither output.
    Outcome o{-1, "sentinel", 7};
    o.result =
        compat_.checkCompatibility(vehicle, names, hard, soft, fsavs, o.files, o.downloadable);
    // These are EXPECT and not ASSERT because the fatal macros return without a value, which a
    // function returning an Outcome cannot do.
    EXPECT_TRUE(NoQueryObjectLeft(compat_));
    EXPECT_EQ(KelBD48F_LiveDatabases(), databases);
    return o;
  }

  // Only the dependency step reads this table, and its answer is traced without entering the
  // verdict. A and B share group 4 so that a lookup for either gives "A|B|". It is declared before
  // setup_, which needs its path when it is built.
  TestDatabase db_{{"depend",
                    "VEHICULE,IEA,IDGRPIEA:number,NOMINTERNE\n"
                    "V1,A,4,NA\n"
                    "V1,B,4,NB\n"
                    "V1,C,5,NC\n"}};
  // The private connection opens on the configured path: this database.
  SetupFile setup_{"PathBdDMoteur=" + db_.path() + "\n"};
  // Declared last, so it is destroyed first, while the database and the set-up it works with still
  // exist.
  BdD_Compatibilite compat_;
};

// B's list is {1, 2} and A's is {2}, so group 2 is the common one, with current levels 3 for B and
// 5 for A. B's highest row is level 3 and gives no file; A passes over level 7 and takes level 6.
// That yields "|a_6.bin|" and 1.
TEST_F(BdD_CompatibiliteTest, FullCheckTracesEveryStepAndChoosesTheFile) {
  // The rows are deliberately out of level order: A's stand as 5, 7, 6 but must be walked as 7, 6,
  // 5, which only the ORDER BY of the choice query brings about.
  writeCompat(
      "V1,B,HB,SB1,FB01.BIN,1,1,b_1.bin\n"
      "V1,A,HA,SA1,FA01.BIN,2,5,a_5.bin\n"
      "V1,A,HA,SA7,OTHER,2,7,a_7.bin\n"
      "V1,A,HA,SA6,FA01,2,6,a_6.bin\n"
      "V1,B,HB,SB3,FB01.BIN,2,3,b_3.bin\n");
  TraceCapture traces;
  KelEventCapture events;
  EXPECT_EQ(check({{"B", "HB", "", "FB01.BIN"}, {"A", "HA", "SA1", "FA01.BIN"}}),
            (Outcome{1, "|a_6.bin|", 1}));

  // B reports no software reference, so its clause has no REFSOFT part and finds both SB1 and SB3.
  // A's clause below carries all the parts.
  const std::string groupsB =
      "SELECT GROUPE, NIVEAU FROM COMPAT WHERE VEHICULE = 'V1' AND SYSTEME = 'B' AND REFHARD = "
      "'HB' AND FSAVE = 'FB01.BIN'";
  const std::string groupsA =
      "SELECT GROUPE, NIVEAU FROM COMPAT WHERE VEHICULE = 'V1' AND SYSTEME = 'A' AND REFHARD = "
      "'HA' AND REFSOFT = 'SA1' AND FSAVE = 'FA01.BIN'";
  // The dependency step asks for the first system of the caller's array only, here B; no such
  // query is expected for A.
  const std::string depend1 =
      "SELECT VEHICULE, IEA, IDGRPIEA FROM depend WHERE VEHICULE = 'V1' AND IEA ='B'";
  const std::string depend2 =
      "SELECT VEHICULE, IEA, IDGRPIEA FROM depend WHERE VEHICULE = 'V1' AND IDGRPIEA = '4.00'";
  const std::string group2 =
      "SELECT DISTINCT SYSTEME FROM COMPAT WHERE VEHICULE = 'V1' AND GROUPE = 2";
  // The level queries repeat the identification clause of the group queries and add the group, so
  // the level belongs to the software the system has now.
  const std::string levelB =
      "SELECT NIVEAU FROM COMPAT WHERE VEHICULE = 'V1' AND SYSTEME = 'B' AND REFHARD = 'HB' AND "
      "FSAVE = 'FB01.BIN' AND GROUPE = 2";
  const std::string levelA =
      "SELECT NIVEAU FROM COMPAT WHERE VEHICULE = 'V1' AND SYSTEME = 'A' AND REFHARD = 'HA' AND "
      "REFSOFT = 'SA1' AND FSAVE = 'FA01.BIN' AND GROUPE = 2";
  // The choice queries name neither REFSOFT nor FSAVE: candidate rows describe other software than
  // the installed one, and FSAVE is compared row by row afterwards.
  const std::string choiceB =
      "SELECT NIVEAU, NOMDUFICHI, FSAVE FROM COMPAT WHERE VEHICULE = 'V1' AND SYSTEME = 'B' AND "
      "REFHARD = 'HB' AND GROUPE = 2 ORDER BY NIVEAU DESC";
  const std::string choiceA =
      "SELECT NIVEAU, NOMDUFICHI, FSAVE FROM COMPAT WHERE VEHICULE = 'V1' AND SYSTEME = 'A' AND "
      "REFHARD = 'HA' AND GROUPE = 2 ORDER BY NIVEAU DESC";
  // The label is traced as literal text, so it is part of what must match although it reads like
  // code.
  const std::string shortened = "p_tvsFSAVs[i].substr(0,p_tvsFSAVs[i].length()-4): ";

  // Compares the entire trace, so one message added, dropped or moved anywhere in the check fails
  // this test.
  EXPECT_EQ(
      traces.messages(),
      (StringArray{"BdD_Compatibilite::checkCompatibility\n",
                   // group lists
                   "Groupe et niveau extraits\n", "l_fTmp=", "1", "\n", "l_tvfNiveaui=", "1", "\n",
                   "l_fTmp=", "2", "\n", "l_tvfNiveaui=", "3", "\n", "Groupe et niveau extraits\n",
                   "l_fTmp=", "2", "\n", "l_tvfNiveaui=", "5", "\n",
                   // common groups
                   "l_fGroupe_i=", "1", "\n", "Calculo j n'appartient pas au groupe l_fGroupe_i\n",
                   "l_fGroupe_i=", "2", "\n", "l_fGroupesCommuns ajout=", "2", "\n"} +
       // dependencies, on the private connection
       DependencyMessages("B") +
       StringArray{
           // group check
           group2, "Requete OK\n", "m_pctTable->GetRecordCount() > 0\n", "systeme a teste =", "A",
           "\n", "systeme a teste =", "B", "\n",
           // current levels
           "checkCompatibility groupe commun OK\n", "groupe commun =", "2", "\n",
           "ajout niveau:", "3", "\n", "ajout niveau:", "5", "\n",
           // choice for B: already at its best level
           "l_fTmp: ", "3", "\n", "l_NiveauFamGrp: ", "3", "\n", "Calculo non telechargeable\n",
           // choice for A: 7 has another FSAVE, 6 matches
           "l_fTmp: ", "7", "\n", "l_NiveauFamGrp: ", "5", "\n", "p_tvsFSAVs[i]: ", "FA01.BIN",
           "\n", shortened, "FA01", "\n", "l_tcFSAV: ", "OTHER", "\n", "Enregistrement suivant\n",
           "l_fTmp: ", "6", "\n", "l_NiveauFamGrp: ", "5", "\n", "p_tvsFSAVs[i]: ", "FA01.BIN",
           "\n", shortened, "FA01", "\n", "l_tcFSAV: ", "FA01", "\n", "Meilleur niveau: ", "6",
           "\n", "checkCompatibility OK\n"}));

  // One query object for the whole check; the private connection lives from
  // the dependency step to the end and goes after the query object.
  const std::string& path = db_.path();
  // The first TableDestroyed ends the query object of the dependency step, the second that of the
  // check itself. The private database is not created before the group queries have run.
  EXPECT_EQ(events.events(), (std::vector<KelCall>{{KelEvent::TableCreated, ""},
                                                   {KelEvent::ExecQuery, groupsB},
                                                   {KelEvent::ExecQuery, groupsA},
                                                   {KelEvent::DatabaseCreated, ""},
                                                   {KelEvent::SetChemin, path},
                                                   {KelEvent::SetCheminPrive, path},
                                                   {KelEvent::TableCreated, ""},
                                                   {KelEvent::ExecQuery, depend1},
                                                   {KelEvent::ExecQuery, depend2},
                                                   {KelEvent::TableDestroyed, ""},
                                                   {KelEvent::ExecQuery, group2},
                                                   {KelEvent::ExecQuery, levelB},
                                                   {KelEvent::ExecQuery, levelA},
                                                   {KelEvent::ExecQuery, choiceB},
                                                   {KelEvent::ExecQuery, choiceA},
                                                   {KelEvent::TableDestroyed, ""},
                                                   {KelEvent::DatabaseDestroyed, ""}}));
}

// A alone would end with "a_7.bin|": its level is 5 and the row of level 7 has FSAVE FA01. The
// verdict is all or nothing, so C's empty choice query turns this into an empty list and flag 0.
TEST_F(BdD_CompatibiliteTest, ErrorEndingDropsAFileAlreadyChosen) {
  // C has no row at all, so it constrains no group, but its choice query
  // then finds nothing either.
  writeCompat(
      "V1,A,HA,SA1,FA01.BIN,2,5,a_5.bin\n"
      "V1,A,HA,SA7,FA01,2,7,a_7.bin\n");
  TraceCapture traces;
  KelEventCapture events;
  EXPECT_EQ(check({{"A", "HA", "$RS$ABSENT", "FA01.BIN"}, {"C", "HC", "$RS$ABSENT", ""}}),
            kNothing);
  const std::string group2 =
      "SELECT DISTINCT SYSTEME FROM COMPAT WHERE VEHICULE = 'V1' AND GROUPE = 2";
  const std::string choiceC =
      "SELECT NIVEAU, NOMDUFICHI, FSAVE FROM COMPAT WHERE VEHICULE = 'V1' AND SYSTEME = 'C' AND "
      "REFHARD = 'HC' AND GROUPE = 2 ORDER BY NIVEAU DESC";
  // There is a single "ajout niveau:" entry because C has no current level. Nothing is traced for
  // that at this point; C's failure shows only in the last message.
  const StringArray expected =
      StringArray{"BdD_Compatibilite::checkCompatibility\n",
                  // group lists: C has none
                  "Groupe et niveau extraits\n", "l_fTmp=", "2", "\n", "l_tvfNiveaui=", "5", "\n",
                  "checkCompatibility erreur nb record\n",
                  // common groups
                  "l_fGroupe_i=", "2", "\n", "l_fGroupesCommuns ajout=", "2", "\n"} +
      DependencyMessages("A") +
      StringArray{group2, "Requete OK\n", "m_pctTable->GetRecordCount() > 0\n",
                  "systeme a teste =", "A", "\n", "checkCompatibility groupe commun OK\n",
                  "groupe commun =", "2", "\n", "ajout niveau:", "5", "\n",
                  // A gets a file...
                  "l_fTmp: ", "7", "\n", "l_NiveauFamGrp: ", "5", "\n",
                  "p_tvsFSAVs[i]: ", "FA01.BIN", "\n",
                  "p_tvsFSAVs[i].substr(0,p_tvsFSAVs[i].length()-4): ", "FA01", "\n",
                  "l_tcFSAV: ", "FA01", "\n", "Meilleur niveau: ", "7", "\n",
                  // ...which C's empty choice query takes away
                  "checkCompatibility erreur nb record 2\n"};
  EXPECT_EQ(traces.messages(), expected);
  // Proves that the check went as far as C's choice query, and so past the choice for A, before it
  // gave up.
  EXPECT_EQ(events.queries().back(), choiceC);
  EXPECT_EQ(events.events().back(), (KelCall{KelEvent::DatabaseDestroyed, ""}));
}

// Covers a completed check, a stop after the group test and a stop during the choice. They leave
// the function at different points, yet must release in the same order, since the connection must
// outlive the dependency step that uses it.
TEST_F(BdD_CompatibiliteTest, EveryEndingReleasesTheQueryObjectThenThePrivateConnection) {
  const Ecu a{"A", "HA", "S", "F"};
  const Ecu c{"C", "HC", "S", "F"};  // no row: its choice query finds nothing
  struct Case {
    std::string rows;
    std::vector<Ecu> ecus;
    std::string lastMessage;
  };
  // In the second case groups 1 and 2 both hold only A, so two remain and the check stops; its
  // last message is the "\n" sent after that count. In the first, A is at its highest level, which
  // still counts as a completed check.
  const Case cases[] = {
      {"V1,A,HA,S,F,2,5,a\n", {a}, "checkCompatibility OK\n"},
      {"V1,A,HA,S,F,1,5,a\nV1,A,HA,S,F,2,5,a\n", {a}, "\n"},  // not one group
      {"V1,A,HA,S,F,2,5,a\n", {a, c}, "checkCompatibility erreur nb record 2\n"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.lastMessage);
    writeCompat(k.rows);
    // Holds traces and object events in one sequence, which two separate captures could not show:
    // the releases must come after the last message.
    CallLog log;
    // The outcome is not needed here, but the helper's own checks for leftovers still apply.
    check(k.ecus);
    const StringArray& lines = log.lines();
    // Guards the iterator arithmetic below, which would step before the beginning of a shorter
    // list.
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(StringArray(lines.end() - 3, lines.end()),
              (StringArray{k.lastMessage, "TableDestroyed()", "DatabaseDestroyed()"}));
  }
}

TEST_F(BdD_CompatibiliteTest, CommonGroupsAreTheGroupsOfEverySystem) {
  struct Case {
    const char* what;
    std::string rows;
    StringArray tested;  // the common groups, as the group check tests them
    StringArray run;     // a run of trace messages that must occur
  };
  // The call is the same in each case: A with HA and B with HB, both with S and F. A row with
  // REFHARD HX therefore belongs to neither. In the third case this leaves B without a list, and
  // A's {1, 2} stands unreduced.
  const Case cases[] = {
      {"{1,2} and {2,3} give {2}",
       "V1,A,HA,S,F,1,1,a\nV1,A,HA,S,F,2,1,a\nV1,B,HB,S,F,2,1,b\nV1,B,HB,S,F,3,1,b\n",
       {"2"},
       {"l_fGroupe_i=", "1", "\n", "Calculo j n'appartient pas au groupe l_fGroupe_i\n",
        "l_fGroupe_i=", "2", "\n", "l_fGroupesCommuns ajout=", "2", "\n"}},
      {"a group repeated in the first list is added once and traced twice",
       "V1,A,HA,S,F,2,1,a\nV1,A,HA,S,F,2,3,a\nV1,B,HB,S,F,2,1,b\n",
       {"2"},
       {"l_fGroupe_i=", "2", "\n", "l_fGroupesCommuns ajout=", "2", "\n", "l_fGroupe_i=", "2", "\n",
        "l_fGroupesCommuns ajout=", "2", "\n"}},
      {"a system without rows constrains nothing",
       "V1,A,HA,S,F,1,1,a\nV1,A,HA,S,F,2,1,a\nV1,B,HX,S,F,3,1,b\n",
       {"1", "2"},
       {"checkCompatibility erreur nb record\n", "l_fGroupe_i=", "1", "\n"}},
      {"no common group", "V1,A,HA,S,F,1,1,a\nV1,B,HB,S,F,2,1,b\n", {}, {}},
      {"no system has rows", "V1,A,HX,S,F,1,1,a\n", {}, {}},
      {"a group is its integer text",
       "V1,A,HA,S,F,4.9,-1.5,a\nV1,B,HB,S,F,4.9,2.9,b\n",
       {"4"},
       {"l_fTmp=", "4", "\n", "l_tvfNiveaui=", "-1", "\n"}},
      // -0.5 truncates to a negative zero, which is written without its sign.
      {"a value between -1 and 0 is 0",
       "V1,A,HA,S,F,-0.5,-0.5,a\nV1,B,HB,S,F,-0.5,1,b\n",
       {"0"},
       {"l_fTmp=", "0", "\n", "l_tvfNiveaui=", "0", "\n"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    writeCompat(c.rows);
    TraceCapture traces;
    KelEventCapture events;
    const Outcome o = check({{"A", "HA", "S", "F"}, {"B", "HB", "S", "F"}});
    // An empty expected list means that no group test may be sent at all when nothing is common.
    EXPECT_EQ(TestedGroups(events), c.tested);
    EXPECT_TRUE(HasRun(traces.messages(), c.run));
    // No group in these cases holds a system other than A and B, so none is removed and the number
    // tested is also the number traced. With exactly one group the check goes on, and its outcome
    // is left to other tests.
    if (c.tested.size() != 1) {
      EXPECT_EQ(o, kNothing);
      EXPECT_TRUE(HasRun(traces.messages(), {"checkCompatibility erreur : nb groupe commun = ",
                                             std::to_string(c.tested.size()), "\n"}));
    }
  }
}

TEST_F(BdD_CompatibiliteTest, GroupsHoldingAForeignSystemAreRemoved) {
  // Groups 1 and 2 also hold X; after 1 is removed, 2 moves up and is tested
  // too. Group 3 alone survives and A gets its file there.
  writeCompat(
      "V1,A,HA,S,F.BIN,1,5,a1\n"
      "V1,A,HA,S,F.BIN,2,5,a2\n"
      "V1,A,HA,S,F.BIN,3,5,a3\n"
      "V1,X,HX,S,F,1,1,x1\n"
      "V1,X,HX,S,F,2,1,x2\n"
      "V1,A,HA,S,F,3,6,a3_6.bin\n");
  TraceCapture traces;
  KelEventCapture events;
  // In group 3 the current level is 5, from the row with FSAVE F.BIN. The row of level 6 has FSAVE
  // F, which is F.BIN less its last 4 characters, so a3_6.bin is chosen.
  EXPECT_EQ(check({{"A", "HA", "S", "F.BIN"}}), (Outcome{1, "a3_6.bin|", 1}));
  // Guards the walk over a list that shrinks. If the position moved on after a removal, group 2
  // would take the place of group 1 and be skipped, the tested groups would be 1 and 3, and two
  // groups would survive.
  EXPECT_EQ(TestedGroups(events), (StringArray{"1", "2", "3"}));
  EXPECT_EQ(Count(traces.messages(), "suppression du groupe\n"), 2);
  EXPECT_TRUE(HasRun(traces.messages(),
                     {"systeme a teste =", "A", "\n", "systeme a teste =", "X", "\n",
                      "ce systeme n'existe pas\n", "suppression du groupe\n",
                      "SELECT DISTINCT SYSTEME FROM COMPAT WHERE VEHICULE = 'V1' AND GROUPE = 2"}));
  EXPECT_TRUE(HasRun(traces.messages(), {"groupe commun =", "3", "\n"}));
}

TEST_F(BdD_CompatibiliteTest, TwoSurvivingGroupsAreNoVerdict) {
  // Both groups hold A and nothing else, so the group test has no reason to remove either.
  writeCompat("V1,A,HA,S,F,1,1,a\nV1,A,HA,S,F,2,1,a\n");
  TraceCapture traces;
  EXPECT_EQ(check({{"A", "HA", "S", "F"}}), kNothing);
  // The "\n" that follows the count is the last message, so neither levels nor choices were traced
  // after it.
  EXPECT_EQ(traces.messages().back(), "\n");
  EXPECT_TRUE(HasRun(traces.messages(), {"checkCompatibility erreur : nb groupe commun = ", "2"}));
}

TEST_F(BdD_CompatibiliteTest, IdentificationLeavesOutUnknownReferences) {
  // An empty table is enough, because only the text of the first query matters here.
  writeCompat("");
  // Ends inside the open quote of REFHARD, so each expected rest begins with the closing quote.
  const std::string start =
      "SELECT GROUPE, NIVEAU FROM COMPAT WHERE VEHICULE = 'V1' AND SYSTEME = 'A' AND REFHARD = "
      "'HA";
  struct Case {
    std::string soft;
    std::string fsav;
    std::string rest;
  };
  // The markers are matched exactly: a single blank is not the empty text, and one extra character
  // after "$RS$ABSENT" or "-1-1-1-1-1" makes it an ordinary value that enters the clause. A quote
  // inside a value is doubled.
  const Case cases[] = {
      {"$RS$ABSENT", "-1-1-1-1-1", "'"},
      {"", "", "'"},
      {" ", "F", "' AND REFSOFT = ' ' AND FSAVE = 'F'"},
      {"S'1", "", "' AND REFSOFT = 'S''1'"},
      {"$RS$ABSENT ", "-1-1-1-1-1x", "' AND REFSOFT = '$RS$ABSENT ' AND FSAVE = '-1-1-1-1-1x'"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rest);
    KelEventCapture events;
    check({{"A", "HA", c.soft, c.fsav}});
    EXPECT_EQ(events.queries().front(), start + c.rest);
  }
}

// Each case is one walk down the levels. With rows 7 (FA02), 6 (FA03) and 5 and current level 5,
// neither of the first two matches FA01 and the third is not above 5, so the walk ends without a
// file.
TEST_F(BdD_CompatibiliteTest, ChoosesTheFileOfTheBestLevel) {
  // A's own row is level 5 (FSAVE FA01.BIN); candidate rows carry the FSAV
  // name less its extension.
  struct Case {
    const char* what;
    std::string rows;
    std::vector<Ecu> ecus;
    Outcome outcome;
    StringArray run;
  };
  const Ecu a{"A", "HA", "S", "FA01.BIN"};
  const Ecu b{"B", "HB", "S", "FB01.BIN"};
  // This row gives A both its group and its current level; without it the group query would find
  // nothing for A. It also ends the walk, being the first row not above level 5.
  const std::string ownA = "V1,A,HA,S,FA01.BIN,2,5,a_5.bin\n";
  const std::string ownB = "V1,B,HB,S,FB01.BIN,2,5,b_5.bin\n";
  // A vector: GCC 12 at -O2 warns, wrongly, that an array of these cases
  // may be destroyed uninitialized.
  const std::vector<Case> cases = {
      {"equal levels: no download",
       ownA,
       {a},
       {1, "|", 0},
       {"l_fTmp: ", "5", "\n", "l_NiveauFamGrp: ", "5", "\n", "Calculo non telechargeable\n"}},
      {"a matching row at a higher level",
       ownA + "V1,A,HA,S,FA01,2,7,a_7.bin\n",
       {a},
       {1, "a_7.bin|", 1},
       {"Meilleur niveau: ", "7", "\n"}},
      {"non-matching higher rows, then the current level",
       ownA + "V1,A,HA,S,FA02,2,7,a_7.bin\nV1,A,HA,S,FA03,2,6,a_6.bin\n",
       {a},
       {1, "|", 0},
       {"Enregistrement suivant\n",
        "l_fTmp: ",
        "6",
        "\n",
        "l_NiveauFamGrp: ",
        "5",
        "\n",
        "p_tvsFSAVs[i]: ",
        "FA01.BIN",
        "\n",
        "p_tvsFSAVs[i].substr(0,p_tvsFSAVs[i].length()-4): ",
        "FA01",
        "\n",
        "l_tcFSAV: ",
        "FA03",
        "\n",
        "Enregistrement suivant\n",
        "l_fTmp: ",
        "5",
        "\n",
        "l_NiveauFamGrp: ",
        "5",
        "\n",
        "Calculo non telechargeable\n"}},
      {"a row of another hardware reference is not a candidate",
       ownA + "V1,A,HZ,S,FA01,2,7,a_7.bin\n",
       {a},
       {1, "|", 0},
       {}},
      {"two systems, the second gets a file",
       ownA + ownB + "V1,B,HB,S,FB01,2,8,b_8.bin\n",
       {a, b},
       {1, "|b_8.bin|", 1},
       {}},
      {"two systems, the first gets a file",
       ownA + ownB + "V1,A,HA,S,FA01,2,8,a_8.bin\n",
       {a, b},
       {1, "a_8.bin||", 1},
       {}},
      {"a four-character FSAV name compares as the empty text",
       "V1,A,HA,S,ABCD,2,5,a_5.bin\nV1,A,HA,S,,2,7,a_7.bin\n",
       {{"A", "HA", "S", "ABCD"}},
       {1, "a_7.bin|", 1},
       {}},
      {"a shorter FSAV name matches no row, an empty FSAVE included",
       "V1,A,HA,S,ABC,2,5,a_5.bin\nV1,A,HA,S,,2,7,a_7.bin\nV1,A,HA,S,ABC,2,6,a_6.bin\n",
       {{"A", "HA", "S", "ABC"}},
       {1, "|", 0},
       {"p_tvsFSAVs[i]: ", "ABC", "\n", "p_tvsFSAVs[i].substr(0,p_tvsFSAVs[i].length()-4): ", "",
        "\n", "l_tcFSAV: ", "", "\n", "Enregistrement suivant\n"}},
      {"an unknown FSAV name matches no row either",
       ownA + "V1,A,HA,S,,2,7,a_7.bin\n",
       {{"A", "HA", "S", ""}},
       {1, "|", 0},
       {}},
      // B is one of the caller's systems and has rows in the group, but not
      // with the software reference it reports: its current level is
      // unknown, so none of its files is chosen, even one that matches.
      {"a system without a current level is not downloaded",
       ownA + "V1,A,HA,S,FA01,2,7,a_7.bin\nV1,B,HB,OTHER,FB01.BIN,2,5,b_5.bin\n"
              "V1,B,HB,OTHER,FB01,2,8,b_8.bin\n",
       {a, b},
       {1, "a_7.bin||", 1},
       {"Meilleur niveau: ", "7", "\n", "Calculo non telechargeable\n", "checkCompatibility OK\n"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    writeCompat(c.rows);
    TraceCapture traces;
    EXPECT_EQ(check(c.ecus), c.outcome);
    // Cases with an empty run only compare the outcome, since an empty run is found in any trace
    // that has messages.
    EXPECT_TRUE(HasRun(traces.messages(), c.run));
    // Having nothing to download is a completed check, not an error, so the cases with flag 0 end
    // with this message too.
    EXPECT_EQ(traces.messages().back(), "checkCompatibility OK\n");
  }
}

TEST_F(BdD_CompatibiliteTest, QuotesInTheCallersValuesAreDoubled) {
  // The row holds the plain values while the queries carry doubled quotes. The outcome "|" shows
  // that the row was found; had the choice query found nothing, the list would be empty.
  writeCompat("O'V,A'1,H'A,S'1,F'A.BIN,2,5,a\n");
  KelEventCapture events;
  EXPECT_EQ(check({{"A'1", "H'A", "S'1", "F'A.BIN"}}, "O'V"), (Outcome{1, "|", 0}));
  const StringArray queries = events.queries();
  // Stops before the indexing below if the count is off. The five are group list, dependency,
  // group test, level and choice. The dependency step sends one query instead of two because
  // depend has no row for this vehicle and system.
  ASSERT_EQ(queries.size(), 5u);
  EXPECT_EQ(queries[0],
            "SELECT GROUPE, NIVEAU FROM COMPAT WHERE VEHICULE = 'O''V' AND SYSTEME = 'A''1' AND "
            "REFHARD = 'H''A' AND REFSOFT = 'S''1' AND FSAVE = 'F''A.BIN'");
  EXPECT_EQ(queries[1],
            "SELECT VEHICULE, IEA, IDGRPIEA FROM depend WHERE VEHICULE = 'O''V' AND IEA ='A''1'");
  EXPECT_EQ(queries[2],
            "SELECT DISTINCT SYSTEME FROM COMPAT WHERE VEHICULE = 'O''V' AND GROUPE = 2");
  EXPECT_EQ(queries[4],
            "SELECT NIVEAU, NOMDUFICHI, FSAVE FROM COMPAT WHERE VEHICULE = 'O''V' AND SYSTEME = "
            "'A''1' AND REFHARD = 'H''A' AND GROUPE = 2 ORDER BY NIVEAU DESC");
}

TEST_F(BdD_CompatibiliteTest, ATableThatCannotBeReadIsNoVerdict) {
  // No COMPAT file: every group query fails.
  TraceCapture traces;
  // A failed group query constrains nothing, just like one without rows. With no list from either
  // system there is no common group, so the result is 1 without files and not 0.
  EXPECT_EQ(check({{"A", "HA", "S", "F"}, {"B", "HB", "S", "F"}}), kNothing);
  // One message per system: the failure for A does not keep B from being asked.
  EXPECT_EQ(Count(traces.messages(), "checkCompatibility erreur requete\n"), 2);
  EXPECT_TRUE(HasRun(traces.messages(), {"checkCompatibility erreur : nb groupe commun = ", "0"}));
}

// The dependency step takes the first system of the array, which does not exist here, so it must
// be skipped altogether.
TEST_F(BdD_CompatibiliteTest, NoSystemsIsNoVerdictWithoutAskingForDependencies) {
  writeCompat("V1,A,HA,S,F,1,1,a\n");
  TraceCapture traces;
  KelEventCapture events;
  EXPECT_EQ(check({}), kNothing);
  EXPECT_EQ(traces.messages(),
            (StringArray{"BdD_Compatibilite::checkCompatibility\n",
                         "checkCompatibility erreur : nb groupe commun = ", "0", "\n"}));
  // The query object is made before the arrays turn out to hold no system, but no private database
  // is created.
  EXPECT_EQ(events.events(),
            (std::vector<KelCall>{{KelEvent::TableCreated, ""}, {KelEvent::TableDestroyed, ""}}));
}

TEST_F(BdD_CompatibiliteTest, ShortParallelArraysAreRefusedBeforeAnyQuery) {
  writeCompat("V1,A,HA,S,F,1,1,a\n");
  const StringArray two{"x", "y"}, one{"x"};
  struct Case {
    const char* what;
    StringArray hard, soft, fsavs;
    Outcome outcome;
  };
  // The last case has the same outcome as the refused ones, because no row carries "x" or "y" as
  // its REFHARD. The outcome alone cannot tell a refusal from a check that ran, so traces and
  // queries are compared too.
  const Case cases[] = {
      {"hardware references", one, two, two, kNothing},
      {"software references", two, one, two, kNothing},
      {"FSAV names", two, two, StringArray{}, kNothing},
      // Longer arrays are fine: the extra elements are not read.
      {"all longer", StringArray{"x", "y", "z"}, two, StringArray{"x", "y", "z"}, kNothing},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TraceCapture traces;
    KelEventCapture events;
    EXPECT_EQ(checkArrays("V1", {"A", "B"}, c.hard, c.soft, c.fsavs), c.outcome);
    const bool refused = c.hard.size() < 2 || c.soft.size() < 2 || c.fsavs.size() < 2;
    if (refused) {
      EXPECT_EQ(traces.messages(),
                (StringArray{"BdD_Compatibilite::checkCompatibility\n",
                             "checkCompatibility erreur : tableaux trop courts\n"}));
      // The refusal comes before the query object is made, so there is not even a TableCreated
      // event.
      EXPECT_TRUE(events.events().empty());
    } else {
      // Reaching the dependency step shows that the extra elements were accepted. With no common
      // group, no group test follows.
      EXPECT_EQ(events.queries().size(), 4u);  // two group queries, two dependency queries
    }
  }
}

TEST_F(BdD_CompatibiliteTest, ClosedOrWithoutQueryObjectLeavesTheOutputs) {
  writeCompat("V1,A,HA,S,F,1,1,a\n");
  // The round with the open instance must come first: close() is not undone, so the instance stays
  // closed for whatever follows.
  for (bool closed : {false, true}) {
    SCOPED_TRACE(closed ? "closed" : "no query object");
    // In the first round making the query object fails. In the closed round both numbers are 0, so
    // the closing alone is what stops the check.
    AllocationFailure failure(0, closed ? 0 : 1);
    if (closed) compat_.close();
    TraceCapture traces;
    KelEventCapture events;
    // Result 0 is the one ending that leaves both outputs as the caller had them, so the sentinels
    // must still be there.
    EXPECT_EQ(check({{"A", "HA", "S", "F"}}), (Outcome{0, "sentinel", 7}));
    EXPECT_EQ(traces.messages(), StringArray{"BdD_Compatibilite::checkCompatibility\n"});
    EXPECT_TRUE(events.events().empty());
  }
}

TEST_F(BdD_CompatibiliteTest, APrivateConnectionThatCannotOpenOnlyChangesTheTrace) {
  writeCompat("V1,A,HA,S,F.BIN,2,5,a\nV1,A,HA,S,F,2,6,a_6.bin\n");
  // Here the first number is 1, which hits the private connection and leaves the query object of
  // the check working.
  AllocationFailure failure(1, 0);
  TraceCapture traces;
  // The verdict is reached without the dependency answer: level 5 is current, and the row of level
  // 6 has FSAVE F, which is F.BIN less 4 characters.
  EXPECT_EQ(check({{"A", "HA", "S", "F.BIN"}}), (Outcome{1, "a_6.bin|", 1}));
  // The vehicle and system are traced before the lookup needs its query object, so they still
  // appear. No query text follows them, and the count and list are traced as 0 and empty.
  EXPECT_TRUE(HasRun(traces.messages(), {"BdD_Dependance::getDependancies: ", "V1", ", ", "A", "\n",
                                         "p_tvsIEAs[0] =", "A", "\n", "m_iNbFamilles =", "0", "\n",
                                         "l_sIEAs =", "", "\n"}));
}

}  // namespace
