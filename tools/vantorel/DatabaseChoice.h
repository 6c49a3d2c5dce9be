// Which database directory a command reads: the one given (--db, or the
// directory of check and tables), else the set-up's PathBdDMoteur= entry,
// else the sample database installed with the tool.
//
//   Database database;
//   std::string error;
//   if (!ResolveDatabase(options.database, "given by --db", database, err, error)) {
//     return Usage(err, error);
//   }
//   RunEngineQuery(database.native, sql, result, error);
#ifndef VANTOREL_TOOLS_VANTOREL_DATABASECHOICE_H_
#define VANTOREL_TOOLS_VANTOREL_DATABASECHOICE_H_

#include <optional>
#include <ostream>
#include <string>

#include "CommandLine.h"

// The environment variable that names the set-up file, and the set-up
// entry that names the database directory.
extern const char kSetupVariable[];
extern const char kPathKey[];

// The database directory of a command and where it comes from.
struct Database {
  std::string native;
  std::string source;
  bool fromSetup = false;

  std::string shown() const;
  // A text of the engine: the directory's path in it (as given, or made
  // absolute by the engine) shown as a path, the rest (values, table names)
  // as code page 1252.
  std::string ShownText(const std::string& text, bool raw) const;
};

// The directory given (`givenBy` says how), else the default one; false with
// `error` when it cannot be read. Says on `err` when the sample stands in.
bool ResolveDatabase(const std::optional<std::string>& given, const char* givenBy,
                     Database& database, std::ostream& err, std::string& error);

// For check and tables: the directory given to the command, else --db.
bool CommandDirectory(const CommandLine& line, const char* command, Database& database,
                      std::ostream& err, std::string& error);

#endif  // VANTOREL_TOOLS_VANTOREL_DATABASECHOICE_H_
