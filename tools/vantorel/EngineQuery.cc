/*
 * Runs SQL texts through the engine's database and table objects and hands the results over as
 * text cells. Open builds a fresh pair of objects, runs the text and notes the columns and the row
 * count; Next then moves the engine's current row forward. RunEngineQuery and ReadTableShape each
 * use a cursor for one call, the first to keep the rows, the second to keep just what Open noted.
 */
#include "EngineQuery.h"

#include <algorithm>

#include "KelBD48F.h"
#include "SqlText.h"

// Defined here because the unique_ptr members need the complete engine classes, which the header
// just declares.
EngineCursor::EngineCursor() = default;
EngineCursor::~EngineCursor() {
  // The query object before its database handle.
  table_.reset();
  database_.reset();
}

bool EngineCursor::Open(const std::string& directory, const std::string& sql, std::string& error) {
  // The old table object refers to the old database object, so it goes before that one is
  // replaced.
  table_.reset();
  database_ = std::make_unique<CDatabase_48F>("", "", nullptr);
  database_->SetChemin(directory.c_str());
  database_->SetCheminPrive(directory.c_str());
  table_ = std::make_unique<CTable_48F>(*database_, "");
  columns_.clear();
  // Set before the query runs: after a failed Open the cursor has no rows and Next returns false
  // at once.
  rows_ = read_ = 0;
  if (table_->ExecQuery(sql.c_str()) != 1) {
    error = table_->GetErrorText();
    return false;
  }
  for (int i = 0; i < table_->GetColumnCount(); ++i) {
    columns_.push_back({table_->GetColumnName(i), table_->GetColumnType(i)});
  }
  const int count = table_->GetRecordCount();
  rows_ = count > 0 ? static_cast<std::size_t>(count) : 0;
  return true;
}

bool EngineCursor::Next(std::vector<QueryCell>& cells) {
  if (read_ == rows_) return false;
  // The engine already stands on the first row after ExecQuery. With 3 rows, the first call does
  // not move, the next two move once each, and the fourth returns false.
  if (read_++ > 0) table_->MoveNext();
  cells.resize(columns_.size());
  for (std::size_t c = 0; c < columns_.size(); ++c) {
    const char* name = columns_[c].name.c_str();
    table_->GetStringValueAt(cells[c].text, name);
    cells[c].null = table_->IsNullAt(name) == 1;
  }
  return true;
}

bool RunEngineQuery(const std::string& directory, const std::string& sql, QueryResult& result,
                    std::string& error) {
  EngineCursor cursor;
  if (!cursor.Open(directory, sql, error)) return false;
  result = QueryResult();
  result.columns = cursor.columns();
  result.rows.reserve(cursor.rows());
  for (std::vector<QueryCell> cells; cursor.Next(cells);) result.rows.push_back(cells);
  return true;
}

bool ReadTableShape(const std::string& directory, const std::string& file,
                    std::vector<QueryColumn>& columns, std::size_t& rows, std::string& error) {
  EngineCursor cursor;
  if (!cursor.Open(directory, WholeTableSql(file), error)) return false;
  columns = cursor.columns();
  rows = cursor.rows();
  return true;
}

std::size_t ColumnIndex(const std::vector<QueryColumn>& columns, const std::string& name) {
  std::size_t at = 0;
  while (at < columns.size() && !KelBD48F_SameName(columns[at].name.c_str(), name.c_str())) ++at;
  return at;
}

std::string WholeTableSql(const std::string& file) {
  return SqlText("SELECT * FROM '", quoted(file), "'");
}

std::vector<TableFileName> TableFiles(const std::string& directory) {
  std::vector<TableFileName> files;
  KelBD48F_ListTableFiles(
      directory.c_str(),
      [](const char* file, const char* fault, void* context) {
        const std::string name = file;
        // Dropping the four characters of the extension turns BUR_VEH.csv into BUR_VEH.
        static_cast<std::vector<TableFileName>*>(context)->push_back(
            {name, name.substr(0, name.size() - 4), fault});
      },
      &files);
  std::sort(files.begin(), files.end(),
            [](const TableFileName& a, const TableFileName& b) { return a.file < b.file; });
  return files;
}
