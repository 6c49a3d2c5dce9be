#include "EngineQuery.h"

#include <algorithm>

#include "KelBD48F.h"
#include "SqlText.h"

bool RunEngineQuery(const std::string& directory, const std::string& sql, QueryResult& result,
                    std::string& error) {
  CDatabase_48F database("", "", nullptr);
  database.SetChemin(directory.c_str());
  database.SetCheminPrive(directory.c_str());
  CTable_48F table(database, "");
  if (table.ExecQuery(sql.c_str()) != 1) {
    error = table.GetErrorText();
    return false;
  }
  result = QueryResult();
  for (int i = 0; i < table.GetColumnCount(); ++i) {
    result.columns.push_back({table.GetColumnName(i), table.GetColumnType(i)});
  }
  const int rows = table.GetRecordCount();
  if (rows > 0) table.MoveFirst();
  for (int r = 0; r < rows; ++r) {
    if (r > 0) table.MoveNext();
    std::vector<QueryCell>& cells = result.rows.emplace_back();
    for (const QueryColumn& column : result.columns) {
      QueryCell& cell = cells.emplace_back();
      table.GetStringValueAt(cell.text, column.name.c_str());
      cell.null = table.IsNullAt(column.name.c_str()) == 1;
    }
  }
  return true;
}

bool ReadTableShape(const std::string& directory, const std::string& file,
                    std::vector<QueryColumn>& columns, std::size_t& rows, std::string& error) {
  CDatabase_48F database("", "", nullptr);
  database.SetChemin(directory.c_str());
  database.SetCheminPrive(directory.c_str());
  CTable_48F table(database, "");
  if (table.ExecQuery(SqlText("SELECT * FROM '", quoted(file), "'").c_str()) != 1) {
    error = table.GetErrorText();
    return false;
  }
  columns.clear();
  for (int i = 0; i < table.GetColumnCount(); ++i) {
    columns.push_back({table.GetColumnName(i), table.GetColumnType(i)});
  }
  const int count = table.GetRecordCount();
  rows = count > 0 ? static_cast<std::size_t>(count) : 0;
  return true;
}

std::vector<TableFileName> TableFiles(const std::string& directory) {
  std::vector<TableFileName> files;
  KelBD48F_ListTableFiles(
      directory.c_str(),
      [](const char* file, const char* fault, void* context) {
        const std::string name = file;
        static_cast<std::vector<TableFileName>*>(context)->push_back(
            {name, name.substr(0, name.size() - 4), fault});
      },
      &files);
  std::sort(files.begin(), files.end(),
            [](const TableFileName& a, const TableFileName& b) { return a.file < b.file; });
  return files;
}
