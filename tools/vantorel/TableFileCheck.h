// Reads one table file as the engine would, streaming, and tells every
// problem of it instead of stopping at the first: the faults that make the
// engine refuse the file (with the engine's texts), and warnings that it
// cannot give: text that looks like UTF-8 rather than code page 1252, bytes
// that code page 1252 leaves undefined, columns that no query can name, and
// keys that several rows share where a lookup needs exactly one row. It
// also estimates the memory the engine's copy of the table takes.
//
//   TableFileReport report = CheckTableFile(path, {{{"CODE_VEH"}, "BdD_Bureau::getVehicule"}}, 20);
//   for (const FileProblem& problem : report.problems) { /* problem.line, problem.message */ }
//
// Memory stays bounded by one record (at most the first 64 KiB of each of
// its fields are kept), the problems kept and the keys seen, whatever the
// size of the file.
#ifndef VANTOREL_TOOLS_VANTOREL_TABLEFILECHECK_H_
#define VANTOREL_TOOLS_VANTOREL_TABLEFILECHECK_H_

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "EngineQuery.h"

enum class Severity { Error, Warning };

struct FileProblem {
  std::size_t line = 0;  // counted from 1; 0 for the file as a whole
  Severity severity = Severity::Error;
  std::string message;  // code page 1252, as the engine's error texts
};

// Columns whose values together must name one row, and the lookups that
// need it.
struct SingleRowKey {
  std::vector<std::string> columns;
  std::string lookups;
};

struct TableFileReport {
  bool opened = false;              // false: the file could not be read (problems say why)
  std::vector<QueryColumn> header;  // the columns of the header, types as written
  std::size_t rows = 0;             // records after the header, blank ones at the end left out
  std::vector<FileProblem> problems;
  std::size_t errors = 0;  // problems of Severity::Error, those not kept included
  // An estimate of what the engine's copy of the table holds once loaded:
  // its rows, which it keeps in one block of memory, and all of it.
  std::uint64_t rowBytes = 0;
  std::uint64_t loadedBytes = 0;
};

// Checks the file (native path). At most `limit` problems are kept, in the
// order of the file; a last one tells how many more there are. `progress`,
// when set, is given the bytes read so far from time to time.
TableFileReport CheckTableFile(const std::string& path, const std::vector<SingleRowKey>& keys,
                               std::size_t limit,
                               const std::function<void(std::uint64_t)>& progress = {});

// The rows of a table file whose `columns` hold `values` (a number column's
// by value): how many, and the lines of the first `limit` of them. None
// when the file cannot be read or lacks a column.
struct KeyRows {
  std::size_t count = 0;
  std::vector<std::size_t> lines;
};
KeyRows RowsWithKey(const std::string& path, const std::vector<std::string>& columns,
                    const std::vector<std::string>& values, std::size_t limit);

#endif  // VANTOREL_TOOLS_VANTOREL_TABLEFILECHECK_H_
