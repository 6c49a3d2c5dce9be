// `vantorel check`: whether a database directory is sound for the library.
//
//   DatabaseReport report = CheckDatabase(nativeDirectory);
//   // report.problems: each "DIR/COMPAT.csv:1: column GROUPE is text; ... needs number"
//
// Every table file (NAME.csv, the extension in any case) must parse, and
// every table and column of DatabaseSchema() must be there with a fitting
// type. A missing table is reported at line 1 of the file that should hold
// it, as are the faults of a header.
#ifndef VANTOREL_TOOLS_VANTOREL_DATABASECHECK_H_
#define VANTOREL_TOOLS_VANTOREL_DATABASECHECK_H_

#include <string>
#include <vector>

struct DatabaseReport {
  std::size_t tableFiles = 0;  // the NAME.csv files of the directory
  // One "file:line: fault" text each (code page 1252, like the engine's error
  // texts): first the files that do not parse, in name order, then the
  // tables and columns missing or of the wrong type, in the schema's order.
  std::vector<std::string> problems;
};

// Checks the directory (native path).
DatabaseReport CheckDatabase(const std::string& directory);

#endif  // VANTOREL_TOOLS_VANTOREL_DATABASECHECK_H_
