// vantorel help: the general help, a command's and a lookup's.
#include <string>

#include "Command.h"

namespace {

// Ends right after "Usage:", since WriteGeneralHelp puts the usage lines between this text and
// kDetails.
const char kIntroduction[] =
    R"(vantorel: runs the lookups of the Vantorel library, raw SQL texts and database
checks on an engine database directory.

Usage:
)";

// After the commands.
const char kDetails[] =
    R"(
A lookup takes its input parameters as arguments, in the method's order; its
out-parameters take none and are printed by name after the result:
  vantorel BdD_Bureau::getVehicule 0A
A string-array parameter is its elements, one argument each, between "[" and
"]", each bracket an argument of its own: [ INJ BSI ], not [INJ BSI]. "[ ]" is
the empty list; inside a list "\]" stands for an element "]" (and "\\]" for
"\]"); any other argument, "[" and commas included, is an element as it is.

Options (each is refused by a command for which it does nothing):
  --db DIR     the database directory. Default: the set-up's PathBdDMoteur=
               entry when it has one, else the sample database of the tool
               (then said on stderr). For the call, the tool's own set-up
               names this directory too, so that lookups that open a
               connection of their own read it as well.
  --trace      a lookup's trace on stderr, one line per trace line (the
               messages of a line joined), after a line naming the database
  --sql        every SQL text sent to the engine on stderr, as "SQL: ..."
  --json       the output as one JSON document, always valid UTF-8, also when
               the command fails ({"errors": [{"error": ...}]} for a usage
               error); with --trace and --sql the trace lines and the SQL
               texts are in it instead of on stderr
  --value      a lookup: only the out-parameters' values, one a line, no quotes
               (a list: one element a line); query: the first column's values
  --csv, --tsv query, tables, schema: the rows as CSV, or tab-separated (tab,
               CR, LF and backslash in a value written \t, \r, \n, \\)
  --no-header  query, tables, schema: the rows only, without the column names
  --raw        values as code page 1252 bytes, unconverted, in and out; in
               JSON each byte from 0x80 on is written \u00XX (XX the byte)
  --sqlite FILE  export: the SQLite file to write
  --utf8       export: texts and names converted to UTF-8, not kept as bytes
  -h, --help   this help, or a command's: vantorel query --help
  -V, --version  the tool's version
  --           every later argument is a value, even one beginning with "--"

Values are code page 1252 in the database. The tool shows them as UTF-8 and
converts UTF-8 arguments to code page 1252; a character that code page 1252
has not is an error. Wherever values are shown for the eye (all but CSV and
JSON), control characters, backslashes and the five bytes that code page
1252 leaves undefined are written as C escapes (\n, \t, \\, \x1B, \x81); in
JSON these characters are \u00XX escapes. VANTOREL_SETUP, when set, must
name a set-up file.

Exit status:
  0  the lookup returned 1 (a string lookup: a text); query, tables, schema:
     they ran; check: no problem (warnings allowed)
  1  the lookup returned 0 (a string lookup: ""), its queries having run
     (when a key that the lookup needs one row of is on several rows, stderr
     names their file and lines); query, tables, schema: the engine could not
     answer; check: problems found
  2  a usage error, no database directory that can be read, or too little
     memory to finish
  3  a query of the lookup did not run: the engine's error text (file, line,
     fault) and the SQL text are on stderr (and in --json, "errors")
)";

// One line of the general help's usage: "  vantorel SYNOPSIS", the purpose
// after it in a column of its own.
void WriteUsageLine(std::ostream& out, const std::string& synopsis, const char* purpose) {
  const std::string call = "  vantorel " + synopsis;
  // The purpose starts at offset 51 where the call leaves room. The call for export is 43
  // characters long and gets 8 spaces; one of 60 gets the minimum of 2 and its purpose starts at
  // 62. The test adds to the size instead of subtracting from the column, because an unsigned
  // difference would wrap for a long call.
  const std::size_t column = 51;
  out << call << std::string(call.size() + 2 < column ? column - call.size() : 2, ' ') << purpose
      << "\n";
}

// Takes the topic for a command first and for a lookup second, so a command's name would win over
// an equal lookup name. Without a topic it prints the general help; a topic that is neither is a
// usage error.
int RunHelp(const CommandLine& line, std::ostream& out, std::ostream& err) {
  if (line.words.size() == 1) {
    WriteGeneralHelp(out);
    return kExitFound;
  }
  // words[0] is "help" itself, so more than two words means more than one topic.
  if (line.words.size() > 2) return Usage(err, "help takes one command: vantorel help query");
  const std::string& topic = line.words[1];
  for (const Command* command : Commands()) {
    if (topic != command->name) continue;
    // A command may have no text of its own, as kHelpCommand below: `vantorel help help` prints
    // the general help.
    if (command->help) {
      out << command->help;
    } else {
      WriteGeneralHelp(out);
    }
    return kExitFound;
  }
  // A null pointer means that no lookup has this name, and the topic falls through to the usage
  // error.
  if (const LookupEntry* entry = FindLookup(topic)) {
    WriteLookupHelp(out, *entry);
    return kExitFound;
  }
  return Usage(err, "no help on \"" + topic + "\"; vantorel list shows the lookups");
}

}  // namespace

// Joins the fixed texts with usage lines made from the command table, so a command that is in
// Commands() appears here without an edit to this file. RunHelp can call it further up because
// Command.h declares it.
void WriteGeneralHelp(std::ostream& out) {
  out << kIntroduction;
  // Running a lookup is no entry of Commands(), so its line is written by hand. Its call is 48
  // characters long, the longest that is still padded by the column rule: 3 spaces.
  WriteUsageLine(out, "[OPTION...] CLASS::METHOD ARGUMENT...", "run a lookup");
  for (const Command* command : Commands()) {
    WriteUsageLine(out, command->synopsis, command->purpose);
  }
  // The raw text begins with a line break, which leaves an empty line after the last usage line.
  out << kDetails;
}

// The empty braces stand where export lists its options, and the nullptr where it has its help
// text; RunHelp checks for that nullptr before printing.
const Command kHelpCommand = {
    "help",   "help [COMMAND | CLASS::METHOD]", "help on a command or a lookup", {}, nullptr,
    &RunHelp,
};
