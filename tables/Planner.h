// Planner: binds a parsed Statement to a Table and decides how its rows are
// reached.
//
//   Plan plan;
//   if (!PlanQuery(statement, table, plan, error)) { /* unknown column ... */ }
//
// Names are resolved without regard to case. Nothing of the plan depends on
// the values of the literals of the condition, only on their kinds (text
// or number), so one plan serves every text of the statement's shape. The
// conditions that an index can answer are collected as access paths: an
// equality of a column with a literal, an IN list of literals, an OR of
// such, and the ANDed equalities on several columns together (one probe of
// an index of those columns). The executor probes each path and takes the
// one with fewest rows.
#ifndef VANTOREL_TABLES_PLANNER_H_
#define VANTOREL_TABLES_PLANNER_H_

#include <string>
#include <vector>

#include "Parser.h"
#include "Table.h"

namespace kelbd48f {

struct ResultColumn {
  std::string name;  // the alias, else the column's name in the table file
  int column;        // in the table; kCountColumn for COUNT(*)
};
constexpr int kCountColumn = -1;

struct SortKey {
  int column;  // in the table
  bool descending;
};

// One index probe: rows whose `column` equals the value of parameter
// `parameter`, as part `term` of the condition asks.
struct Probe {
  int column;
  std::uint32_t parameter;
  int term;
};

// The rows of `count` probes from `first` in Plan::probes: their union,
// which holds every row that satisfies `term` (the whole condition or one of
// its top-level ANDed parts), exactly those with `exact`; or, `composite`,
// the rows that match all the probes at once through one index of their
// columns, exactly those that satisfy the probes' terms.
struct AccessPath {
  std::size_t first;
  std::size_t count;
  int term;
  bool exact;
  bool composite;
};

struct Plan {
  std::vector<ResultColumn> columns;
  std::vector<SortKey> sort;
  // Each path alone bounds the rows of the result; none: every row is read.
  std::vector<AccessPath> paths;
  std::vector<Probe> probes;
};

// False with `error` set when a name does not resolve. `plan` is emptied
// first, keeping the room of its vectors.
bool PlanQuery(Statement& statement, const Table& table, Plan& plan, std::string& error);

}  // namespace kelbd48f

#endif  // VANTOREL_TABLES_PLANNER_H_
