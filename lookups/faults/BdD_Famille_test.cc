/*
 * Checks the lookups of BdD_Famille on a CFAMILLE table that mixes generic rows with rows of one
 * vehicle. CallLog puts traces, query object events and SQL texts into one sequence, so most tests
 * build the full list of expected lines and compare it in order. The fixture leaves familles_
 * closed and each test that uses it opens it, which lets one of them rewrite the table first. The
 * last test uses a new instance for each case to compare what early failures leave in the outputs.
 */
#include "BdD_Famille.h"

#include "TestHarness.h"

namespace {

const char kLabelsEntry[] = "BdD_Famille::getLibellesFamilles\n";
// getLibelleFamille and LibelleFamille trace the same text, so a call of the former logs it once
// for itself and once more for each row it tries.
const char kLabelEntry[] = "BdD_Famille::getLibelleFamille\n";
const char kBitmapEntry[] = "BdD_Famille::getNomBmpTGFromFamille\n";

// Gives the whole log line of the query, without a blank between the closing quote and AND. Names
// go in as they are, so the caller doubles quotes: "O''Q" for O'Q.
std::string LabelSql(const std::string& family, const std::string& vehicle) {
  return "ExecQuery(SELECT NomFamille, Phrase_TG FROM CFAMILLE WHERE NomFamille = '" + family +
         "'AND VEHICULE = '" + vehicle + "')";
}

class BdD_FamilleTest : public ::testing::Test {
 protected:
  // A line ending in a comma has an empty VEHICULE and is a generic row. A has only that one, B
  // only a row for V, C both, D two generic rows, and E a generic row whose label is empty.
  TestDatabase db_{{"CFAMILLE",
                    "NomFamille,Phrase_TG,Bmp_TG,VEHICULE\n"
                    "A,labelA,a.bmp,\n"
                    "B,labelBV,bv.bmp,V\n"
                    "C,labelCV,cv.bmp,V\n"
                    "C,labelC,c.bmp,\n"
                    "D,labelD1,d1.bmp,\n"
                    "D,labelD2,d2.bmp,\n"
                    "E,,e.bmp,\n"
                    "O'Q,labelQ,q.bmp,\n"}};
  BdD_Famille familles_;
};

TEST_F(BdD_FamilleTest, LabelsOfAListInTheOrderOfTheList) {
  struct Case {
    const char* what;
    StringArray families;
    int result;
    std::string labels;
    std::string condition;  // between "WHERE (" and ")AND VEHICULE = ''"
  };
  // Asking for A twice finds one row for two elements, and A with D finds 1 + 2 = 3 rows for two,
  // so both fail on the count. D with X passes the count, 2 for 2, but both rows go to slot 0 and
  // slot 1 stays unfilled.
  const Case cases[] = {
      {"two generic rows", {"A", "C"}, 1, "labelA|labelC|", "NomFamille = 'A' OR NomFamille = 'C'"},
      {"the rows matched back by name",
       {"C", "A"},
       1,
       "labelC|labelA|",
       "NomFamille = 'C' OR NomFamille = 'A'"},
      {"one element", {"O'Q"}, 1, "labelQ|", "NomFamille = 'O''Q'"},
      // A label that is empty still fills its slot.
      {"an empty label", {"E", "A"}, 1, "|labelA|", "NomFamille = 'E' OR NomFamille = 'A'"},
      {"a family with vehicle rows only",
       {"A", "B"},
       0,
       "",
       "NomFamille = 'A' OR NomFamille = 'B'"},
      {"a family twice", {"A", "A"}, 0, "", "NomFamille = 'A' OR NomFamille = 'A'"},
      {"three rows for two families", {"A", "D"}, 0, "", "NomFamille = 'A' OR NomFamille = 'D'"},
      // The counts agree, but both rows are D's and X has no label: no
      // success for an incomplete list.
      {"two rows of one family, none of the other",
       {"D", "X"},
       0,
       "",
       "NomFamille = 'D' OR NomFamille = 'X'"},
      // The engine refuses "()".
      {"an empty list", {}, 0, "", ""},
  };
  ASSERT_EQ(familles_.open(db_.path()), 1);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A copy is passed, so comparing it with the case afterwards shows whether the lookup altered
    // the list.
    const StringArray families = c.families;
    // For the empty list the condition is "", which gives "()"; the query is still logged,
    // although the engine refuses it.
    StringArray expected = {kLabelsEntry, "TableCreated()",
                            "ExecQuery(SELECT NomFamille, Phrase_TG FROM CFAMILLE WHERE (" +
                                c.condition + ")AND VEHICULE = '')"};
    if (c.result == 1) expected.insert(expected.end(), {"Familles: ", c.labels, "\n"});
    // The query object lives until the lookup returns, so its destruction follows the success
    // traces and closes the log of a failed call too.
    expected.push_back("TableDestroyed()");
    // Created after open, so the log holds this one call and nothing of the opening.
    CallLog log;
    std::string labels = "before";
    EXPECT_EQ(familles_.getLibellesFamilles(families, labels), c.result);
    EXPECT_EQ(labels, c.labels);
    EXPECT_EQ(log.lines(), expected);
    EXPECT_EQ(families, c.families);
    EXPECT_TRUE(NoQueryObjectLeft(familles_));
  }
}

