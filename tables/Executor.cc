#include "Executor.h"

#include <algorithm>
#include <unordered_set>

namespace kelbd48f {

bool MatchesLike(std::string_view text, std::string_view pattern) {
  // Greedy match with one backtrack point, the last '%' seen: linear in
  // practice and never recursive.
  std::size_t t = 0;
  std::size_t p = 0;
  std::size_t star = std::string_view::npos;
  std::size_t star_text = 0;
  while (t < text.size()) {
    if (p < pattern.size() && pattern[p] == '%') {
      star = p++;
      star_text = t;
    } else if (p < pattern.size() && (pattern[p] == '_' || pattern[p] == text[t])) {
      ++p;
      ++t;
    } else if (star != std::string_view::npos) {
      p = star + 1;
      t = ++star_text;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '%') ++p;
  return p == pattern.size();
}

namespace {

enum class Truth : std::uint8_t { False, True, Unknown };

Truth Not(Truth truth) {
  return truth == Truth::Unknown ? truth : (truth == Truth::True ? Truth::False : Truth::True);
}

class Evaluator {
 public:
  Evaluator(const Statement& statement, const Table& table)
      : statement_(statement), table_(table) {}

  bool Accepts(RowId row) { return Evaluate(statement_.where, row) == Truth::True; }

 private:
  Value ValueOf(const Operand& operand, RowId row) const {
    if (operand.kind == Operand::Kind::Column) return table_.column(operand.column).value(row);
    return operand.constant;
  }
  const Operand& OperandAt(const Expr& expr, std::uint32_t i) const {
    return statement_.operands[expr.first + i];
  }
  int Child(const Expr& expr, std::uint32_t i) const {
    return static_cast<int>(statement_.children[expr.first + i]);
  }

  static Truth Holds(CompareOp op, Ordering ordering) {
    switch (ordering) {
      case Ordering::Unknown:
        return Truth::Unknown;
      case Ordering::Incomparable:
        return op == CompareOp::NotEqual ? Truth::True : Truth::False;
      default:
        break;
    }
    bool holds = false;
    switch (op) {
      case CompareOp::Equal:
        holds = ordering == Ordering::Equal;
        break;
      case CompareOp::NotEqual:
        holds = ordering != Ordering::Equal;
        break;
      case CompareOp::Less:
        holds = ordering == Ordering::Less;
        break;
      case CompareOp::LessEqual:
        holds = ordering != Ordering::Greater;
        break;
      case CompareOp::Greater:
        holds = ordering == Ordering::Greater;
        break;
      case CompareOp::GreaterEqual:
        holds = ordering != Ordering::Less;
        break;
    }
    return holds ? Truth::True : Truth::False;
  }

  Truth Evaluate(int index, RowId row) {
    const Expr& expr = statement_.exprs[index];
    switch (expr.kind) {
      case ExprKind::Or: {
        Truth result = Truth::False;
        for (std::uint32_t i = 0; i < expr.count; ++i) {
          const Truth part = Evaluate(Child(expr, i), row);
          if (part == Truth::True) return part;
          if (part == Truth::Unknown) result = part;
        }
        return result;
      }
      case ExprKind::And: {
        Truth result = Truth::True;
        for (std::uint32_t i = 0; i < expr.count; ++i) {
          const Truth part = Evaluate(Child(expr, i), row);
          if (part == Truth::False) return part;
          if (part == Truth::Unknown) result = part;
        }
        return result;
      }
      case ExprKind::Not:
        return Not(Evaluate(Child(expr, 0), row));
      case ExprKind::Compare:
        return Holds(expr.op,
                     Compare(ValueOf(OperandAt(expr, 0), row), ValueOf(OperandAt(expr, 1), row)));
      case ExprKind::Between: {
        const Value subject = ValueOf(OperandAt(expr, 0), row);
        const Truth low =
            Holds(CompareOp::GreaterEqual, Compare(subject, ValueOf(OperandAt(expr, 1), row)));
        const Truth high =
            Holds(CompareOp::LessEqual, Compare(subject, ValueOf(OperandAt(expr, 2), row)));
        Truth both = Truth::True;
        if (low == Truth::False || high == Truth::False) {
          both = Truth::False;
        } else if (low == Truth::Unknown || high == Truth::Unknown) {
          both = Truth::Unknown;
        }
        return expr.negated ? Not(both) : both;
      }
      case ExprKind::In: {
        const Value subject = ValueOf(OperandAt(expr, 0), row);
        Truth found = Truth::False;
        for (std::uint32_t i = 1; i < expr.count; ++i) {
          const Truth equal =
              Holds(CompareOp::Equal, Compare(subject, ValueOf(OperandAt(expr, i), row)));
          if (equal == Truth::True) {
            found = equal;
            break;
          }
          if (equal == Truth::Unknown) found = equal;
        }
        return expr.negated ? Not(found) : found;
      }
      case ExprKind::IsNull: {
        const bool null = ValueOf(OperandAt(expr, 0), row).null;
        return null != expr.negated ? Truth::True : Truth::False;
      }
      case ExprKind::Like: {
        const Value subject = ValueOf(OperandAt(expr, 0), row);
        if (subject.null) return Truth::Unknown;
        bool matches = false;
        if (subject.type == ColumnType::Text) {
          matches = MatchesLike(subject.text, OperandAt(expr, 1).text);
        } else {
          scratch_.clear();
          AppendText(scratch_, subject);
          matches = MatchesLike(scratch_, OperandAt(expr, 1).text);
        }
        return matches != expr.negated ? Truth::True : Truth::False;
      }
    }
    return Truth::False;
  }

  const Statement& statement_;
  const Table& table_;
  std::string scratch_;
};

IndexRange ProbeIndex(const Table& table, const Probe& probe) {
  const Column& column = table.column(probe.column);
  const HashIndex& index = table.Index(probe.column);
  if (column.type() == ColumnType::Text) return index.FindText(probe.key.text);
  double number = probe.key.number;
  if (probe.key.type == ColumnType::Text) {
    bool logical = false;
    if (column.type() == ColumnType::Logical && ParseLogical(probe.key.text, logical)) {
      number = logical ? 1 : 0;
    } else if (!ParseDecimal(probe.key.text, number)) {
      return IndexRange{};  // a text that is no number equals no number
    }
  }
  return index.FindNumber(number);
}

// The candidate rows of the cheapest access path, ascending. False when no
// path applies and every row must be read.
bool CandidateRows(const Table& table, const Plan& plan, std::vector<RowId>& rows, bool& exact) {
  if (plan.paths.empty()) return false;
  const AccessPath* best = nullptr;
  std::size_t best_size = 0;
  for (const AccessPath& path : plan.paths) {
    std::size_t size = 0;
    for (std::size_t i = path.first; i < path.first + path.count; ++i) {
      size += ProbeIndex(table, plan.probes[i]).size;
    }
    if (best == nullptr || size < best_size || (size == best_size && path.exact && !best->exact)) {
      best = &path;
      best_size = size;
    }
    if (size == 0) break;
  }
  exact = best->exact;
  rows.clear();
  for (std::size_t i = best->first; i < best->first + best->count; ++i) {
    const IndexRange range = ProbeIndex(table, plan.probes[i]);
    rows.insert(rows.end(), range.begin, range.end());
  }
  if (best->count > 1) {
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
  }
  return true;
}

void KeepDistinct(const Table& table, const std::vector<ResultColumn>& columns,
                  std::vector<RowId>& rows) {
  auto hash = [&](RowId row) {
    std::size_t h = 0;
    for (const ResultColumn& result : columns) {
      const Value value = table.column(result.column).value(row);
      std::size_t part = 0;
      if (value.null) {
        part = 0x9e3779b9;
      } else if (value.type == ColumnType::Text) {
        part = std::hash<std::string_view>()(value.text);
      } else {
        part = std::hash<double>()(value.number);
      }
      h = h * 1000003 ^ part;
    }
    return h;
  };
  auto equal = [&](RowId a, RowId b) {
    for (const ResultColumn& result : columns) {
      const Column& column = table.column(result.column);
      const Value x = column.value(a);
      const Value y = column.value(b);
      if (x.null != y.null) return false;
      if (x.null) continue;
      if (x.type == ColumnType::Text ? x.text != y.text : x.number != y.number) return false;
    }
    return true;
  };
  std::unordered_set<RowId, decltype(hash), decltype(equal)> seen(rows.size() * 2, hash, equal);
  std::size_t kept = 0;
  for (RowId row : rows) {
    if (seen.insert(row).second) rows[kept++] = row;
  }
  rows.resize(kept);
}

void Sort(const Table& table, const std::vector<SortKey>& keys, std::vector<RowId>& rows) {
  std::stable_sort(rows.begin(), rows.end(), [&](RowId a, RowId b) {
    for (const SortKey& key : keys) {
      const Column& column = table.column(key.column);
      const Value x = column.value(a);
      const Value y = column.value(b);
      int order = 0;
      if (x.null || y.null) {
        order = x.null == y.null ? 0 : (x.null ? -1 : 1);
      } else if (x.type == ColumnType::Text) {
        order = CompareBytes(x.text, y.text);
      } else {
        order = x.number < y.number ? -1 : (x.number > y.number ? 1 : 0);
      }
      if (order != 0) return key.descending ? order > 0 : order < 0;
    }
    return false;
  });
}

}  // namespace

void Execute(const Statement& statement, const Plan& plan, std::shared_ptr<const Table> table,
             std::vector<RowId>& candidates, Result& result) {
  const Table& rows_of = *table;
  result.rows.clear();
  bool exact = false;
  const bool indexed = CandidateRows(rows_of, plan, candidates, exact);
  if (statement.where < 0) {
    result.rows.resize(rows_of.row_count());
    for (std::size_t row = 0; row < rows_of.row_count(); ++row) {
      result.rows[row] = static_cast<RowId>(row);
    }
  } else if (indexed && exact) {
    result.rows.assign(candidates.begin(), candidates.end());
  } else {
    Evaluator evaluator(statement, rows_of);
    if (indexed) {
      for (RowId row : candidates) {
        if (evaluator.Accepts(row)) result.rows.push_back(row);
      }
    } else {
      for (std::size_t row = 0; row < rows_of.row_count(); ++row) {
        if (evaluator.Accepts(static_cast<RowId>(row))) {
          result.rows.push_back(static_cast<RowId>(row));
        }
      }
    }
  }
  if (statement.distinct) KeepDistinct(rows_of, plan.columns, result.rows);
  if (!plan.sort.empty()) Sort(rows_of, plan.sort, result.rows);
  result.columns.assign(plan.columns.begin(), plan.columns.end());
  result.table = std::move(table);
}

}  // namespace kelbd48f
