// Drives `vantorel shell` through its standard input, as a script does.
#include "ToolTest.h"

namespace {

using ShellCommandTest = VantorelToolTest;

// Runs the built program on the sample database with a script as its standard input, then compares
// exit status, standard output and standard error. The options given go between --db and the word
// shell, so a test can add to the command line but not put a word after shell. Because the input
// is not a terminal, no banner or prompt mixes with the output, which lets whole outputs be
// compared exactly, and a failed statement shows in the exit status.
ProcessResult Shell(const std::string& script, std::vector<std::string> options = {}) {
  options.insert(options.begin(), {"--db", kSample});
  options.push_back("shell");
  return RunProgram(ProgramDirectory() + VANTOREL_PROGRAM, options, script);
}

// One session carries its settings from line to line, so the order of the script matters: each
// .mode or .sql line changes how the later statements answer. The first query also has semicolons
// inside a line comment and a block comment, and only the one after the block comment may end it.
TEST_F(ShellCommandTest, SqlLookupsAndDotCommandsRunAsTheToolRunsThem) {
  const ProcessResult r = Shell(
      "SELECT CODE_VEH, NOMVEH\n"
      "  FROM BUR_VEH -- a comment; not the end\n"
      "  WHERE NOMVEH = 'Arvela' /* nor this; */;\n"
      "BdD_Bureau::getVehicule 0A\n"
      ".mode csv\n"
      "SELECT CODE_VEH FROM BUR_VEH LIMIT 2; SELECT COUNT(*) FROM COMPAT;\n"
      // A mode that a lookup does not take leaves its output as it is.
      "BdD_Bureau::getNomInterneVehicule \"3D\";\n"
      ".mode value\n"
      "BdD_Dependance::getDependancies A71 'INJ'\n"
      ".mode json\n"
      ".mode\n"
      "BdD_Bureau::getLangue FR\n"
      ".mode table\n"
      ".sql on\n"
      "BdD_Bureau::getVehicule 0A\n"
      ".sql\n"
      ".schema MENULOCK\n");
  EXPECT_EQ(r.status, 0) << r.err;
  // The two queries typed on one line give two CSV outputs, each with its own header. The lookup
  // after them still prints its usual result lines, since the csv option is not passed to a
  // command that does not take it. A bare .mode answers in plain text even while the mode is json.
  EXPECT_EQ(r.out,
            "CODE_VEH  NOMVEH\n"
            "--------  ------\n"
            "0A        Arvela\n"
            "(1 row)\n"
            "result: 1\n"
            "p_sNomVeh: \"Arvela\"\n"
            "CODE_VEH\n0A\n1B\n"
            "COUNT(*)\n18\n"
            "result: 1\n"
            "p_sNomInterne: \"D80\"\n"
            "3\nINJ|BSI|BVA|\n"
            "mode json\n"
            "{\n  \"lookup\": \"BdD_Bureau::getLangue\",\n  \"database\": \"" +
                kSample +
                "\",\n  \"result\": 1,\n  \"out\": {\"p_sLangue\": \"Fran\xC3\xA7"
                "ais\"}\n}\n"
                "result: 1\n"
                "p_sNomVeh: \"Arvela\"\n"
                "sql on\n"
                "TABLE     COLUMN  TYPE  READ_BY\n"
                "--------  ------  ----  ---------------------\n"
                "MENULOCK  NAME    text  BdD_Menu_Lock::isLock\n"
                "(1 row)\n");
  // The SQL text goes to stderr, which is why the exact comparison of standard output above does
  // not show it.
  EXPECT_NE(r.err.find("SQL: SELECT NOMVEH FROM BUR_VEH WHERE CODE_VEH = '0A'\n"),
            std::string::npos)
      << r.err;
}

// Every failure says why on stderr and the session goes on; a script that
// had one ends with status 1.
TEST_F(ShellCommandTest, AFailedStatementKeepsTheSessionGoing) {
  // The lines fail at different stages: the engine refuses the SQL, the tool refuses the lookup,
  // or the shell itself stops at an open quote or a wrong dot-command. The expected error is only
  // a part of the message, so the engine's own wording can vary.
  const struct {
    const char* line;
    const char* error;
  } failures[] = {
      {"SELEC CODE_VEH FROM BUR_VEH;", "vantorel: the query did not run: "},
      {"SELECT X FROM NOWHERE;", "vantorel: the query did not run: "},
      {"BdD_Bureau::getVehicule", "missing p_sCodeVeh"},
      {"BdD_Bureau::getVehicule \"0A", "is not closed"},
      {"BdD_Nothing::here 1", "unknown command BdD_Nothing::here"},
      {".bogus", "unknown command .bogus; .help lists them"},
      {".mode html", ".mode takes table, csv, tsv, json or value"},
      {".trace maybe", ".trace takes on or off"},
      {".schema A B", ".schema takes one table"},
      {".quit now", ".quit takes no argument"},
  };
  for (const auto& failure : failures) {
    SCOPED_TRACE(failure.line);
    // The good lookup on the second line shows that the session went on, which for .quit now also
    // shows that a refused .quit does not leave.
    const ProcessResult r = Shell(std::string(failure.line) + "\nBdD_Bureau::getVehicule 1B\n");
    // Still 1 although the last statement succeeded, because the session's failure mark is never
    // cleared.
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find(failure.error), std::string::npos) << r.err;
    EXPECT_NE(r.out.find("p_sNomVeh: \"Borrane\"\n"), std::string::npos) << r.out;
  }
  // A lookup that finds nothing and a check that finds problems ran well.
  const ProcessResult fine = Shell("BdD_Bureau::getVehicule ZZ\nSELECT CODE_VEH FROM BUR_VEH;\n");
  EXPECT_EQ(fine.status, 0) << fine.err;
  // Searching backwards from position 0 can match only at the start, so this checks that the
  // output begins with the empty lookup result; the query's rows follow it.
  EXPECT_EQ(fine.out.rfind("result: 0\np_sNomVeh: \"\"\n", 0), 0u) << fine.out;
}

