#include "Executor.h"

#include <algorithm>
#include <unordered_set>

#include "Hash.h"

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

// The number that a value stands for against a number literal; false for a
// text that is no decimal.
bool NumberOf(const Value& value, Value& number) {
  if (value.type == ColumnType::Text) return ParseNumber(value.text, number);
  number = value;
  return true;
}

bool NumberLess(const Value& a, const Value& b) {
  return CompareNumbers(a, b) < 0;
}

class Evaluator {
 public:
  Evaluator(const Statement& statement, const std::vector<Value>& parameters, const Table& table,
            ExecuteScratch& scratch)
      : statement_(statement), parameters_(parameters), table_(table), scratch_(scratch) {
    CollectNumberLists();
  }

  // Whether the expression is true for the row (not false, not unknown).
  bool Holds(int expr, RowId row) { return Evaluate(expr, row) == Truth::True; }

 private:
  Value ValueOf(const Operand& operand, RowId row) const {
    if (operand.kind == Operand::Kind::Column) return table_.value(row, operand.column);
    return parameters_[operand.parameter];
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
      case ExprKind::Or:
        return AnyOf(expr, row);
      case ExprKind::And:
        return AllOf(expr, row);
      case ExprKind::Not:
        return Not(Evaluate(Child(expr, 0), row));
      case ExprKind::Compare:
        return Comparison(expr, row);
      case ExprKind::Between:
        return Negated(expr, Between(expr, row));
      case ExprKind::In:
        return Negated(expr, scratch_.number_lists[index].count != 0 ? InNumbers(expr, index, row)
                                                                     : In(expr, row));
      case ExprKind::IsNull: {
        const bool null = ValueOf(OperandAt(expr, 0), row).null;
        return null != expr.negated ? Truth::True : Truth::False;
      }
      case ExprKind::Like:
        return Negated(expr, Like(expr, row));
    }
    return Truth::False;
  }

  static Truth Negated(const Expr& expr, Truth truth) { return expr.negated ? Not(truth) : truth; }

  Truth AnyOf(const Expr& expr, RowId row) {
    Truth result = Truth::False;
    for (std::uint32_t i = 0; i < expr.count; ++i) {
      const Truth part = Evaluate(Child(expr, i), row);
      if (part == Truth::True) return part;
      if (part == Truth::Unknown) result = part;
    }
    return result;
  }

  Truth AllOf(const Expr& expr, RowId row) {
    Truth result = Truth::True;
    for (std::uint32_t i = 0; i < expr.count; ++i) {
      const Truth part = Evaluate(Child(expr, i), row);
      if (part == Truth::False) return part;
      if (part == Truth::Unknown) result = part;
    }
    return result;
  }

  Truth Comparison(const Expr& expr, RowId row) const {
    const Value a = ValueOf(OperandAt(expr, 0), row);
    const Value b = ValueOf(OperandAt(expr, 1), row);
    if (expr.op == CompareOp::Equal && a.type == ColumnType::Text && b.type == ColumnType::Text) {
      return a.text == b.text ? Truth::True : Truth::False;  // the common test, directly
    }
    return Holds(expr.op, Compare(a, b));
  }

  Truth Between(const Expr& expr, RowId row) const {
    const Value subject = ValueOf(OperandAt(expr, 0), row);
    const Truth low =
        Holds(CompareOp::GreaterEqual, Compare(subject, ValueOf(OperandAt(expr, 1), row)));
    const Truth high =
        Holds(CompareOp::LessEqual, Compare(subject, ValueOf(OperandAt(expr, 2), row)));
    if (low == Truth::False || high == Truth::False) return Truth::False;
    if (low == Truth::Unknown || high == Truth::Unknown) return Truth::Unknown;
    return Truth::True;
  }

  Truth Like(const Expr& expr, RowId row) {
    const Value subject = ValueOf(OperandAt(expr, 0), row);
    if (subject.null) return Truth::Unknown;
    const std::string_view pattern = parameters_[OperandAt(expr, 1).parameter].text;
    if (subject.type == ColumnType::Text) {
      return MatchesLike(subject.text, pattern) ? Truth::True : Truth::False;
    }
    scratch_.text.clear();
    AppendText(scratch_.text, subject);
    return MatchesLike(scratch_.text, pattern) ? Truth::True : Truth::False;
  }

  Truth In(const Expr& expr, RowId row) const {
    const Value subject = ValueOf(OperandAt(expr, 0), row);
    Truth found = Truth::False;
    for (std::uint32_t i = 1; i < expr.count; ++i) {
      const Truth equal =
          Holds(CompareOp::Equal, Compare(subject, ValueOf(OperandAt(expr, i), row)));
      if (equal == Truth::True) return equal;
      if (equal == Truth::Unknown) found = equal;
    }
    return found;
  }

  // IN over number literals only: the subject is read as a number once and
  // looked up among the literals, sorted, instead of being compared (and a
  // text parsed again) once per literal.
  Truth InNumbers(const Expr& expr, int index, RowId row) const {
    const Value subject = ValueOf(OperandAt(expr, 0), row);
    if (subject.null) return Truth::Unknown;
    Value number;
    if (!NumberOf(subject, number)) return Truth::False;  // a text that is no number
    const NumberList& list = scratch_.number_lists[index];
    const Value* first = scratch_.numbers.data() + list.first;
    return std::binary_search(first, first + list.count, number, NumberLess) ? Truth::True
                                                                             : Truth::False;
  }

  // The sorted literals of each IN whose list holds number literals only,
  // as long as looking them up beats comparing them one by one.
  void CollectNumberLists() {
    constexpr std::uint32_t kShortList = 8;
    scratch_.number_lists.assign(statement_.exprs.size(), NumberList{});
    scratch_.numbers.clear();
    for (std::size_t index = 0; index < statement_.exprs.size(); ++index) {
      const Expr& expr = statement_.exprs[index];
      if (expr.kind != ExprKind::In || expr.count - 1 < kShortList) continue;
      bool numbers = true;
      for (std::uint32_t i = 1; numbers && i < expr.count; ++i) {
        numbers = OperandAt(expr, i).kind == Operand::Kind::Number;
      }
      if (!numbers) continue;
      const std::size_t first = scratch_.numbers.size();
      for (std::uint32_t i = 1; i < expr.count; ++i) {
        scratch_.numbers.push_back(parameters_[OperandAt(expr, i).parameter]);
      }
      std::sort(scratch_.numbers.begin() + static_cast<std::ptrdiff_t>(first),
                scratch_.numbers.end(), NumberLess);
      scratch_.number_lists[index] = NumberList{first, expr.count - 1};
    }
  }

  const Statement& statement_;
  const std::vector<Value>& parameters_;
  const Table& table_;
  ExecuteScratch& scratch_;
};

