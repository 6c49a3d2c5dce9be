// vantorel export: the database written into one SQLite file.
#include <string>

#include "Command.h"
#include "Console.h"
#include "DatabaseChoice.h"
#include "EngineQuery.h"
#if defined(VANTOREL_WITH_SQLITE)
#include "SqliteExport.h"
#endif

namespace {

// The Windows build has no SQLite: Debian has no MinGW build of it.
#if defined(VANTOREL_WITH_SQLITE)
#define EXPORT_AVAILABILITY ""
#else
// Being a string literal, it is joined at compile time to the raw literals around it in kHelp, so
// the help of such a build says that it cannot export.
#define EXPORT_AVAILABILITY "This build of the tool has no SQLite: it cannot export.\n"
#endif

const char kHelp[] =
    R"(Usage: vantorel [--db DIR] [--utf8] export --sqlite FILE

Writes every table of the database into one SQLite file, for the joins and
grouping that the engine does not offer (the sqlite3 shell, a browser of
SQLite files). Each table file NAME.csv becomes the table NAME, its columns
declared with their types (text, number, logical), its rows in file order:
a number as an integer when it is a whole number within 64 bits, else as a
real; a logical as 1 or 0; no value as NULL. Texts keep their code page 1252
bytes, or with --utf8 are converted to UTF-8 (names too), as the sqlite3
shell shows them. FILE is written under a temporary name beside it and
renamed into place when complete: a failed export leaves nothing, and a FILE
that was there is replaced only by a complete one.
  vantorel --db DIR --utf8 export --sqlite engine.sqlite
  sqlite3 engine.sqlite "SELECT VEHICULE, COUNT(*) FROM COMPAT GROUP BY VEHICULE"
)" EXPORT_AVAILABILITY R"(
Exit status: 0 written, 1 a table could not be read (the engine's error text
on stderr) or the file could not be written, 2 usage error or unreadable
database.
)";

// Checks the arguments, then the database, and starts the export last, so a usage error never
// touches FILE. A build without SQLite uses nothing but `err`, hence the [[maybe_unused]] on the
// other two.
int RunExport([[maybe_unused]] const CommandLine& line, [[maybe_unused]] std::ostream& out,
              std::ostream& err) {
#if defined(VANTOREL_WITH_SQLITE)
  const Options& options = line.options;
  // The command's own name is words[0], so a size of 1 means no further argument.
  if (line.words.size() != 1) return Usage(err, "export takes no argument besides --sqlite FILE");
  if (!options.sqlite) return Usage(err, "export needs the file to write: export --sqlite FILE");
  std::string target;
  if (!NativePath(*options.sqlite, target)) {
    return Usage(err, "the file " + *options.sqlite + " cannot be named in the system's code page");
  }
  Database database;
  std::string error;
  if (!ResolveDatabase(options.database, "given by --db", database, err, error)) {
    return Usage(err, error);
  }
  // A file named like a table that is none (a directory, say) is left to
  // the engine, which tells why it cannot read it.
  std::vector<std::string> files;
  // Entries with a fault are passed on as well. A directory X.csv thus makes the export fail with
  // the engine's reason, instead of being left out of the SQLite file unnoticed.
  for (const TableFileName& entry : TableFiles(database.native)) files.push_back(entry.file);
  ExportSummary summary;
  // `error` is filled for either kind of failure, and the outcome tells whether it speaks of the
  // tables or of the file. Written and TablesUnreadable return from their cases; FileUnwritable
  // leaves the switch for the message below it.
  switch (ExportToSqlite(database.native, files, target, options.utf8, summary, error)) {
    case ExportOutcome::Written:
      out << "wrote " << Plural(summary.tables, "table") << ", " << Plural(summary.rows, "row")
          << " of " << database.shown() << " into " << DisplayPath(target) << "\n";
      return kExitFound;
    case ExportOutcome::TablesUnreadable:
      err << "vantorel: nothing written: " << database.ShownText(error, false) << "\n";
      return kExitQueryFailed;
    case ExportOutcome::FileUnwritable:
      break;
  }
  err << "vantorel: cannot write " << DisplayPath(target) << ": " << error << "\n";
  return kExitQueryFailed;
#else
  return Usage(err, "this build of the tool has no SQLite: it cannot export");
#endif
}

}  // namespace

// The braces list the options that export accepts. One that is not there, such as --json, is
// refused as doing nothing for export, so a new option that RunExport reads has to be added here
// too.
const Command kExportCommand = {
    "export",
    "[OPTION...] export --sqlite FILE",
    "the database as one SQLite file",
    {"--db", "--sqlite", "--utf8", "--help"},
    kHelp,
    &RunExport,
};