// The engine compares a number column with a quoted text by value, so the
// row of family 1 answers '1.0', yet its name reads "1": not the element.
TEST_F(BdD_FamilleTest, RowWhoseNameIsNotAnElementByteForByte) {
  // The table is rewritten before the open, with NomFamille now a number column.
  db_.writeTable("CFAMILLE", "NomFamille:number,Phrase_TG,Bmp_TG,VEHICULE\n1,label1,1.bmp,\n");
  ASSERT_EQ(familles_.open(db_.path()), 1);
  TraceCapture traces;
  std::string labels = "before";
  // One row answers for one element, so the count check passes; the lookup fails because the name
  // read back, "1", is not found in a list holding "1.0".
  EXPECT_EQ(familles_.getLibellesFamilles({"1.0"}, labels), 0);
  EXPECT_EQ(labels, "");
  EXPECT_EQ(traces.messages(), StringArray{kLabelsEntry});
  // The same row asked for by the text it reads back as succeeds, so the failure above came from
  // the name alone.
  EXPECT_EQ(familles_.getLibellesFamilles({"1"}, labels), 1);
  EXPECT_EQ(labels, "label1|");
}

TEST_F(BdD_FamilleTest, LabelOfTheVehicleElseTheGenericLabel) {
  struct Case {
    const char* what;
    bool exact;  // LibelleFamille, else getLibelleFamille
    std::string family, vehicle;
    int result;
    std::string label;
    StringArray lines;  // after the first entry text
  };
  // For C and W the first query finds no row and its query object is destroyed before the second
  // one is created for the generic row. D with the empty vehicle stops after one query, since that
  // was already the generic one.
  const Case cases[] = {
      {"the vehicle's row",
       false,
       "C",
       "V",
       1,
       "labelCV",
       {kLabelEntry, "TableCreated()", LabelSql("C", "V"), "Familles: '", "labelCV", "'\n",
        "TableDestroyed()"}},
      {"the generic row for another vehicle",
       false,
       "C",
       "W",
       1,
       "labelC",
       {kLabelEntry, "TableCreated()", LabelSql("C", "W"), "TableDestroyed()", kLabelEntry,
        "TableCreated()", LabelSql("C", ""), "Familles: '", "labelC", "'\n", "TableDestroyed()"}},
      {"the empty vehicle: one query",
       false,
       "C",
       "",
       1,
       "labelC",
       {kLabelEntry, "TableCreated()", LabelSql("C", ""), "Familles: '", "labelC", "'\n",
        "TableDestroyed()"}},
      {"no generic row",
       false,
       "B",
       "W",
       0,
       "",
       {kLabelEntry, "TableCreated()", LabelSql("B", "W"), "TableDestroyed()", kLabelEntry,
        "TableCreated()", LabelSql("B", ""), "TableDestroyed()"}},
      {"two generic rows",
       false,
       "D",
       "",
       0,
       "",
       {kLabelEntry, "TableCreated()", LabelSql("D", ""), "TableDestroyed()"}},
      {"exactly the vehicle: no fall-back",
       true,
       "C",
       "W",
       0,
       "",
       {"TableCreated()", LabelSql("C", "W"), "TableDestroyed()"}},
      {"exactly the generic row",
       true,
       "O'Q",
       "",
       1,
       "labelQ",
       {"TableCreated()", LabelSql("O''Q", ""), "Familles: '", "labelQ", "'\n",
        "TableDestroyed()"}},
  };
  ASSERT_EQ(familles_.open(db_.path()), 1);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The first entry text is common to both methods: getLibelleFamille's own trace, or the only
    // one of LibelleFamille. That is why the lines of the exact cases begin with "TableCreated()".
    StringArray expected = {kLabelEntry};
    expected.insert(expected.end(), c.lines.begin(), c.lines.end());
    CallLog log;
    std::string label = "before";
    EXPECT_EQ(c.exact ? familles_.LibelleFamille(c.family, label, c.vehicle)
                      : familles_.getLibelleFamille(c.family, label, c.vehicle),
              c.result);
    EXPECT_EQ(label, c.label);
    EXPECT_EQ(log.lines(), expected);
    EXPECT_TRUE(NoQueryObjectLeft(familles_));
  }
}

