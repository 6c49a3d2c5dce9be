// Two versions of small databases compared: rows matched by key or whole,
// columns added, removed and retyped, and lookups whose answers differ.
#include "DatabaseDiff.h"

#include <algorithm>

#include "TestHarness.h"

namespace {

// Each test writes two small databases as CSV text, runs them through Diff() and checks the
// resulting DatabaseDiff. Diff() passes both directories and their file lists to DiffDatabases,
// with CallDirectly as the way to run a lookup; CallDirectly needs no state, so the context is
// null. Table() then picks one table's result by name, and Examples() flattens its example rows
// into short lines, so that one comparison checks their kind, order and values together.
CallOutcome CallDirectly(const LookupEntry& entry, const std::string& directory,
                         std::vector<Value>& values, void*) {
  return entry.call(directory, values);
}

// The file lists are spelled out by each test and carry the .csv ending, while the tables in the
// result are looked up by the bare name.
DatabaseDiff Diff(const TestDatabase& before, const std::vector<std::string>& oldFiles,
                  const TestDatabase& after, const std::vector<std::string>& newFiles) {
  return DiffDatabases(before.path(), oldFiles, after.path(), newFiles, CallDirectly, nullptr);
}

// Returns a reference into the given diff, so the diff must be kept in a variable for as long as
// the table is used. The name must match exactly here, upper and lower case included.
const TableDiff& Table(const DatabaseDiff& diff, const std::string& name) {
  const auto found = std::find_if(diff.tables.begin(), diff.tables.end(),
                                  [&](const TableDiff& table) { return table.name == name; });
  if (found == diff.tables.end()) {
    ADD_FAILURE() << "no table " << name;
    // A missing table is recorded as a failure and the test goes on with an empty one; it is
    // static because the reference returned must outlive this call.
    static const TableDiff none;
    return none;
  }
  return *found;
}

// The texts of a row's cells, "-" for no value.
std::string Texts(const std::vector<QueryCell>& cells) {
  std::string text;
  for (const QueryCell& cell : cells)
    text += (text.empty() ? "" : ",") + (cell.null ? "-" : cell.text);
  return text;
}

// Each example as "+ new row", "- old row" or "~ old row > new row".
std::vector<std::string> Examples(const TableDiff& table) {
  // The lines keep the order of table.examples, so the tests also pin the order in which the diff
  // lists its rows.
  std::vector<std::string> lines;
  for (const RowExample& example : table.examples) {
    switch (example.change) {
      case RowChange::Added:
        lines.push_back("+ " + Texts(example.newRow));
        break;
      case RowChange::Removed:
        lines.push_back("- " + Texts(example.oldRow));
        break;
      case RowChange::Changed:
        lines.push_back("~ " + Texts(example.oldRow) + " > " + Texts(example.newRow));
        break;
    }
  }
  return lines;
}

using Lines = std::vector<std::string>;

// By key, 0A has another name (changed), 0B is only in the old version (removed), 0D only in the
// new one (added), and 0C is equal although it moved, so it counts nowhere.
TEST(DatabaseDiffTest, KeyedRowsChangeAndWholeRowsAreAddedAndRemoved) {
  const TestDatabase before({
      {"BUR_VEH", "CODE_VEH,NOMVEH,NOMINTERNE\n0A,Arvela,A71\n0B,Borrane,B45\n0C,Cassel,C10\n"},
      {"COMPAT", "VEHICULE,SYSTEME,GROUPE:number\nA71,INJ,3\nA71,BSI,2.50\nB45,INJ,1\n"},
  });
  const TestDatabase after({
      // 0A renamed, 0B gone, 0D new; 0C the same, rows in another order.
      {"BUR_VEH", "CODE_VEH,NOMVEH,NOMINTERNE\n0D,Dorin,D80\n0C,Cassel,C10\n0A,Arvella,A71\n"},
      // The same number written otherwise is no change; a changed row of
      // a table without a key is one removed and one added.
      {"COMPAT", "VEHICULE,SYSTEME,GROUPE:number\nA71,INJ,3\nA71,BSI,2.5\nB45,INJ,4\n"},
  });
  const DatabaseDiff diff =
      Diff(before, {"BUR_VEH.csv", "COMPAT.csv"}, after, {"BUR_VEH.csv", "COMPAT.csv"});
  EXPECT_TRUE(diff.Differs());

  const TableDiff& vehicles = Table(diff, "BUR_VEH");
  EXPECT_EQ(vehicles.key, Lines{"CODE_VEH"});
  EXPECT_EQ(vehicles.added, 1u);
  EXPECT_EQ(vehicles.removed, 1u);
  EXPECT_EQ(vehicles.changed, 1u);
  // The outer parentheses are needed: the preprocessor does not treat braces as grouping, so the
  // commas of the list would split the macro's arguments.
  EXPECT_EQ(Examples(vehicles),
            (Lines{"+ 0D,Dorin,D80", "~ 0A,Arvela,A71 > 0A,Arvella,A71", "- 0B,Borrane,B45"}));

  const TableDiff& compat = Table(diff, "COMPAT");
  EXPECT_TRUE(compat.key.empty());
  // Without a key nothing ties B45,INJ,1 to B45,INJ,4, so neither can count as changed.
  EXPECT_EQ(compat.changed, 0u);
  EXPECT_EQ(Examples(compat), (Lines{"+ B45,INJ,4", "- B45,INJ,1"}));
}

TEST(DatabaseDiffTest, ColumnsAddedRemovedAndRetypedLeaveTheOtherValuesCompared) {
  const TestDatabase before({
      {"BUR_VEH", "CODE_VEH,NOMVEH,OLD\n0A,Arvela,x\n0B,Borrane,y\n"},
      {"GONE", "A\n1\n"},
      {"SATELLIT", "VEH,FAMNAME,IS_SAT:logical\nA71,INJ,true\n"},
  });
  const TestDatabase after({
      // Column names match without regard to case.
      {"BUR_VEH", "code_veh,NEW:number,NOMVEH\n0A,1,Arvela\n0B,2,Borrane\n"},
      {"FRESH", "A\n1\n2\n"},
      {"SATELLIT", "VEH,FAMNAME,IS_SAT\nA71,INJ,true\n"},
  });
  const DatabaseDiff diff = Diff(before, {"BUR_VEH.csv", "GONE.csv", "SATELLIT.csv"}, after,
                                 {"BUR_VEH.csv", "FRESH.csv", "SATELLIT.csv"});
  const TableDiff& vehicles = Table(diff, "BUR_VEH");
  EXPECT_EQ(vehicles.ColumnsAdded(), Lines{"NEW"});
  EXPECT_EQ(vehicles.ColumnsRemoved(), Lines{"OLD"});
  // The counts are unsigned, so a sum of zero means that each of them is zero: OLD and NEW take no
  // part in comparing the rows.
  EXPECT_EQ(vehicles.added + vehicles.removed + vehicles.changed, 0u);
  // Columns alone make a table differ, even with no row added, removed or changed.
  EXPECT_TRUE(vehicles.Differs());

  const TableDiff& satellites = Table(diff, "SATELLIT");
  EXPECT_EQ(satellites.ColumnsRetyped(), Lines{"IS_SAT"});
  // The value true compares equal as a logical and as a text, so the new type shows only in
  // ColumnsRetyped().
  EXPECT_EQ(satellites.added + satellites.removed + satellites.changed, 0u);

  const TableDiff& gone = Table(diff, "GONE");
  EXPECT_TRUE(gone.inOld && !gone.inNew);
  EXPECT_EQ(gone.removed, 1u);
  // A table that is gone reports its rows as removed but not its columns; the column lists are for
  // tables that both versions have.
  EXPECT_TRUE(gone.ColumnsRemoved().empty());
  const TableDiff& fresh = Table(diff, "FRESH");
  EXPECT_TRUE(!fresh.inOld && fresh.inNew);
  EXPECT_EQ(fresh.added, 2u);
}

// A key that several rows share: rows equal in both versions pair first,
// the rest pair in file order.
TEST(DatabaseDiffTest, ADuplicatedKeyPairsTheRowsThatAreLeft) {
  // The two Borrane rows are equal and pair first. That leaves Arvela and Cassel in the old
  // version and Dorin in the new one: Arvela pairs with Dorin as a change, and Cassel finds no
  // partner and is removed. Pairing purely in file order would give two changes instead, Arvela to
  // Borrane and Borrane to Dorin.
  const TestDatabase before({{"BUR_VEH", "CODE_VEH,NOMVEH\n0A,Arvela\n0A,Borrane\n0A,Cassel\n"}});
  const TestDatabase after({{"BUR_VEH", "CODE_VEH,NOMVEH\n0A,Borrane\n0A,Dorin\n"}});
  const DatabaseDiff diff = Diff(before, {"BUR_VEH.csv"}, after, {"BUR_VEH.csv"});
  const TableDiff& table = Table(diff, "BUR_VEH");
  EXPECT_EQ(table.changed, 1u);
  EXPECT_EQ(table.removed, 1u);
  EXPECT_EQ(table.added, 0u);
  EXPECT_EQ(Examples(table), (Lines{"~ 0A,Arvela > 0A,Dorin", "- 0A,Cassel"}));
}

// 0A changed its name and 0B was removed, so both keys are tried; 0C is the same in both versions
// and must not appear.
TEST(DatabaseDiffTest, LookupsAreTriedOnTheKeysThatChanged) {
  const TestDatabase before({
      {"BUR_VEH", "CODE_VEH,NOMVEH,NOMINTERNE\n0A,Arvela,A71\n0B,Borrane,B45\n0C,Cassel,C10\n"},
  });
  const TestDatabase after({
      {"BUR_VEH", "CODE_VEH,NOMVEH,NOMINTERNE\n0A,Arvella,A71\n0C,Cassel,C10\n"},
  });
  const DatabaseDiff diff = Diff(before, {"BUR_VEH.csv"}, after, {"BUR_VEH.csv"});
  Lines answers;
  for (const LookupDifference& difference : diff.lookups) {
    // Both lookups expected here take the code as values[0] and leave their answer in values[1]. A
    // found code gives status 1, a missing one status 0 and an empty text.
    answers.push_back(
        std::string(difference.lookup->name) + " " + difference.before.values[0].text + ": " +
        std::to_string(difference.before.outcome.status) + " " + difference.before.values[1].text +
        " > " + std::to_string(difference.after.outcome.status) + " " +
        difference.after.values[1].text);
  }
  // getNomInterneVehicule answers 0A alike in both versions: not listed.
  EXPECT_EQ(answers, (Lines{"BdD_Bureau::getVehicule 0A: 1 Arvela > 1 Arvella",
                            "BdD_Bureau::getVehicule 0B: 1 Borrane > 0 ",
                            "BdD_Bureau::getNomInterneVehicule 0B: 1 B45 > 0 "}));
}

// One directory serves as both versions. The row that stands twice must pair one to one, or a copy
// would be left over as added or removed.
TEST(DatabaseDiffTest, TheSameDatabaseDiffersInNothing) {
  const TestDatabase db({
      {"BUR_VEH", "CODE_VEH,NOMVEH\n0A,Arvela\n0A,Arvela\n"},
      {"COMPAT", "VEHICULE,GROUPE:number\nA71,3\n"},
  });
  const DatabaseDiff diff =
      Diff(db, {"BUR_VEH.csv", "COMPAT.csv"}, db, {"BUR_VEH.csv", "COMPAT.csv"});
  EXPECT_FALSE(diff.Differs());
  EXPECT_TRUE(diff.lookups.empty());
  // Tables without a difference are listed too.
  EXPECT_EQ(diff.tables.size(), 2u);
}

// The text "three" cannot be read in a number column, so reading the new version fails while the
// old one is fine.
TEST(DatabaseDiffTest, ATableThatCannotBeReadIsAnError) {
  const TestDatabase before({{"COMPAT", "VEHICULE,GROUPE:number\nA71,3\n"}});
  const TestDatabase after({{"COMPAT", "VEHICULE,GROUPE:number\nA71,three\n"}});
  const DatabaseDiff diff = Diff(before, {"COMPAT.csv"}, after, {"COMPAT.csv"});
  const TableDiff& table = Table(diff, "COMPAT");
  EXPECT_NE(table.error.find("COMPAT.csv"), std::string::npos) << table.error;
  // A table that could not be compared counts as differing, so that a failure to read is not taken
  // for no change.
  EXPECT_TRUE(table.Differs());
}

}  // namespace
