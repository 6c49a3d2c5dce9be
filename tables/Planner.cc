/*
 * Turns the names in a parsed condition, select list and ORDER BY into column numbers of one
 * table, then lists the index probes that can bound the result. The steps share the plan being
 * filled: result columns come first because ORDER BY looks names and positions up in them, and
 * operands get their column numbers before probes are built from them. Probes lie in one flat
 * vector, and a path is a range of it, so code that gives up on a path must cut the vector back to
 * where it began.
 */
#include "Planner.h"

#include <algorithm>

namespace kelbd48f {

namespace {

class QueryPlanner {
 public:
  QueryPlanner(Statement& statement, const Table& table, Plan& plan, std::string& error)
      : statement_(statement), table_(table), plan_(plan), error_(error) {}

  // The order matters: ResolveOrder reads plan_.columns, and CollectPaths uses the column numbers
  // that ResolveOperands stores. A failure stops the run with the plan partly filled, so its
  // contents count only when this returns true.
  bool Run() {
    if (!ResolveColumns() || !ResolveOperands() || !ResolveOrder()) return false;
    if (statement_.where >= 0) CollectPaths();
    return true;
  }

 private:
  bool Fail(const std::string& message) {
    error_ = message;
    return false;
  }
  bool UnknownColumn(const std::string& name) {
    std::string error =
        "no column " + name + " in table " + statement_.table + " (" + table_.file() + ")";
    // Blanks around a name in the header are part of it, and hard to see.
    for (std::size_t i = 0; i < table_.column_count(); ++i) {
      const std::string& column = table_.column(i).name();
      const std::size_t first = column.find_first_not_of(" \t");
      if (first == std::string::npos) continue;
      const std::size_t last = column.find_last_not_of(" \t");
      // Compares the name without its outer blanks: for a header " PF ", first is 1 and last is 2,
      // so the two characters "PF" are compared.
      if (SameName(std::string_view(column).substr(first, last + 1 - first), name)) {
        error += "; its header has '" + column + "', which a blank makes another name";
        break;
      }
    }
    return Fail(error);
  }

  bool ResolveColumns() {
    if (statement_.count) {
      plan_.columns.push_back(ResultColumn{"COUNT(*)", kCountColumn});
      return true;
    }
    if (statement_.star) {
      for (std::size_t i = 0; i < table_.column_count(); ++i) {
        plan_.columns.push_back(ResultColumn{table_.column(i).name(), static_cast<int>(i)});
      }
      return true;
    }
    for (const SelectItem& item : statement_.items) {
      const int column = table_.FindColumn(item.column);
      if (column < 0) return UnknownColumn(item.column);
      plan_.columns.push_back(
          ResultColumn{item.alias.empty() ? table_.column(column).name() : item.alias, column});
    }
    return true;
  }

  bool ResolveOperands() {
    for (Operand& operand : statement_.operands) {
      if (operand.kind != Operand::Kind::Column) continue;
      operand.column = table_.FindColumn(operand.name);
      if (operand.column < 0) return UnknownColumn(operand.name);
    }
    return true;
  }

  // Names are looked up among the result columns before the table's own. With SELECT PF A, LG PF,
  // ORDER BY PF therefore sorts by LG, the column whose alias is PF.
  bool ResolveOrder() {
    for (const OrderKey& key : statement_.order) {
      int column = -1;
      if (key.position > 0) {
        if (static_cast<std::size_t>(key.position) > plan_.columns.size()) {
          return Fail("ORDER BY position " + std::to_string(key.position) +
                      " is beyond the select list of " + std::to_string(plan_.columns.size()) +
                      " columns");
        }
        column = plan_.columns[key.position - 1].column;
      } else if (key.position == 0 && !key.name.empty()) {
        for (const ResultColumn& result : plan_.columns) {
          if (SameName(result.name, key.name)) {
            column = result.column;
            break;
          }
        }
        // A key may also be a table column that the select list leaves out.
        if (column < 0) column = table_.FindColumn(key.name);
        if (column < 0) return UnknownColumn(key.name);
      } else {
        return Fail("ORDER BY position 0 is not in the select list");
      }
      // A later key of a column already sorted by never decides.
      bool sorted = false;
      // Keys are compared by resolved column, so a name, an alias and a position that mean the
      // same column count as one. The first one's direction stands: ORDER BY PF, PF DESC sorts
      // ascending.
      for (const SortKey& earlier : plan_.sort) sorted = sorted || earlier.column == column;
      if (!sorted) plan_.sort.push_back(SortKey{column, key.descending});
    }
    return true;
  }

  // An equality of a column with a literal that the column's index can
  // answer; false for the rest (a text column against a number compares by
  // value, which the byte-keyed index cannot).
  bool EqualityProbe(const Operand& a, const Operand& b, Probe& probe) const {
    const Operand* column = &a;
    const Operand* literal = &b;
    // Lets 'FR' = CODE_PAY give the same probe as CODE_PAY = 'FR'. Two literals or two columns
    // still fail the test that follows.
    if (column->kind != Operand::Kind::Column) std::swap(column, literal);
    if (column->kind != Operand::Kind::Column || literal->kind == Operand::Kind::Column) {
      return false;
    }
    if (table_.column(column->column).type() == ColumnType::Text &&
        literal->kind != Operand::Kind::Text) {
      return false;
    }
    // The term stays -1 here, since this method sees only operands; the caller sets it to the
    // expression's index.
    probe = Probe{column->column, literal->parameter, -1};
    return true;
  }

  // Only for kinds whose `first` counts into operands; for Or, And and Not it counts into
  // children.
  const Operand& OperandAt(const Expr& expr, std::uint32_t i) const {
    return statement_.operands[expr.first + i];
  }

