// vantorel query: runs one SQL text and prints its rows.
#include <string>

#include "CallCapture.h"
#include "Command.h"
#include "DatabaseChoice.h"
#include "EngineQuery.h"
#include "SqlInput.h"

namespace {

// The figure of 1000 rows repeats RowWriter::kMeasuredRows, and the options repeat the list in
// kQueryCommand; a change to one needs the other.
const char kHelp[] =
    R"(Usage: vantorel [--db DIR] [--csv | --tsv | --json | --value] [--no-header] [--sql]
                [--raw] query SQL | - | @FILE

Runs one SQL text through the table-access engine on the database directory
and prints the rows as they are read: an aligned table (numbers right
aligned, the widths those of the first 1000 rows, then the row count), CSV
with a header of column names (--csv), tab-separated (--tsv), the first
column's values alone, one a line (--value), or JSON (--json): {"database":
..., "sql": [...] (with --sql), "columns": [{"name": ..., "type": ...}],
"rows": [[...]]}, numbers and logicals as JSON values, no value as null; a
query that did not run gives {"database": ..., "errors": [{"sql": ...,
"error": ...}]}. "-" reads the SQL text from standard input, "@FILE" from
the file, a regular file (UTF-8, unless --raw); at most 16 MiB of either are
read, and the engine takes texts of at most 1,000,000 bytes.
  vantorel query "SELECT CODE_VEH, NOMVEH FROM BUR_VEH ORDER BY NOMVEH"
  echo "SELECT COUNT(*) FROM COMPAT" | vantorel query -

The SQL that the engine accepts (read-only; keywords in any case):
  select  := SELECT [DISTINCT | ALL] ( * | COUNT(*) | item {, item} ) FROM table
             [WHERE expr] [ORDER BY key [ASC|DESC] {, key [ASC|DESC]}] [LIMIT n] [;]
  item    := column [[AS] alias]
  key     := column | alias | position in the select list (1, 2, ...)
  table   := name | 'file name'
  expr    := and {OR and}      and := not {AND not}      not := [NOT] atom
  atom    := ( expr ) | operand op operand | operand [NOT] BETWEEN operand AND operand
           | operand [NOT] IN ( operand {, operand} ) | operand IS [NOT] NULL
           | operand [NOT] LIKE 'pattern'          (% any run, _ one byte)
  op      := = | <> | != | < | <= | > | >=
  operand := column | 'text' (inner '' is one quote) | number (-1, 12, 2.50)
Blanks, tabs, line ends and comments (-- to the line end, /* ... */) separate
words; none is needed next to quotes, parentheses, commas and operators.
COUNT(*) stands alone in the select list. A table NAME is the file NAME.csv,
found without regard to case. LIKE keeps the case of letters: 'arv%' does
not find "Arvela", where the sqlite3 shell's LIKE ignores the case of ASCII
letters. A NUL byte in the text is refused.

Exit status: 0 the query ran (with rows or none), 1 it failed (the engine's
error text on stderr, with a caret under the place of a syntax error), 2 usage
error or unreadable database.
)";

int RunQuery(const CommandLine& line, std::ostream& out, std::ostream& err) {
  const Options& options = line.options;
  // The SQL text is the second word, so exactly two are needed. A text typed without shell quotes
  // falls apart into more words and ends here.
  if (line.words.size() != 2) {
    return Usage(err,
                 "query takes one SQL text: vantorel query \"SELECT * FROM BUR_VEH\" (or - for "
                 "standard input, @FILE for a file)");
  }
  std::string sql, error;
  if (!QueryText(line.words[1], options.raw, sql, error)) return Usage(err, error);
  Database database;
  if (!ResolveDatabase(options.database, "given by --db", database, err, error)) {
    return Usage(err, error);
  }
  // With --json the database is named in the JSON object instead, through head.
  if (options.sql && !options.json) {
    err << "database: " << database.shown() << " (" << database.source << ")\n";
  }
  // Declared outside the block below, since its rows are read after the capture has ended.
  EngineCursor cursor;
  bool ran;
  StringArray queries;
  {
    // Only these three options reach the capture; the others keep their defaults there.
    Options watched;
    watched.sql = options.sql;
    watched.json = options.json;
    watched.raw = options.raw;
    CallCapture capture(watched, err);
    // A NUL byte is looked for first. A non-empty error then short-circuits the next line, so the
    // engine never sees such a text and ran is false.
    error = NulByteFault(sql);
    ran = error.empty() && cursor.Open(database.native, sql, error);
    capture.Finish();
    // Copied out because capture ends with this block, while the SQL texts are still needed for
    // the JSON head.
    queries = capture.queries;
  }
  // Shared by both outcomes: a successful query passes these members to Begin, a failed one writes
  // them ahead of "errors".
  JsonMembers head = {{"database", JsonString(database.shown())}};
  if (options.sql) head.emplace_back("sql", JsonValues(queries, options.raw));
  if (!ran) {
    // The message and the caret go to the error stream in every form, so standard output holds
    // nothing but the JSON object, or nothing at all.
    err << "vantorel: the query did not run: " << database.ShownText(error, options.raw) << "\n"
        << Caret(error, sql, options.raw);
    if (options.json) {
      out << "{\n";
      for (const auto& [name, value] : head)
        out << "  " << JsonString(name) << ": " << value << ",\n";
      // The error text is asked for with raw off even under --raw, since JsonString takes UTF-8;
      // the SQL text follows the option through JsonValue.
      out << "  \"errors\": [{\"sql\": " << JsonValue(sql, options.raw)
          << ", \"error\": " << JsonString(database.ShownText(error, false)) << "}]\n}\n";
    }
    return kExitQueryFailed;
  }
  // The rows go out as they are read: the output never holds them all.
  RowWriter rows(out, RowStyleOf(options));
  rows.Begin(cursor.columns(), head);
  // One vector of cells serves every row. In the aligned form RowWriter still holds the first rows
  // until it knows the widths.
  for (std::vector<QueryCell> cells; cursor.Next(cells);) rows.Row(cells);
  rows.End();
  // The status says that the query ran, not that it found rows: an empty result ends here too.
  return kExitFound;
}

}  // namespace

const Command kQueryCommand = {
    "query",
    "[OPTION...] query SQL | - | @FILE",
    "run an SQL text, print the rows",
    {"--db", "--sql", "--json", "--csv", "--tsv", "--value", "--no-header", "--raw", "--help"},
    kHelp,
    &RunQuery,
};