// The key that a literal gives for an index of `column`: its text for a
// text column, else its number (a logical word as 0/1). False when the
// literal can equal no value of the column (a text that is no number).
bool KeyFor(const Column& column, const Value& literal, Value& key) {
  key = literal;
  if (column.type() == ColumnType::Text) return true;
  if (literal.type != ColumnType::Text) return true;
  bool logical = false;
  if (column.type() == ColumnType::Logical && ParseLogical(literal.text, logical)) {
    key = Value::Integer(logical ? 1 : 0);
    return true;
  }
  return ParseNumber(literal.text, key);
}

IndexRange ProbeIndex(const Table& table, const std::vector<Value>& parameters,
                      const Probe& probe) {
  Value key;
  if (!KeyFor(table.column(probe.column), parameters[probe.parameter], key)) return IndexRange{};
  return table.Index(static_cast<std::size_t>(probe.column)).Find(&key);
}

// The rows of a composite path; false when the table has no room left for
// an index of its columns.
bool ProbeComposite(const Table& table, const Plan& plan, const std::vector<Value>& parameters,
                    const AccessPath& path, IndexRange& range) {
  constexpr std::size_t kMaxColumns = 32;
  if (path.count > kMaxColumns) return false;
  std::size_t columns[kMaxColumns] = {};
  Value keys[kMaxColumns];
  range = IndexRange{};
  bool matchable = true;
  for (std::size_t i = 0; i < path.count; ++i) {
    const Probe& probe = plan.probes[path.first + i];
    columns[i] = static_cast<std::size_t>(probe.column);
    matchable =
        KeyFor(table.column(probe.column), parameters[probe.parameter], keys[i]) && matchable;
  }
  const HashIndex* index = table.Index(columns, path.count);
  if (index == nullptr) return false;
  if (matchable) range = index->Find(keys);
  return true;
}

