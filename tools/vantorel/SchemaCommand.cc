// vantorel schema: the columns of the tables of a database, with their types.
#include <string>

#include "Command.h"
#include "Console.h"
#include "DatabaseCheck.h"
#include "DatabaseChoice.h"
#include "EngineQuery.h"
#include "KelBD48F.h"

namespace {

// Builds one row per column of each table file in the database, or of the one table asked for, and
// hands the rows to the shared writer for aligned, CSV, TSV or JSON output. The arguments are
// checked and the database resolved before any table is read, and a failure there ends the run as
// a usage error. A table that cannot be read costs only its own rows: its error is kept, the loop
// goes on, and the exit status tells of it at the end.
const char kHelp[] =
    R"(Usage: vantorel [--db DIR] [--csv | --tsv | --json] [--no-header] [--raw] schema [TABLE]

Lists the columns of every table of the database (or of TABLE alone, named
without regard to case): table, column, type (text, number or logical) and
the lookups that read the column (on a terminal, wrapped to its width).
Exit status: 0 it ran, 1 no such table or one the engine cannot read (its
error text on stderr), 2 usage error or unreadable database.
)";

int RunSchema(const CommandLine& line, std::ostream& out, std::ostream& err) {
  const Options& options = line.options;
  if (line.words.size() > 2) return Usage(err, "schema takes one table: vantorel schema BUR_VEH");
  std::string wanted, error;
  if (line.words.size() == 2 && !InputText(line.words[1], options.raw, wanted, error)) {
    return Usage(err, "the table name: " + error);
  }
  Database database;
  if (!ResolveDatabase(options.database, "given by --db", database, err, error)) {
    return Usage(err, error);
  }
  QueryResult result;
  result.columns = {{"TABLE", "text"}, {"COLUMN", "text"}, {"TYPE", "text"}, {"READ_BY", "text"}};
  int status = kExitFound;
  std::vector<std::string> errors;
  bool seen = false;
  for (const TableFileName& entry : TableFiles(database.native)) {
    const std::string& table = entry.table;
    // An empty name filters nothing, so both no argument and an empty argument list every table.
    if (!wanted.empty() && !KelBD48F_SameName(table.c_str(), wanted.c_str())) continue;
    // Set before the read, so that a table that exists but cannot be read is not also reported as
    // missing below.
    seen = true;
    std::vector<QueryColumn> columns;
    std::size_t rows = 0;
    if (!ReadTableShape(database.native, entry.file, columns, rows, error)) {
      err << "vantorel: " << database.ShownText(error, options.raw) << "\n";
      // The JSON copy is made with raw off whatever the option, while the line on stderr follows
      // it.
      errors.push_back(database.ShownText(error, false));
      status = kExitQueryFailed;
      continue;
    }
    for (const QueryColumn& column : columns) {
      result.rows.push_back({{table, false},
                             {column.name, false},
                             {column.type, false},
                             {LookupsReading(table, column.name.c_str()), false}});
    }
  }
  if (!wanted.empty() && !seen) {
    err << "vantorel: no table " << Shown(wanted, options.raw) << " in " << database.shown()
        << " (vantorel tables lists them)\n";
    // Returns before WriteRows, so an unknown table leaves standard output empty, without even a
    // header.
    return kExitQueryFailed;
  }
  RowStyle style = RowStyleOf(options);
  style.width = StandardOutputWidth();
  WriteRows(out, result, style, database.shown(),
            errors.empty() ? JsonMembers() : JsonMembers{{"errors", JsonErrors(errors)}});
  return status;
}

}  // namespace

// The shell passes on only the session options listed here: after .mode value, .schema still
// prints its aligned table, because --value is not among them.
const Command kSchemaCommand = {
    "schema",
    "[OPTION...] schema [TABLE]",
    "the columns of the tables, with types",
    {"--db", "--json", "--csv", "--tsv", "--no-header", "--raw", "--help"},
    kHelp,
    &RunSchema,
};
