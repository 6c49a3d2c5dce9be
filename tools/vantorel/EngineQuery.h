// One SQL text run through the table-access engine on a directory, with the
// whole result kept: column names and types, and every row's values as text.
//
//   QueryResult result;
//   std::string error;
//   if (!RunEngineQuery(directory, "SELECT * FROM BUR_VEH", result, error)) {
//     // error: the engine's GetErrorText(), e.g. "db/BUR_VEH.csv:3: ..."
//   }
#ifndef VANTOREL_TOOLS_VANTOREL_ENGINEQUERY_H_
#define VANTOREL_TOOLS_VANTOREL_ENGINEQUERY_H_

#include <string>
#include <vector>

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
