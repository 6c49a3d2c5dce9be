// BdD_TypeTchgt and BdD_DescripTchgt: both are the single-row lookup with the
// short trace pattern, so they share one table of cases.
#include "BdD_DescripTchgt.h"
#include "BdD_TypeTchgt.h"
#include "TestHarness.h"

namespace {

// These constants are the expected first trace and also select the lookup in call, which compares
// their addresses and not their characters.
constexpr const char* kTypeEntry = "BdD_TypeTchgt::getTypeTelechargement\n";
constexpr const char* kDescripEntry = "BdD_DescripTchgt::getDescriptionTelechargement\n";

// Holds one instance of each class on the same database, so that one table of cases can drive both
// lookups.
class TchgtTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(type_.open(db_.path()), 1);
    ASSERT_EQ(descrip_.open(db_.path()), 1);
  }

  // The lookup named by `entry`, called with `keys` (2 for the type, 4 for the description).
  int call(const char* entry, const StringArray& keys, std::string& out) {
    // The caller must pass one of the two constants itself. An equal text stored elsewhere could
    // miss this branch, and the one below would read keys[2] and keys[3] past the end of a two-key
    // list.
    if (entry == kTypeEntry) return type_.getTypeTelechargement(keys[0], keys[1], out);
    return descrip_.getDescriptionTelechargement(keys[0], keys[1], keys[2], keys[3], out);
  }

  // ABS has two rows for V1, and F2/E2/R2 has two descriptions, to show that several rows count as
  // a failure. The first two DESCTLCH rows differ by swapped FSAV and EDITION, so mixing up those
  // keys would return the wrong text.
  TestDatabase db_{{"CALCTLCH",
                    "VEHICULE,NOMECU,TYPETLCH\n"
                    "V1,BSI,FLASH\n"
                    "V1,ABS,CAN\n"
                    "V1,ABS,KWP\n"
                    "O'V,BSI,QUOTE\n"
                    ",,SANS CLE\n"},
                   {"DESCTLCH",
                    "VEHICULE,FSAV,EDITION,REFLOG,DESCRIPT\n"
                    "V1,F1,E1,R1,Flash BSI\n"
                    "V1,E1,F1,R1,Inverse\n"
                    "V1,F1,E1,R2,Autre reflog\n"
                    "V1,F2,E2,R2,Double\n"
                    "V1,F2,E2,R2,Double bis\n"
                    "V'1,F'1,E'1,R'1,Guillemets\n"}};
  // Both instances come after db_, so they are destroyed before it.
  BdD_TypeTchgt type_;
  BdD_DescripTchgt descrip_;
};