TEST_F(BdD_FamilleTest, BitmapOfTheGenericRowOnly) {
  struct Case {
    std::string family;
    int result;
    std::string path;
  };
  // B has a bitmap for V only and D has two generic rows; neither gives a path, as there is no
  // fall-back to a vehicle's row.
  const Case cases[] = {{"A", 1, "a.bmp"}, {"C", 1, "c.bmp"}, {"B", 0, ""}, {"D", 0, ""}};
  ASSERT_EQ(familles_.open(db_.path()), 1);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.family);
    StringArray expected = {
        kBitmapEntry, "TableCreated()",
        "ExecQuery(SELECT NomFamille, Bmp_TG FROM CFAMILLE WHERE NomFamille = '" + c.family +
            "'AND VEHICULE = '')"};
    if (c.result == 1) expected.insert(expected.end(), {"CheminBmpTG:", c.path, "\n"});
    expected.push_back("TableDestroyed()");
    CallLog log;
    std::string path = "before";
    EXPECT_EQ(familles_.getNomBmpTGFromFamille(c.family, path), c.result);
    EXPECT_EQ(path, c.path);
    EXPECT_EQ(log.lines(), expected);
  }
}

// Closed: every output kept. No query object: LibelleFamille alone empties
// its label. A missing table: "" everywhere. No trace beyond the entry texts.
TEST_F(BdD_FamilleTest, EarlyFailuresAndQueriesThatDoNotRun) {
  struct Case {
    const char* what;
    bool open;
    // Two failures are needed because getLibelleFamille with a vehicle asks for a second query
    // object after the first fails; with one failure the generic try would go on to run its query.
    int failedTables;
    std::string kept;   // getLibellesFamilles and getNomBmpTGFromFamille
    std::string label;  // LibelleFamille and getLibelleFamille
  };
  const Case cases[] = {{"never opened", false, 0, "before", "before"},
                        {"no query object", true, 2, "before", ""},
                        {"no table", true, 0, "", ""}};
  TestDatabase empty;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A new instance for each case keeps the first one truly never opened.
    BdD_Famille familles;
    if (c.open) {
      ASSERT_EQ(familles.open(empty.path()), 1);
    }
    // Sets the failures up again for each call, since a lookup uses up one or two of them, and
    // starts each output at "before" to tell kept from emptied.
    const auto check = [&](auto call, const std::string& out, const StringArray& entries) {
      AllocationFailure fail(0, c.failedTables);
      TraceCapture traces;
      std::string value = "before";
      EXPECT_EQ(call(value), 0);
      EXPECT_EQ(value, out);
      EXPECT_EQ(traces.messages(), entries);
      EXPECT_TRUE(NoQueryObjectLeft(familles));
    };
    check([&](std::string& v) { return familles.getLibellesFamilles({"A"}, v); }, c.kept,
          {kLabelsEntry});
    check([&](std::string& v) { return familles.getNomBmpTGFromFamille("A", v); }, c.kept,
          {kBitmapEntry});
    check([&](std::string& v) { return familles.LibelleFamille("A", v, ""); }, c.label,
          {kLabelEntry});
    // Two entry texts: one from getLibelleFamille and one from its single try, as the vehicle is
    // already empty.
    check([&](std::string& v) { return familles.getLibelleFamille("A", v, ""); }, c.label,
          {kLabelEntry, kLabelEntry});
    // The third text comes from the generic try. It appears on a closed instance too, because
    // LibelleFamille traces before it checks isOpen and its 0 leads to the fall-back like any
    // other failure.
    check([&](std::string& v) { return familles.getLibelleFamille("A", v, "V"); }, c.label,
          {kLabelEntry, kLabelEntry, kLabelEntry});
  }
}

}  // namespace
