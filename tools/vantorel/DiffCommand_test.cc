// Runs `vantorel diff` on the sample database and edited copies of it
// (DatabaseDiff_test.cc tests the matching of rows).
#include <fstream>

#include "ToolTest.h"

namespace {

using DiffCommandTest = VantorelToolTest;

// The whole output is this one line, so any table or lookup part fails the test. The 25 counts the
// sample's tables and must follow when one is added.
TEST_F(DiffCommandTest, TheSameDatabaseDiffersInNothing) {
  const SampleCopy copy;
  const ProcessResult r = Vantorel({"diff", kSample, copy.path()});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "no difference in 25 tables\n");
  EXPECT_EQ(r.err, "");
}

// Shows the two ways a row can differ: in a value beside the key, and in the key itself. The whole
// text is compared, so the order of its parts counts too.
TEST_F(DiffCommandTest, ChangedRowsAndTheLookupAnswersTheyChange) {
  const SampleCopy copy;
  // CODE_VEH stays "0A", so the old and new rows still match and are reported as one changed row.
  copy.Edit("BUR_VEH.csv", "Arvela", "Arvella");
  // The newline before 11 ties the edit to the first field of a line, the key CODE. No old row
  // matches X1, so this one edit gives a row added and a row removed, and the lookup is tried with
  // both codes.
  copy.Edit("CODEERR.csv", "\n11,", "\nX1,");
  const ProcessResult r = Vantorel({"diff", kSample, copy.path()});
  EXPECT_EQ(r.status, 1) << r.err;
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.out,
            "BUR_VEH: 1 row changed (rows matched by CODE_VEH)\n"
            "  ~ CODE_VEH \"0A\": NOMVEH \"Arvela\" -> \"Arvella\"\n"
            "CODEERR: 1 row added, 1 removed (rows matched by CODE)\n"
            "  + CODE \"X1\", PHRASE \"Service non support\xC3\xA9\"\n"
            "  - CODE \"11\", PHRASE \"Service non support\xC3\xA9\"\n"
            "\n"
            "Lookups whose answers differ, tried with the values of the rows that changed:\n"
            "  BdD_Bureau::getVehicule p_sCodeVeh \"0A\"\n"
            "    old: result 1, p_sNomVeh \"Arvela\"\n"
            "    new: result 1, p_sNomVeh \"Arvella\"\n"
            "  BdD_CodeErreur::getPhraseCodeErreur p_sCode \"11\"\n"
            "    old: result 1, p_sPhrase \"Service non support\xC3\xA9\"\n"
            "    new: result 0, p_sPhrase \"\"\n"
            "  BdD_CodeErreur::getPhraseCodeErreur p_sCode \"X1\"\n"
            "    old: result 0, p_sPhrase \"\"\n"
            "    new: result 1, p_sPhrase \"Service non support\xC3\xA9\"\n"
            "\n"
            "2 of 25 tables differ\n");
}

