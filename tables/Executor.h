// Executor: runs a planned Statement on its Table and yields the rows of the
// result as row numbers into the shared table; no value is copied.
//
//   Result result;
//   Execute(statement, plan, parameters, table, scratch, result);
//   for (RowId row : result.rows) { /* result.table->value(row, column) */ }
//
// Rows come in file order, then DISTINCT keeps the first of equal rows, then
// ORDER BY sorts them stably (a missing value before every value), then
// LIMIT keeps the first; COUNT(*) gives one row holding their count. The rows
// are those of the access path with fewest rows, filtered by the rest of the
// condition, the most selective parts first; with no path, every row.
#ifndef VANTOREL_TABLES_EXECUTOR_H_
#define VANTOREL_TABLES_EXECUTOR_H_

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Parser.h"
#include "Planner.h"
#include "Table.h"

namespace kelbd48f {

struct Result {
  std::shared_ptr<const Table> table;
  std::vector<ResultColumn> columns;
  std::vector<RowId> rows;
  std::size_t count = 0;  // COUNT(*): the value of its column

  // Empties the result (its table let go of), keeping the room of its vectors.
  void Clear() {
    table.reset();
    columns.clear();
    rows.clear();
    count = 0;
  }
};

// The literals of one IN list at `first` in ExecuteScratch::numbers, sorted;
// count 0 when the list is compared literal by literal.
struct NumberList {
  std::size_t first = 0;
  std::uint32_t count = 0;
};

// Working room of the executor, kept between runs to spare allocations.
struct ExecuteScratch {
  std::vector<RowId> candidates;
  std::vector<std::size_t> path_rows;               // rows of each access path
  std::vector<std::size_t> term_rows;               // rows of each condition's path, by Expr
  std::vector<std::pair<std::size_t, int>> checks;  // conditions left, by their rows
  std::vector<NumberList> number_lists;             // by Expr
  std::vector<Value> numbers;
  std::string text;  // a value read as text, for LIKE
};

// `parameters`: the values of the statement's literals (BindParameters).
void Execute(const Statement& statement, const Plan& plan, const std::vector<Value>& parameters,
             std::shared_ptr<const Table> table, ExecuteScratch& scratch, Result& result);

// LIKE: '%' matches any run of bytes, '_' one byte, every other byte itself.
bool MatchesLike(std::string_view text, std::string_view pattern);

}  // namespace kelbd48f

#endif  // VANTOREL_TABLES_EXECUTOR_H_