TEST_F(ShellCommandTest, TheEndOfTheInputOrQuitEndsTheSession) {
  // Pairs of a script and its whole standard output. In the first, the carriage return is dropped
  // as the line is read, and the unfinished text is run once the input ends; the count 5 is set
  // right under its eight-character header, after seven blanks. In the second, nothing after .quit
  // is read.
  const std::pair<std::string, std::string> cases[] = {
      // A last text without ";" runs; CR LF line ends are line ends.
      {"SELECT COUNT(*)\r\nFROM BUR_VEH", "COUNT(*)\n--------\n       5\n(1 row)\n"},
      {".quit\nSELECT COUNT(*) FROM BUR_VEH;\n", ""},
      // Blanks and comments alone are no statement.
      {"\n  \n-- nothing\n;\n/* nor */ ;\n", ""},
  };
  for (const auto& [script, out] : cases) {
    SCOPED_TRACE(script);
    const ProcessResult r = Shell(script);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, out);
    EXPECT_EQ(r.err, "");
  }
}

// A bare .help prints the shell's own text, while .help with a topic runs the tool's help command,
// so the Usage line can come only from the second.
TEST_F(ShellCommandTest, HelpAndUsage) {
  const ProcessResult help = Shell(".help\n.help BdD_Bureau::getVehicule\n");
  EXPECT_EQ(help.status, 0) << help.err;
  EXPECT_NE(help.out.find(".mode [MODE]"), std::string::npos) << help.out;
  EXPECT_NE(help.out.find("Usage: vantorel [--db DIR]"), std::string::npos) << help.out;
  EXPECT_NE(help.out.find("BdD_Bureau::getVehicule p_sCodeVeh -> result p_sNomVeh"),
            std::string::npos)
      << help.out;

  // Goes around Shell, which puts shell last and so cannot give it an argument.
  const ProcessResult extra = OnSample({"shell", "more"});
  EXPECT_EQ(extra.status, 2);
  EXPECT_EQ(extra.err, "vantorel: shell takes no argument\n");
  // The shell takes no output format on its command line; inside a session .mode chooses it. The
  // script is empty because the option is refused before any line is read.
  const ProcessResult option = Shell("", {"--json"});
  EXPECT_EQ(option.status, 2);
  EXPECT_NE(option.err.find("--json does nothing for shell"), std::string::npos) << option.err;
}

// With --raw the lines are code page 1252 bytes, and so is the output.
TEST_F(ShellCommandTest, RawSessionsTakeAndGiveBytes) {
  // The literal is cut after \xE7 because a hex escape takes in every hex digit that follows, and
  // the a of "ais" is one. The byte E7 is the c with cedilla in code page 1252.
  const ProcessResult r = Shell(
      "BdD_Bureau::getCodeJava Fran\xE7"
      "ais\n",
      {"--raw"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "result: 1\np_sCodeLangue: \"FR\"\n");
}

}  // namespace
