// Executor: runs a planned Statement on its Table and yields the rows of the
// result as row numbers into the shared table; no value is copied.
//
//   Result result;
//   Execute(statement, plan, table, scratch, result);
//   for (RowId row : result.rows) { /* result.table->value(row, column) */ }
//
// Rows come in file order, then DISTINCT keeps the first of equal rows, then
// ORDER BY sorts them stably (a missing value before every value). The rows
// are those of the access path with fewest rows, filtered by the rest of the
// condition, the most selective parts first; with no path, every row.
#ifndef VANTOREL_TABLES_EXECUTOR_H_
#define VANTOREL_TABLES_EXECUTOR_H_

#include <memory>
#include <vector>

#include "Parser.h"
#include "Planner.h"
#include "Table.h"

namespace kelbd48f {

struct Result {
  std::shared_ptr<const Table> table;
  std::vector<ResultColumn> columns;
  std::vector<RowId> rows;
};

// Working room of the executor, kept between runs to spare allocations.
struct ExecuteScratch {
  std::vector<RowId> candidates;
  std::vector<std::size_t> path_rows;               // rows of each access path
  std::vector<std::size_t> term_rows;               // rows of each condition's path, by Expr
  std::vector<std::pair<std::size_t, int>> checks;  // conditions left, by their rows
};

void Execute(const Statement& statement, const Plan& plan, std::shared_ptr<const Table> table,
             ExecuteScratch& scratch, Result& result);

// Everything a query needs besides its result, kept between queries of one
// database handle so that a lookup allocates little.
struct QueryScratch {
  ParseScratch parse;
  Statement statement;
  Plan plan;
  ExecuteScratch execute;
};

// LIKE: '%' matches any run of bytes, '_' one byte, every other byte itself.
bool MatchesLike(std::string_view text, std::string_view pattern);

}  // namespace kelbd48f

#endif  // VANTOREL_TABLES_EXECUTOR_H_
