// SQL texts run through the table-access engine on a directory: a cursor
// that hands the rows one at a time, or the whole result kept (column names
// and types, and every row's values as text).
//
//   QueryResult result;
//   std::string error;
//   if (!RunEngineQuery(directory, "SELECT * FROM BUR_VEH", result, error)) {
//     // error: the engine's GetErrorText(), e.g. "db/BUR_VEH.csv:3: ..."
//   }
//
//   EngineCursor cursor;
//   if (cursor.Open(directory, "SELECT * FROM BUR_VEH", error)) {
//     for (std::vector<QueryCell> row; cursor.Next(row);) { /* row[i]: columns()[i] */ }
//   }
#ifndef VANTOREL_TOOLS_VANTOREL_ENGINEQUERY_H_
#define VANTOREL_TOOLS_VANTOREL_ENGINEQUERY_H_

#include <memory>
#include <string>
#include <vector>

class CDatabase_48F;
class CTable_48F;

struct QueryColumn {
  std::string name;  // its alias where the SQL gives one
  std::string type;  // "text", "number" or "logical"
};

struct QueryCell {
  std::string text;   // as the engine reads it as text ("" for no value)
  bool null = false;  // an empty number or logical field
};

struct QueryResult {
  std::vector<QueryColumn> columns;
  std::vector<std::vector<QueryCell>> rows;
};

// The rows of one SQL text, read one at a time from the engine's result, so
// that a caller keeps no more of them than it wants.
class EngineCursor {
 public:
  EngineCursor();
  ~EngineCursor();
  EngineCursor(const EngineCursor&) = delete;
  EngineCursor& operator=(const EngineCursor&) = delete;

  // Runs `sql` (code page 1252) on the directory `directory` (native path).
  // false, with `error` holding the engine's error text, when ExecQuery
  // returned 0.
  bool Open(const std::string& directory, const std::string& sql, std::string& error);
  // The columns of the result, in select-list order.
  const std::vector<QueryColumn>& columns() const { return columns_; }
  // The rows of the result, read or not.
  std::size_t rows() const { return rows_; }
  // The next row into `cells`, one cell per column; false after the last.
  bool Next(std::vector<QueryCell>& cells);

 private:
  std::unique_ptr<CDatabase_48F> database_;
  std::unique_ptr<CTable_48F> table_;
  std::vector<QueryColumn> columns_;
  std::size_t rows_ = 0;
  std::size_t read_ = 0;
};

// Runs `sql` (code page 1252) on the directory `directory` (native path).
// false, with `error` holding the engine's error text, when ExecQuery
// returned 0.
bool RunEngineQuery(const std::string& directory, const std::string& sql, QueryResult& result,
                    std::string& error);

// The columns and the row count of the table file `file` (a file name of the
// directory), as the engine reads it, without keeping its rows. false, with
// `error` holding the engine's error text, when the engine cannot read it.
bool ReadTableShape(const std::string& directory, const std::string& file,
                    std::vector<QueryColumn>& columns, std::size_t& rows, std::string& error);

// The place of the column named `name` (without regard to case, as the
// engine matches names) in `columns`; columns.size() when there is none.
std::size_t ColumnIndex(const std::vector<QueryColumn>& columns, const std::string& name);

// The SQL text that reads every row of the table file `file` (a file name of
// the directory), in file order.
std::string WholeTableSql(const std::string& file);

// A file that the engine takes for a table file by its name.
struct TableFileName {
  std::string file;   // NAME.csv, the extension in any case
  std::string table;  // NAME
  std::string fault;  // "" when it is a table, else why not: "not a regular file", ...
};

// The table files of the directory as the engine judges them
// (KelBD48F_ListTableFiles), in name order; none when it cannot be read.
std::vector<TableFileName> TableFiles(const std::string& directory);

#endif  // VANTOREL_TOOLS_VANTOREL_ENGINEQUERY_H_