// The candidate rows of the access path with fewest rows, ascending, and
// the rows of every path in `path_rows`. nullptr when there is no path and
// every row must be read.
const AccessPath* CandidateRows(const Table& table, const Plan& plan,
                                const std::vector<Value>& parameters, ExecuteScratch& scratch) {
  const AccessPath* best = nullptr;
  std::size_t best_size = 0;
  IndexRange best_range;
  scratch.path_rows.clear();
  for (const AccessPath& path : plan.paths) {
    std::size_t size = 0;
    IndexRange range;
    if (path.composite) {
      if (!ProbeComposite(table, plan, parameters, path, range)) {
        scratch.path_rows.push_back(static_cast<std::size_t>(-1));
        continue;
      }
      size = range.size;
    } else {
      for (std::size_t i = path.first; i < path.first + path.count; ++i) {
        range = ProbeIndex(table, parameters, plan.probes[i]);
        size += range.size;
      }
    }
    scratch.path_rows.push_back(size);
    if (best == nullptr || size < best_size || (size == best_size && path.exact && !best->exact)) {
      best = &path;
      best_size = size;
      best_range = range;
    }
  }
  if (best == nullptr) return nullptr;
  std::vector<RowId>& rows = scratch.candidates;
  if (best->composite || best->count == 1) {
    rows.assign(best_range.begin(), best_range.end());
    return best;
  }
  rows.clear();
  for (std::size_t i = best->first; i < best->first + best->count; ++i) {
    const IndexRange range = ProbeIndex(table, parameters, plan.probes[i]);
    rows.insert(rows.end(), range.begin(), range.end());
  }
  std::sort(rows.begin(), rows.end());
  rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
  return best;
}

// Whether the rows of an exact path satisfy `term` by themselves.
bool Covers(const Plan& plan, const AccessPath& path, int term) {
  if (!path.composite) return path.term == term;
  for (std::size_t i = path.first; i < path.first + path.count; ++i) {
    if (plan.probes[i].term == term) return true;
  }
  return false;
}

// The parts of the condition that candidate rows must still pass, most
// selective first: the best path's own part is left out when the path is
// exact, and parts without a path come last.
void OrderChecks(const Statement& statement, const Plan& plan, const AccessPath* best,
                 ExecuteScratch& scratch) {
  scratch.checks.clear();
  // The rows of each part's path looked up by the part, not by a scan of the
  // paths: a condition of many thousand ANDed equalities has as many paths.
  scratch.term_rows.assign(statement.exprs.size(), static_cast<std::size_t>(-1));
  for (std::size_t p = 0; p < plan.paths.size(); ++p) {
    if (plan.paths[p].term >= 0) scratch.term_rows[plan.paths[p].term] = scratch.path_rows[p];
  }
  const Expr& root = statement.exprs[statement.where];
  const bool and_root = root.kind == ExprKind::And;
  const std::uint32_t parts = and_root ? root.count : 1;
  for (std::uint32_t i = 0; i < parts; ++i) {
    const int term =
        and_root ? static_cast<int>(statement.children[root.first + i]) : statement.where;
    if (best != nullptr && best->exact && Covers(plan, *best, term)) continue;
    scratch.checks.emplace_back(scratch.term_rows[term], term);
  }
  std::stable_sort(scratch.checks.begin(), scratch.checks.end(),
                   [](const std::pair<std::size_t, int>& a, const std::pair<std::size_t, int>& b) {
                     return a.first < b.first;
                   });
}