TEST_F(DiffCommandTest, JsonTellsEveryTableColumnsAndLookups) {
  const SampleCopy copy;
  {
    // A column more at the end of every line.
    std::ifstream in(copy.file("BUR_VEH.csv"), std::ios::binary);
    std::string lines, line;
    // The loop's step clears `header` after the first line, so that line gets the column's name
    // and type and each later one the value 7.
    for (bool header = true; std::getline(in, line); header = false) {
      lines += line + (header ? ",EXTRA:number\n" : ",7\n");
    }
    in.close();
    std::ofstream(copy.file("BUR_VEH.csv"), std::ios::binary | std::ios::trunc) << lines;
  }
  // With the file gone the table is in the old database alone: new_rows is null rather than 0, and
  // its rows count as removed.
  std::filesystem::remove(copy.file("MENULOCK.csv"));
  const ProcessResult r = Vantorel({"--json", "diff", kSample, copy.path()});
  EXPECT_EQ(r.status, 1) << r.err;
  // These must come in this order; what lies between them, such as the row counts, is left open.
  // BUR_VEH has 0 rows changed although each line grew, since the new column is told in
  // columns_added.
  const std::string pieces[] = {
      "{\n  \"old\": ",
      "\"differs\": true,\n  \"tables\": [\n    {\"name\": \"BUR_LANG\", \"in_old\": true, "
      "\"in_new\": true, ",
      "\"key\": [\"CODE_VEH\"], \"added\": 0, \"removed\": 0, \"changed\": 0,\n     "
      "\"columns_added\": [\"EXTRA\"], \"columns_removed\": [], \"columns_retyped\": [],\n     "
      "\"examples\": []}",
      "{\"name\": \"MENULOCK\", \"in_old\": true, \"in_new\": false, \"old_rows\": ",
      "\"new_rows\": null, \"key\": [], \"added\": 0, \"removed\": ",
      "{\"change\": \"removed\", \"old\": {\"NAME\": ",
      "\"lookups\": [\n    {\"lookup\": \"BdD_Menu_Lock::isLock\", \"arguments\": {\"p_sMenu\": ",
      "\"old\": {\"result\": 1, \"out\": {}},\n     \"new\": {\"result\": 0, \"out\": {}}}",
  };
  std::size_t at = 0;
  for (const std::string& piece : pieces) {
    // Searching from the end of the last piece found checks the order too. A missing piece leaves
    // `at` where it was, so the later ones are still looked for.
    const std::size_t found = r.out.find(piece, at);
    EXPECT_NE(found, std::string::npos) << piece << "\nin\n" << r.out;
    if (found != std::string::npos) at = found + piece.size();
  }
  EXPECT_EQ(r.out.substr(r.out.size() - 4), "]\n}\n");
}

TEST_F(DiffCommandTest, ManyRowsShowTheFirstTenOfEachKind) {
  const SampleCopy copy;
  {
    std::ofstream table(copy.file("CODEERR.csv"), std::ios::app | std::ios::binary);
    // Keys N0 to N11 make 12 new rows: N0 to N9 are shown, the other two just counted.
    for (int i = 0; i < 12; ++i) table << "N" << i << ",phrase " << i << "\n";
  }
  const ProcessResult r = Vantorel({"diff", kSample, copy.path()});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.out.find("CODEERR: 12 rows added (rows matched by CODE)\n  + CODE \"N0\""),
            std::string::npos)
      << r.out;
  EXPECT_NE(r.out.find("  + CODE \"N9\", PHRASE \"phrase 9\"\n  ... and 2 more added\n"),
            std::string::npos)
      << r.out;
  // Sought in the whole output, so the lookup part may not name N10 either.
  EXPECT_EQ(r.out.find("N10"), std::string::npos);
}

TEST_F(DiffCommandTest, WhatCannotBeComparedIsAnError) {
  const SampleCopy copy;
  // A word in a number column makes the engine refuse the table, and the error has to name the
  // file and the line.
  copy.Edit("COMPAT.csv", ",2,5,", ",two,5,");
  const ProcessResult unreadable = Vantorel({"diff", kSample, copy.path()});
  EXPECT_EQ(unreadable.status, 2);
  EXPECT_NE(unreadable.err.find("vantorel: COMPAT cannot be compared: "), std::string::npos)
      << unreadable.err;
  EXPECT_NE(unreadable.err.find("COMPAT.csv:2"), std::string::npos) << unreadable.err;
  const ProcessResult json = Vantorel({"--json", "diff", kSample, copy.path()});
  EXPECT_EQ(json.status, 2);
  EXPECT_NE(json.out.find("\n  \"errors\": [{\"error\": \"COMPAT cannot be compared: "),
            std::string::npos)
      << json.out;

  // The last case names a readable directory twice, so --db alone is at fault.
  const std::pair<std::vector<std::string>, const char*> usage[] = {
      {{"diff", kSample}, "diff takes two database directories"},
      {{"diff", kSample, copy.file("missing")}, "(given to diff as NEW)"},
      {{"--db", kSample, "diff", kSample, kSample}, "--db does nothing for diff"},
  };
  for (const auto& [args, message] : usage) {
    const ProcessResult r = Vantorel(args);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err.find(message), std::string::npos) << r.err;
  }
}

}  // namespace
