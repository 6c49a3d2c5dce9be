/*
 * Flattens query results into plain strings that outlive the query object and handle they came
 * from; RunQueryAt sets up a handle for RunQuery, which collects the rows through ReadRows.
 */
#include "EngineRows.h"

std::vector<std::string> ReadRows(CTable_48F& table) {
  std::vector<std::string> rows;
  table.MoveFirst();
  // A count of 0 or -1 gives no rows.
  for (int row = 0; row < table.GetRecordCount(); ++row) {
    std::string line;
    for (int column = 0; column < table.GetColumnCount(); ++column) {
      std::string value;
      table.GetStringValueAt(value, table.GetColumnName(column));
      // An empty value keeps its place: "a", "" and "c" give "a||c".
      line += (column == 0 ? "" : "|") + value;
    }
    rows.push_back(line);
    table.MoveNext();
  }
  return rows;
}

QueryOutcome RunQuery(CDatabase_48F& base, const std::string& sql) {
  CTable_48F table(base, "");
  QueryOutcome outcome;
  outcome.ran = table.ExecQuery(sql.c_str());
  outcome.count = table.GetRecordCount();
  outcome.rows = ReadRows(table);
  outcome.error = table.GetErrorText();
  return outcome;
}

QueryOutcome RunQueryAt(const std::string& path, const std::string& sql) {
  CDatabase_48F base("", "", nullptr);
  base.SetChemin(path.c_str());
  return RunQuery(base, sql);
}