  // Appends to plan_.probes probes whose rows hold every row that satisfies
  // the expression; false (probes as they were) when it gives no such bound.
  // `exact` is cleared when the rows may be more than those.
  bool Probes(int index, bool& exact) {
    const Expr& expr = statement_.exprs[index];
    const std::size_t before = plan_.probes.size();
    bool bounded = false;
    switch (expr.kind) {
      case ExprKind::Compare: {
        Probe probe;
        bounded = expr.op == CompareOp::Equal &&
                  EqualityProbe(OperandAt(expr, 0), OperandAt(expr, 1), probe);
        probe.term = index;
        if (bounded) plan_.probes.push_back(probe);
        break;
      }
      case ExprKind::In:
        bounded = !expr.negated;
        // Operand 0 is the subject, so the list starts at 1. One entry that cannot be probed
        // spoils the whole list, because its rows would be missing from the union.
        for (std::uint32_t i = 1; bounded && i < expr.count; ++i) {
          Probe probe;
          bounded = EqualityProbe(OperandAt(expr, 0), OperandAt(expr, i), probe);
          probe.term = index;
          if (bounded) plan_.probes.push_back(probe);
        }
        break;
      case ExprKind::Or:
        bounded = true;
        // Each branch must be bounded, since a row may satisfy just one of them: A = 1 OR B > 2
        // gives no probes, and the one already added for A is dropped below.
        for (std::uint32_t i = 0; bounded && i < expr.count; ++i) {
          bounded = Probes(static_cast<int>(statement_.children[expr.first + i]), exact);
        }
        break;
      case ExprKind::And:
        // Any one conjunct bounds the rows; the first that can is taken.
        for (std::uint32_t i = 0; !bounded && i < expr.count; ++i) {
          bounded = Probes(static_cast<int>(statement_.children[expr.first + i]), exact);
        }
        // The rows come from one conjunct and the others are not checked by the probes. In (A = 1
        // AND B > 2) OR A = 5, the probes A = 1 and A = 5 also bring rows with A = 1 and B = 2.
        exact = false;
        break;
      default:
        break;
    }
    if (!bounded) plan_.probes.resize(before);
    return bounded;
  }

  // Records the probes appended for this term as one range: with 2 probes present, an IN list of 3
  // literals becomes first 2, count 3.
  void AddPath(int term) {
    const std::size_t first = plan_.probes.size();
    bool exact = true;
    if (Probes(term, exact)) {
      plan_.paths.push_back(AccessPath{first, plan_.probes.size() - first, term, exact, false});
    }
  }

  // The ANDed equalities on two or more columns, as one path through an
  // index of those columns (the first equality of each column).
  void AddCompositePath(const Expr& root) {
    const std::size_t first = plan_.probes.size();
    for (std::uint32_t i = 0; i < root.count; ++i) {
      const int term = static_cast<int>(statement_.children[root.first + i]);
      const Expr& expr = statement_.exprs[term];
      Probe probe;
      if (expr.kind != ExprKind::Compare || expr.op != CompareOp::Equal ||
          !EqualityProbe(OperandAt(expr, 0), OperandAt(expr, 1), probe)) {
        continue;
      }
      probe.term = term;
      bool seen = false;
      // A second equality on a column is left out and gets its own path later: A = 1 AND A = 2 AND
      // B = 3 gives the composite A = 1, B = 3, and A = 2 stands alone.
      for (std::size_t p = first; p < plan_.probes.size(); ++p) {
        seen = seen || plan_.probes[p].column == probe.column;
      }
      if (!seen) plan_.probes.push_back(probe);
    }
    // A single equality is withdrawn here, and CollectPaths then adds it as an ordinary path.
    if (plan_.probes.size() - first < 2) {
      plan_.probes.resize(first);
      return;
    }
    // Puts the probes in column order, so the order in which the equalities were written does not
    // matter. Sorting starts at `first` to leave the ranges of earlier paths alone.
    std::sort(plan_.probes.begin() + static_cast<std::ptrdiff_t>(first), plan_.probes.end(),
              [](const Probe& a, const Probe& b) { return a.column < b.column; });
    plan_.paths.push_back(AccessPath{first, plan_.probes.size() - first, -1, true, true});
  }

  // At a top-level And each part can give a path of its own, unlike a nested And, which settles
  // for one conjunct. A = 1 AND B = 2 AND C IN (3, 4) AND D < 5 gives two paths: the composite of
  // probes 0 and 1, and probes 2 and 3 for C. D gives none.
  void CollectPaths() {
    const Expr& root = statement_.exprs[statement_.where];
    if (root.kind == ExprKind::And) {
      // Must run before the loop: the probes present right after it are the composite's alone,
      // which is what the test for covered parts relies on.
      AddCompositePath(root);
      // A part that the composite path answers has no better path alone.
      const std::size_t composite_end = plan_.probes.size();
      for (std::uint32_t i = 0; i < root.count; ++i) {
        const int term = static_cast<int>(statement_.children[root.first + i]);
        bool covered = false;
        for (std::size_t p = 0; p < composite_end; ++p)
          covered = covered || plan_.probes[p].term == term;
        if (!covered) AddPath(term);
      }
    } else {
      AddPath(statement_.where);
    }
  }

  Statement& statement_;
  const Table& table_;
  Plan& plan_;
  std::string& error_;
};

}  // namespace

// The planner only appends, so the vectors must be emptied first for a Plan to be reused. The
// statement is changed too: its column operands receive numbers that hold for this table, and
// planning again overwrites them.
bool PlanQuery(Statement& statement, const Table& table, Plan& plan, std::string& error) {
  plan.columns.clear();
  plan.sort.clear();
  plan.probes.clear();
  plan.paths.clear();
  return QueryPlanner(statement, table, plan, error).Run();
}

}  // namespace kelbd48f
