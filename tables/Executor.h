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
#include <new>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "KeptObjects.h"
#include "Parser.h"
#include "Planner.h"
#include "Table.h"
#include "ValueSets.h"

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
    names_.clear();
  }

  // The column read as `name`, without regard to case: its alias or name
  // first, then the table's name of a selected column; -1 when none. A
  // wide result finds it through a table of its names, built on first use,
  // so that reading every column of a row by name stays linear in them.
  int FindColumn(std::string_view name) const {
    // Inline: a lookup reads its values by name, from a narrow result.
    constexpr std::size_t kNarrow = 16;
    if (columns.size() > kNarrow) return FindInWide(name);
    for (std::size_t i = 0; i < columns.size(); ++i) {
      ++names_compared_;
      if (SameName(columns[i].name, name)) return static_cast<int>(i);
    }
    for (std::size_t i = 0; i < columns.size(); ++i) {
      ++names_compared_;
      if (columns[i].column != kCountColumn && SameName(TableName(i), name)) {
        return static_cast<int>(i);
      }
    }
    return -1;
  }
  // Names compared by FindColumn, for tests that reading a row by names
  // stays linear in its columns.
  std::size_t names_compared() const { return names_compared_; }

 private:
  // The table's name of result column `i` ("" for COUNT(*)).
  std::string_view TableName(std::size_t i) const {
    const int column = columns[i].column;
    return column != kCountColumn ? std::string_view(table->column(column).name())
                                  : std::string_view();
  }
  int FindInWide(std::string_view name) const;

  // (hash of the name in upper case, place): the result's names, then
  // those of the selected columns in the table (places from columns.size()
  // up), sorted.
  mutable std::vector<std::pair<std::uint64_t, std::size_t>> names_;
  mutable std::size_t names_compared_ = 0;
};

// Terms of an OR or an AND evaluated together: `groups` RangeGroups from
// `groups_first` in ExecuteScratch::groups, and the other terms, one by
// one, `rest` Exprs from `rest_first` in ExecuteScratch::rest.
struct GroupedTerms {
  std::size_t groups_first = 0;
  std::size_t groups = 0;
  std::size_t rest_first = 0;
  std::size_t rest = 0;
};

// Comparisons of one column with literals, as one set of ranges; with
// `negated`, terms that each hold outside their range (<>, NOT BETWEEN),
// the group holding where the set does not.
struct RangeGroup {
  int column = 0;
  bool negated = false;
  RangeSet ranges;
};

// Working room of the executor, kept between runs to spare allocations.
struct ExecuteScratch {
  // Lets go of what a large query left, before the room is kept for
  // another handle.
  void Trim();

  std::vector<RowId> candidates;
  std::vector<std::size_t> path_rows;               // rows of each access path
  std::vector<std::size_t> term_rows;               // rows of each condition's path, by Expr
  std::vector<std::pair<std::size_t, int>> checks;  // conditions left, by their rows
  // How each Expr is evaluated: kOneByOne, or an index into in_sets (IN)
  // or grouped (OR, AND).
  std::vector<std::int32_t> fast;
  std::vector<ValueSet> in_sets;
  std::vector<GroupedTerms> grouped;
  std::vector<RangeGroup> groups;
  std::vector<int> rest;
  std::vector<std::pair<std::uint64_t, int>> keyed_terms;  // grouping: (column and domain, term)
  std::vector<bool> gathered;                              // grouping: the terms in a group
  std::vector<std::pair<Value, RowId>> sorted;             // ORDER BY: a key's value by row
  std::vector<std::pair<std::size_t, std::size_t>> ties, next_ties;
  std::string text;  // a value read as text, for LIKE
  // Values compared by the last Execute (terms of the condition, sort
  // keys), for tests that a query's cost stays linear in its rows and terms.
  std::size_t comparisons = 0;
};
constexpr std::int32_t kOneByOne = -1;

// Thrown by Execute when an index of the table could not be built for want
// of memory (memory that other tables may hold): which columns it indexes.
// Nothing of the index is kept, so running the query again builds it anew.
class IndexOutOfMemory : public std::bad_alloc {
 public:
  static constexpr std::size_t kMaxColumns = 32;  // of a composite index
  IndexOutOfMemory(const std::size_t* columns, std::size_t count);
  const char* what() const noexcept override { return "out of memory building an index"; }
  // "FILE: out of memory building the index of column C (N rows)", or "of
  // columns A, B" for several.
  std::string Describe(const Table& table) const;

 private:
  std::size_t columns_[kMaxColumns];
  std::size_t count_;
};

// `parameters`: the values of the statement's literals (BindParameters).
void Execute(const Statement& statement, const Plan& plan, const std::vector<Value>& parameters,
             std::shared_ptr<const Table> table, ExecuteScratch& scratch, Result& result);

// LIKE: '%' matches any run of bytes, '_' one byte, every other byte itself.
bool MatchesLike(std::string_view text, std::string_view pattern);

}  // namespace kelbd48f

#endif  // VANTOREL_TABLES_EXECUTOR_H_
