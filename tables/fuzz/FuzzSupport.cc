/*
 * Runs one query from text to rows and aborts the process as soon as a rule does not hold.
 * RunOnTable prepares and plans the text, then executes it by its plan and again as a plain scan,
 * and compares the two. COUNT(*) results are checked by shape and returned early; other results
 * are checked row by row and value by value against the table. The scratch is static, so calls
 * share it and must not overlap across threads.
 */
#include "FuzzSupport.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <utility>
#include <vector>

#include "Executor.h"
#include "Shape.h"

namespace kelbd48f::fuzz {

void Check(bool holds, const std::string& what) {
  if (holds) return;
  std::fprintf(stderr, "engine rule broken: %s\n", what.c_str());
  std::abort();
}

bool RunOnTable(std::string_view sql, const std::shared_ptr<const Table>& table,
                std::vector<RowId>& rows, std::string& error) {
  // Kept between runs, as a database handle keeps its own: what one query
  // leaves behind must not change the next.
  static QueryScratch scratch;
  error.clear();
  rows.clear();
  // Planning runs only if preparing succeeded, and both refuse through the same error text.
  if (!PrepareShape(sql, scratch, error) || !PlanShape(scratch, table, error)) {
    Check(!error.empty(), "a refused query says why");
    return false;
  }
  const PreparedStatement& prepared = scratch.shape();
  Result result;
  Execute(prepared.statement, prepared.plan, scratch.parameters, table, scratch.execute, result);
  Check(!result.columns.empty(), "a result has columns");

  // The same query reading every row: the access paths through the indexes
  // must give exactly the rows of the plain scan.
  Plan scan = prepared.plan;
  scan.paths.clear();
  scan.probes.clear();
  Result scanned;
  Execute(prepared.statement, scan, scratch.parameters, table, scratch.execute, scanned);
  // The comparison covers row order too, since the copied plan keeps its sort.
  Check(result.rows == scanned.rows && result.count == scanned.count,
        "index probes give the rows of a scan");
  if (prepared.statement.count) {
    // Every limit but 0, a negative one included, expects one row.
    Check(result.columns.size() == 1 && result.columns[0].column == kCountColumn &&
              result.count <= table->row_count() &&
              result.rows.size() == (prepared.statement.limit == 0 ? 0u : 1u),
          "COUNT(*) gives one row of one count");
    rows = std::move(result.rows);
    return true;
  }
  if (prepared.statement.limit >= 0) {
    Check(result.rows.size() <= static_cast<std::uint64_t>(prepared.statement.limit),
          "LIMIT keeps at most its rows");
  }

  std::vector<RowId> file_order;
  // Row ids are gathered in table order, which must be ascending for the binary search below.
  for (std::size_t i = 0; i < table->row_count(); ++i) file_order.push_back(table->row(i));
  Check(result.rows.size() <= file_order.size(), "no more rows than the table");
  std::set<std::vector<std::pair<bool, std::string>>> seen;
  for (std::size_t i = 0; i < result.rows.size(); ++i) {
    const RowId row = result.rows[i];
    Check(std::binary_search(file_order.begin(), file_order.end(), row), "rows are table rows");
    if (prepared.plan.sort.empty()) {
      // Strictly less, so a repeated row id fails here as well.
      Check(i == 0 || result.rows[i - 1] < row, "rows come in file order");
    }
    std::vector<std::pair<bool, std::string>> values;
    for (const ResultColumn& column : result.columns) {
      Check(column.column >= 0 && static_cast<std::size_t>(column.column) < table->column_count(),
            "result columns are table columns");
      const Value value = table->value(row, static_cast<std::size_t>(column.column));
      Check(value.type == table->column(column.column).type(), "values have their column's type");
      std::string text;
      AppendText(text, value);
      Check(!value.null || text.empty(), "no value reads as the empty text");
      // The null flag is part of the key, so a missing value (true, "") and an empty text (false,
      // "") do not make two rows equal.
      values.emplace_back(value.null, std::move(text));
    }
    const bool first = seen.insert(std::move(values)).second;
    Check(first || !prepared.statement.distinct, "DISTINCT keeps no two equal rows");
  }
  rows = std::move(result.rows);
  return true;
}

}  // namespace kelbd48f::fuzz