TEST_F(TchgtTest, RunsItsSqlTextAndTracesTheShortPattern) {
  struct Case {
    const char* entry;
    StringArray keys;
    int result;
    std::string value;
    std::string sql;
  };
  const Case cases[] = {
      {kTypeEntry,
       {"V1", "BSI"},
       1,
       "FLASH",
       "SELECT TYPETLCH FROM CALCTLCH WHERE VEHICULE = 'V1' AND NOMECU = 'BSI'"},
      // Two rows: the first is not taken.
      {kTypeEntry,
       {"V1", "ABS"},
       0,
       "",
       "SELECT TYPETLCH FROM CALCTLCH WHERE VEHICULE = 'V1' AND NOMECU = 'ABS'"},
      {kTypeEntry,
       {"BSI", "V1"},
       0,
       "",
       "SELECT TYPETLCH FROM CALCTLCH WHERE VEHICULE = 'BSI' AND NOMECU = 'V1'"},
      {kTypeEntry,
       {"O'V", "BSI"},
       1,
       "QUOTE",
       "SELECT TYPETLCH FROM CALCTLCH WHERE VEHICULE = 'O''V' AND NOMECU = 'BSI'"},
      // Empty keys are compared as empty texts, not left out.
      {kTypeEntry,
       {"", ""},
       1,
       "SANS CLE",
       "SELECT TYPETLCH FROM CALCTLCH WHERE VEHICULE = '' AND NOMECU = ''"},
      {kDescripEntry,
       {"V1", "F1", "E1", "R1"},
       1,
       "Flash BSI",
       "SELECT DESCRIPT FROM DESCTLCH WHERE VEHICULE = 'V1' AND FSAV = 'F1' AND EDITION = 'E1' "
       "AND REFLOG = 'R1'"},
      // Swapped FSAV and edition: each value is bound to its column.
      {kDescripEntry,
       {"V1", "E1", "F1", "R1"},
       1,
       "Inverse",
       "SELECT DESCRIPT FROM DESCTLCH WHERE VEHICULE = 'V1' AND FSAV = 'E1' AND EDITION = 'F1' "
       "AND REFLOG = 'R1'"},
      // Three of the four keys match a row.
      {kDescripEntry,
       {"V1", "F1", "E1", "R9"},
       0,
       "",
       "SELECT DESCRIPT FROM DESCTLCH WHERE VEHICULE = 'V1' AND FSAV = 'F1' AND EDITION = 'E1' "
       "AND REFLOG = 'R9'"},
      {kDescripEntry,
       {"V1", "F2", "E2", "R2"},
       0,
       "",
       "SELECT DESCRIPT FROM DESCTLCH WHERE VEHICULE = 'V1' AND FSAV = 'F2' AND EDITION = 'E2' "
       "AND REFLOG = 'R2'"},
      {kDescripEntry,
       {"V'1", "F'1", "E'1", "R'1"},
       1,
       "Guillemets",
       "SELECT DESCRIPT FROM DESCTLCH WHERE VEHICULE = 'V''1' AND FSAV = 'F''1' AND EDITION = "
       "'E''1' AND REFLOG = 'R''1'"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sql);
    TraceCapture traces;
    KelEventCapture events;
    // A starting text that no row holds: finding "" afterwards proves that the lookup emptied the
    // output.
    std::string value = "unchanged";
    EXPECT_EQ(call(c.entry, c.keys, value), c.result);
    EXPECT_EQ(value, c.value);
    EXPECT_EQ(events.queries(), StringArray{c.sql});
    // No row and two rows give the same trace, "Requete KO\n". The SQL text is not part of this
    // pattern, which is why it is checked through the captured queries above.
    const StringArray expected = c.result == 1 ? StringArray{c.entry, "resultat :", c.value, "\n"}
                                               : StringArray{c.entry, "Requete KO\n"};
    EXPECT_EQ(traces.messages(), expected);
    EXPECT_TRUE(NoQueryObjectLeft(type_));
    EXPECT_TRUE(NoQueryObjectLeft(descrip_));
  }
}

// Goes through three stages on the same two instances: open without a query object, open on a
// database without the tables, then closed. Each leaves its own second message, "erreur2\n",
// "Requete KO\n" or "erreur1\n", so the trace tells which stage was reached.
TEST_F(TchgtTest, FailsCleanlyWithoutQueryObjectTableOrConnection) {
  // Four keys serve both lookups; the one for the type reads only the first two.
  const StringArray keys{"V1", "F1", "E1", "R1"};
  const char* const entries[] = {kTypeEntry, kDescripEntry};
  for (const char* entry : entries) {
    SCOPED_TRACE(entry);
    // No query object: nothing runs, the value stays.
    AllocationFailure failure(0, 1);
    TraceCapture traces;
    KelEventCapture events;
    std::string value = "unchanged";
    EXPECT_EQ(call(entry, keys, value), 0);
    EXPECT_EQ(value, "unchanged");
    EXPECT_EQ(traces.messages(), (StringArray{entry, "erreur2\n"}));
    EXPECT_TRUE(events.queries().empty());
  }

  // The table files are missing: the query does not run.
  TestDatabase empty;
  // Opening succeeds without the table files, so these calls get as far as running the query.
  ASSERT_EQ(type_.open(empty.path()), 1);
  ASSERT_EQ(descrip_.open(empty.path()), 1);
  for (const char* entry : entries) {
    SCOPED_TRACE(entry);
    TraceCapture traces;
    std::string value = "unchanged";
    EXPECT_EQ(call(entry, keys, value), 0);
    // The one stage that empties the output: the lookup had its query object and tried the query,
    // while the other two stop before that.
    EXPECT_EQ(value, "");
    EXPECT_EQ(traces.messages(), (StringArray{entry, "Requete KO\n"}));
    EXPECT_TRUE(NoQueryObjectLeft(type_));
    EXPECT_TRUE(NoQueryObjectLeft(descrip_));
  }

  // Closing comes last because nothing below opens the instances again.
  type_.close();
  descrip_.close();
  for (const char* entry : entries) {
    SCOPED_TRACE(entry);
    TraceCapture traces;
    KelEventCapture events;
    std::string value = "unchanged";
    EXPECT_EQ(call(entry, keys, value), 0);
    EXPECT_EQ(value, "unchanged");
    EXPECT_EQ(traces.messages(), (StringArray{entry, "erreur1\n"}));
    // Requires that no event at all was captured, where the first loop looks at the queries alone.
    EXPECT_TRUE(events.events().empty());
  }
}

}  // namespace
