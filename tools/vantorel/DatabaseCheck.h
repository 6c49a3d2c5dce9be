// `vantorel check`: whether a database directory is sound for the library.
//
//   DatabaseReport report = CheckDatabase(nativeDirectory);
//   for (const Problem& problem : report.problems) {
//     // problem.file "COMPAT.csv", problem.line 1,
//     // problem.message "column GROUPE is text; ... needs number"
//   }
//
// Every table file (NAME.csv, the extension in any case) that the engine
// takes for a table (TableFiles: a regular file inside the directory; any
// other is a problem in the engine's words, and is not opened) is read
// through (CheckTableFile: every fault, at most kProblemsPerFile of them),
// and every table and column of DatabaseSchema() must be there with a
// fitting type, and every table must fit the memory of a 32-bit process,
// where the library ships. Warnings (text that looks like UTF-8, several
// rows for the key of a single-row lookup, a table larger than the default
// table cache) do not make a database unsound.
#ifndef VANTOREL_TOOLS_VANTOREL_DATABASECHECK_H_
#define VANTOREL_TOOLS_VANTOREL_DATABASECHECK_H_

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "TableFileCheck.h"

constexpr std::size_t kProblemsPerFile = 20;

struct Problem {
  std::string file;      // the file's name in the directory (native form)
  std::size_t line = 0;  // 0: about the file as a whole (a missing file, say)
  Severity severity = Severity::Error;
  std::string message;  // code page 1252, like the engine's error texts
};

struct DatabaseReport {
  std::size_t tableFiles = 0;  // the NAME.csv files of the directory
  // First the problems of each file, in name order, then the tables and
  // columns missing or of the wrong type, in the schema's order.
  std::vector<Problem> problems;
  std::size_t errors = 0;    // the problems of Severity::Error, those not shown included
  std::size_t warnings = 0;  // the others shown
};

// How far a check has come: the table files checked of all, and their
// bytes read of all.
struct CheckProgress {
  std::size_t filesDone = 0;
  std::size_t files = 0;
  std::uint64_t bytesDone = 0;
  std::uint64_t bytes = 0;
};

// Checks the directory (native path), which can be read. `progress`, when
// set, is told how far the check has come as it goes.
DatabaseReport CheckDatabase(const std::string& directory,
                             const std::function<void(const CheckProgress&)>& progress = {});

// Whether the engine's copy of a table fits where the library ships, by
// the estimate of `report`: an error when its rows would need one block
// larger than a 32-bit process finds (about 600 MiB), a warning when it is
// larger than the library's default table cache (512 MiB).
std::vector<Problem> FitProblems(const std::string& file, const TableFileReport& report);

// Why a lookup that needs exactly one row found nothing, when one of its
// `queries` (the SQL texts it ran on the directory) found several rows of
// a table whose key it needs one row of: for each such query, the file,
// the lines of a few of the rows, the key and its values.
//   "BUR_VEH.csv lines 3 and 7 both have CODE_VEH '0A'; this lookup needs exactly one row"
std::vector<std::string> SeveralRowsFound(const std::string& directory, const std::string& lookup,
                                          const std::vector<std::string>& queries);

// The lookups that read the table (any case), or one column of it when
// `column` is not null: "BdD_Bureau::getVehicule, BdD_Bureau::getNomInterneVehicule";
// "" when none does.
std::string LookupsReading(const std::string& table, const char* column = nullptr);

// The keys whose values must name one row for a lookup: by table name.
const std::vector<std::pair<const char*, SingleRowKey>>& SingleRowKeys();

#endif  // VANTOREL_TOOLS_VANTOREL_DATABASECHECK_H_
