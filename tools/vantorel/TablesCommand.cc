// vantorel tables: the tables of a database, their rows, columns and readers.
#include <string>

#include "Command.h"
#include "Console.h"
#include "DatabaseCheck.h"
#include "DatabaseChoice.h"
#include "EngineQuery.h"

namespace {

// Makes one result row for each table file of the chosen directory and hands the rows to the
// shared row writer. A file that cannot be read keeps its row with empty counts; its error text
// goes to stderr at once and into a list that is written after the loop. The help text and the run
// function meet in the command record at the end, through which the dispatcher reaches them.
const char kHelp[] =
    R"(Usage: vantorel [--csv | --tsv | --json] [--no-header] [--raw] tables [DIR]

Lists the tables of a database directory (DIR, else the --db directory or the
default database): each table file's name, its rows and columns as the engine
reads them, and the lookups that read it (on a terminal, wrapped to its
width). A file that the engine cannot read has no counts, and its error text
is on stderr (with --json, in "errors").
Exit status: 0 every table could be read, 1 one could not, 2 usage error or
unreadable directory.
)";

int RunTables(const CommandLine& line, std::ostream& out, std::ostream& err) {
  const Options& options = line.options;
  Database database;
  std::string error;
  if (!CommandDirectory(line, "tables", database, err, error)) return Usage(err, error);
  QueryResult result;
  result.columns = {
      {"TABLE", "text"}, {"ROWS", "number"}, {"COLUMNS", "number"}, {"READ_BY", "text"}};
  int status = kExitFound;
  std::vector<std::string> errors;
  for (const TableFileName& entry : TableFiles(database.native)) {
    const std::string& table = entry.table;
    std::vector<QueryColumn> columns;
    std::size_t rows = 0;
    const bool read = ReadTableShape(database.native, entry.file, columns, rows, error);
    if (!read) {
      err << "vantorel: " << database.ShownText(error, options.raw) << "\n";
      // Shown as if without --raw, because this copy goes into the JSON document, which stays
      // valid UTF-8 even then.
      errors.push_back(database.ShownText(error, false));
      // The loop goes on after a failure, so later tables are still listed.
      status = kExitQueryFailed;
    }
    // The second member of a cell marks a missing value: unread counts become null in JSON, while
    // a table without readers has an empty text.
    result.rows.push_back({{table, false},
                           {read ? std::to_string(rows) : "", !read},
                           {read ? std::to_string(columns.size()) : "", !read},
                           {LookupsReading(table), false}});
  }
  RowStyle style = RowStyleOf(options);
  style.width = StandardOutputWidth();
  WriteRows(out, result, style, database.shown(),
            errors.empty() ? JsonMembers() : JsonMembers{{"errors", JsonErrors(errors)}});
  return status;
}

}  // namespace

const Command kTablesCommand = {
    "tables",
    "[OPTION...] tables [DIR]",
    "the tables, their rows and readers",
    {"--db", "--json", "--csv", "--tsv", "--no-header", "--raw", "--help"},
    kHelp,
    &RunTables,
};
