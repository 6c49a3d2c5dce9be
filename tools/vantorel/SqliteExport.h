// Writes the tables of an engine database into one SQLite file, for the
// joins and grouping that the engine does not offer.
//
//   ExportSummary summary;
//   std::string error;
//   if (ExportToSqlite(directory, {"BUR_VEH.csv", "COMPAT.csv"}, "engine.sqlite",
//                      /*utf8=*/false, summary, error) != ExportOutcome::Written) {
//     // error says why
//   }
//
// Each table file NAME.csv becomes the table NAME, its columns declared with
// the engine's types (text, number, logical: SQLite gives them text and
// numeric affinity), its rows in file order. Texts keep their code page 1252
// bytes, or are converted to UTF-8 (names too) with `utf8`; a number is an
// integer when it is a whole number within 64 bits, else a real; a logical
// is 1 or 0; no value is NULL. Names are quoted as SQLite identifiers and
// values bound as parameters, so no name or value can change the SQL.
//
// The file is written under a temporary name beside `target` and renamed
// into place only when complete: on failure nothing is left, and a file
// that was there stays as it was.
#ifndef VANTOREL_TOOLS_VANTOREL_SQLITEEXPORT_H_
#define VANTOREL_TOOLS_VANTOREL_SQLITEEXPORT_H_

#include <cstddef>
#include <string>
#include <vector>

struct ExportSummary {
  std::size_t tables = 0;
  std::size_t rows = 0;  // of every table
};

enum class ExportOutcome {
  Written,
  TablesUnreadable,  // a table cannot be read, or two files name one table
  FileUnwritable,    // the SQLite file cannot be made or written
};

// Exports the table files `files` (file names of `directory`, each read by
// the engine) into the SQLite file `target` (native paths). On failure,
// `error` says why: for TablesUnreadable in the engine's words (code page
// 1252, the directory's path in it), for FileUnwritable without naming
// `target`.
ExportOutcome ExportToSqlite(const std::string& directory, const std::vector<std::string>& files,
                             const std::string& target, bool utf8, ExportSummary& summary,
                             std::string& error);

#endif  // VANTOREL_TOOLS_VANTOREL_SQLITEEXPORT_H_
