// What changed between two versions of an engine database, for the people
// who review a release: per table, the rows added, removed and changed and
// the columns added, removed or retyped, and, for the lookups that read a
// table that changed, arguments whose answer differs between the versions.
//
//   DatabaseDiff diff = DiffDatabases(oldDirectory, oldFiles, newDirectory, newFiles,
//                                     CallLookup);
//   for (const TableDiff& table : diff.tables) { /* table.added, table.examples ... */ }
//
// Tables are matched by name (without regard to case). Rows are matched by
// the key whose values name one row for a lookup (SingleRowKeys()), where
// the table has one and both versions have its columns: a row whose key is
// found in the other version with other values is changed. Elsewhere rows
// are matched whole: a row that changed is one removed and one added. Rows
// are compared on the columns both versions have, values as the engine
// reads them (2.50 and 2.5 are one number), so that a column added or
// removed shows as such and not as every row changed.
//
// Time and memory grow linearly with the tables: each version's rows are
// kept once, packed, and matched through hash tables.
#ifndef VANTOREL_TOOLS_VANTOREL_DATABASEDIFF_H_
#define VANTOREL_TOOLS_VANTOREL_DATABASEDIFF_H_

#include <cstddef>
#include <string>
#include <vector>

#include "EngineQuery.h"
#include "LookupTable.h"

// How many rows of each kind, and how many lookup arguments, a diff shows.
constexpr std::size_t kDiffRowExamples = 10;
constexpr std::size_t kDiffLookupExamples = 3;

enum class RowChange { Added, Removed, Changed };

struct RowExample {
  RowChange change;
  std::vector<QueryCell> oldRow;  // Removed, Changed: one cell per TableDiff::oldColumns
  std::vector<QueryCell> newRow;  // Added, Changed: one cell per TableDiff::newColumns
};

struct TableDiff {
  std::string name;         // as the new version names it (the old one's when it is gone)
  bool inOld = false;       // a table file of that name is in the old version
  bool inNew = false;       // ... in the new one
  std::string error;        // why a version of it could not be read ("": both were)
  bool errorInNew = false;  // the error is about the new version
  std::vector<QueryColumn> oldColumns, newColumns;
  std::vector<std::string> key;  // the key columns rows are matched by; empty: whole rows
  std::size_t oldRows = 0, newRows = 0;
  std::size_t added = 0, removed = 0, changed = 0;
  // The first kDiffRowExamples rows of each kind, in file order.
  std::vector<RowExample> examples;

  // Names of the columns only one version has, and of those whose type
  // changed, in the order of their version.
  std::vector<std::string> ColumnsAdded() const;
  std::vector<std::string> ColumnsRemoved() const;
  std::vector<std::string> ColumnsRetyped() const;
  bool Differs() const;
};

// One call of a lookup on one version.
struct LookupAnswer {
  CallOutcome outcome;
  std::vector<Value> values;  // the arguments, and the out-parameters as the call left them
};

// A lookup's answers to one set of arguments, different in the two versions.
struct LookupDifference {
  const LookupEntry* lookup = nullptr;
  LookupAnswer before, after;
};

struct DatabaseDiff {
  std::vector<TableDiff> tables;  // every table of either version, by name
  // For each lookup that reads a table that changed, up to
  // kDiffLookupExamples arguments whose answers differ, in the order of the
  // tool's table of lookups.
  std::vector<LookupDifference> lookups;

  bool Differs() const;
};

// Calls a lookup on a database directory (native path); the values hold its
// arguments and take its out-parameters.
using LookupCaller = CallOutcome (*)(const LookupEntry& entry, const std::string& directory,
                                     std::vector<Value>& values, void* context);

// Compares the table files `oldFiles` of `oldDirectory` with `newFiles` of
// `newDirectory` (file names, native paths), and tries the lookups through
// `call` on both versions with arguments taken from the rows that changed.
DatabaseDiff DiffDatabases(const std::string& oldDirectory,
                           const std::vector<std::string>& oldFiles,
                           const std::string& newDirectory,
                           const std::vector<std::string>& newFiles, LookupCaller call,
                           void* context);

#endif  // VANTOREL_TOOLS_VANTOREL_DATABASEDIFF_H_