void KeepDistinct(const Table& table, const std::vector<ResultColumn>& columns,
                  std::vector<RowId>& rows) {
  auto hash = [&](RowId row) {
    KeyedHash hash;
    for (const ResultColumn& result : columns) {
      const Value value = table.value(row, result.column);
      if (value.type == ColumnType::Text) {
        hash.AddText(value.text);
        continue;
      }
      hash.AddWord(value.null);
      hash.AddWord(value.null ? 0 : NumberWord(value));
    }
    return static_cast<std::size_t>(hash.Finish());
  };
  auto equal = [&](RowId a, RowId b) {
    for (const ResultColumn& result : columns) {
      const Value x = table.value(a, result.column);
      const Value y = table.value(b, result.column);
      if (x.null != y.null) return false;
      if (x.null) continue;
      if (x.type == ColumnType::Text ? x.text != y.text : !SameNumber(x, y)) return false;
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
      const Value x = table.value(a, key.column);
      const Value y = table.value(b, key.column);
      int order = 0;
      if (x.null || y.null) {
        order = x.null == y.null ? 0 : (x.null ? -1 : 1);
      } else if (x.type == ColumnType::Text) {
        order = CompareBytes(x.text, y.text);
      } else {
        order = CompareNumbers(x, y);
      }
      if (order != 0) return key.descending ? order > 0 : order < 0;
    }
    return false;
  });
}

// The rows that the condition keeps, in file order.
void Filter(const Statement& statement, const Plan& plan, const std::vector<Value>& parameters,
            const Table& table, ExecuteScratch& scratch, std::vector<RowId>& rows) {
  if (statement.where < 0) {
    rows.clear();
    rows.reserve(table.row_count());
    for (RowCursor cursor(table); !cursor.done(); cursor.Next()) rows.push_back(cursor.row());
    return;
  }
  const AccessPath* best = CandidateRows(table, plan, parameters, scratch);
  OrderChecks(statement, plan, best, scratch);
  if (best != nullptr && scratch.checks.empty()) {
    // The lookup's usual case: the path's rows are the result.
    rows.assign(scratch.candidates.begin(), scratch.candidates.end());
    return;
  }
  Evaluator evaluator(statement, parameters, table, scratch);
  auto passes = [&](RowId row) {
    for (const auto& check : scratch.checks) {
      if (!evaluator.Holds(check.second, row)) return false;
    }
    return true;
  };
  if (best != nullptr) {
    for (RowId row : scratch.candidates) {
      if (passes(row)) rows.push_back(row);
    }
  } else {
    for (RowCursor cursor(table); !cursor.done(); cursor.Next()) {
      if (passes(cursor.row())) rows.push_back(cursor.row());
    }
  }
}

}  // namespace

void Execute(const Statement& statement, const Plan& plan, const std::vector<Value>& parameters,
             std::shared_ptr<const Table> table, ExecuteScratch& scratch, Result& result) {
  const Table& rows_of = *table;
  result.rows.clear();
  result.count = 0;
  Filter(statement, plan, parameters, rows_of, scratch, result.rows);
  if (statement.count) {
    // One row, which reads no table row.
    result.count = result.rows.size();
    result.rows.assign(1, RowId{0});
  } else {
    if (statement.distinct) KeepDistinct(rows_of, plan.columns, result.rows);
    if (!plan.sort.empty()) Sort(rows_of, plan.sort, result.rows);
  }
  if (statement.limit >= 0 && result.rows.size() > static_cast<std::uint64_t>(statement.limit)) {
    result.rows.resize(static_cast<std::size_t>(statement.limit));
  }
  result.columns.assign(plan.columns.begin(), plan.columns.end());
  result.table = std::move(table);
}

}  // namespace kelbd48f
