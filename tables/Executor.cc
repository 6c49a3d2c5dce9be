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

int Result::FindInWide(std::string_view name) const {
  if (names_.empty()) {
    names_.reserve(2 * columns.size());
    for (std::size_t i = 0; i < columns.size(); ++i) {
      names_.emplace_back(HashName(columns[i].name), i);
      if (columns[i].column != kCountColumn) {
        names_.emplace_back(HashName(TableName(i)), columns.size() + i);
      }
    }
    std::sort(names_.begin(), names_.end());
  }
  // Of the places with the name's hash, the first that is the name.
  const std::uint64_t hash = HashName(name);
  std::size_t found = 2 * columns.size();
  for (auto at =
           std::lower_bound(names_.begin(), names_.end(), std::make_pair(hash, std::size_t{0}));
       at != names_.end() && at->first == hash; ++at) {
    const std::size_t i = at->second < columns.size() ? at->second : at->second - columns.size();
    const std::string_view candidate =
        at->second < columns.size() ? std::string_view(columns[i].name) : TableName(i);
    if (at->second < found && SameName(candidate, name)) found = at->second;
  }
  if (found == 2 * columns.size()) return -1;
  return static_cast<int>(found < columns.size() ? found : found - columns.size());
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

// Lists and chains shorter than this are compared term by term: gathering
// them would cost more than it saves.
constexpr std::size_t kShortList = 8;

class Evaluator {
 public:
  Evaluator(const Statement& statement, const std::vector<Value>& parameters, const Table& table,
            ExecuteScratch& scratch)
      : statement_(statement), parameters_(parameters), table_(table), scratch_(scratch) {
    Prepare();
  }

  // Whether the expression is true for the row (not false, not unknown).
  bool Holds(int expr, RowId row) { return Evaluate(expr, row) == Truth::True; }

  // The terms that every row must pass, in their order, gathered as the
  // terms of an AND when they are many.
  void PrepareChecks(const std::vector<std::pair<std::size_t, int>>& checks) {
    if (checks.size() < kShortList) {
      checks_.rest_first = scratch_.rest.size();
      for (const auto& check : checks) scratch_.rest.push_back(check.second);
      checks_.rest = checks.size();
      return;
    }
    checks_ = Group(
        checks.size(), [&](std::size_t i) { return checks[i].second; },
        RangeSet::Combine::Intersection);
  }
  // Whether the row passes every term given to PrepareChecks.
  bool PassesChecks(RowId row) { return Combined(checks_, Truth::False, row) == Truth::True; }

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
    const std::int32_t fast = scratch_.fast[index];
    if (expr.kind != ExprKind::Or && expr.kind != ExprKind::And && expr.kind != ExprKind::Not) {
      ++scratch_.comparisons;
    }
    switch (expr.kind) {
      case ExprKind::Or:
      case ExprKind::And: {
        const Truth decisive = expr.kind == ExprKind::Or ? Truth::True : Truth::False;
        return fast != kOneByOne ? Combined(scratch_.grouped[fast], decisive, row)
                                 : Combined(expr, decisive, row);
      }
      case ExprKind::Not:
        return Not(Evaluate(Child(expr, 0), row));
      case ExprKind::Compare:
        return Comparison(expr, row);
      case ExprKind::Between:
        return Negated(expr, Between(expr, row));
      case ExprKind::In:
        return Negated(
            expr, fast != kOneByOne ? InSet(expr, scratch_.in_sets[fast], row) : In(expr, row));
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

  // An OR (`decisive` true: the first true part decides) or an AND
  // (`decisive` false); unknown when no part decides and one is unknown.
  Truth Combined(const Expr& expr, Truth decisive, RowId row) {
    Truth result = Not(decisive);
    for (std::uint32_t i = 0; i < expr.count; ++i) {
      const Truth part = Evaluate(Child(expr, i), row);
      if (part == decisive) return part;
      if (part == Truth::Unknown) result = part;
    }
    return result;
  }

  // The same over gathered terms: each group of ranges in one lookup.
  Truth Combined(const GroupedTerms& terms, Truth decisive, RowId row) {
    Truth result = Not(decisive);
    for (std::size_t i = terms.groups_first; i < terms.groups_first + terms.groups; ++i) {
      const Truth part = InRanges(scratch_.groups[i], row);
      if (part == decisive) return part;
      if (part == Truth::Unknown) result = part;
    }
    for (std::size_t i = terms.rest_first; i < terms.rest_first + terms.rest; ++i) {
      const Truth part = Evaluate(scratch_.rest[i], row);
      if (part == decisive) return part;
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
      if (i > 1) ++scratch_.comparisons;
      const Truth equal =
          Holds(CompareOp::Equal, Compare(subject, ValueOf(OperandAt(expr, i), row)));
      if (equal == Truth::True) return equal;
      if (equal == Truth::Unknown) found = equal;
    }
    return found;
  }

  // IN over literals only: the subject is looked up once among them (a text
  // by its bytes, and by its numeric reading among the numbers) instead of
  // being compared, and a text parsed again, once per literal.
  Truth InSet(const Expr& expr, const ValueSet& set, RowId row) const {
    const Value subject = ValueOf(OperandAt(expr, 0), row);
    if (subject.null) return Truth::Unknown;
    if (subject.type == ColumnType::Text && set.ContainsText(subject.text)) return Truth::True;
    Value number;
    if (!set.has_numbers() || !NumberOf(subject, number)) return Truth::False;
    return set.ContainsNumber(number) ? Truth::True : Truth::False;
  }

  // A group of range comparisons of one column: unknown without a value,
  // false for a text that the group's numbers cannot compare with; the
  // opposite of both for a group of negated terms.
  Truth InRanges(const RangeGroup& group, RowId row) const {
    ++scratch_.comparisons;
    const Value subject = table_.value(row, static_cast<std::size_t>(group.column));
    if (subject.null) return Truth::Unknown;
    bool contained = false;
    if (group.ranges.domain() == Domain::Bytes) {
      contained = group.ranges.Contains(subject);
    } else {
      Value number;
      contained = NumberOf(subject, number) && group.ranges.Contains(number);
    }
    return contained != group.negated ? Truth::True : Truth::False;
  }

  // The number that a literal stands for against a value of `type`, as
  // Compare reads it; false when it stands for none.
  static bool LiteralNumber(const Value& literal, ColumnType type, Value& number) {
    bool logical = false;
    if (literal.type == ColumnType::Text && type == ColumnType::Logical &&
        ParseLogical(literal.text, logical)) {
      number = Value::Integer(logical ? 1 : 0);
      return true;
    }
    return NumberOf(literal, number);
  }

  // How each IN of literals, and each long OR or AND, is evaluated.
  void Prepare() {
    scratch_.fast.assign(statement_.exprs.size(), kOneByOne);
    scratch_.grouped.clear();
    scratch_.groups.clear();
    scratch_.rest.clear();
    in_sets_ = 0;
    for (std::size_t index = 0; index < statement_.exprs.size(); ++index) {
      const Expr& expr = statement_.exprs[index];
      if (expr.kind == ExprKind::In && expr.count - 1 >= kShortList) {
        PrepareIn(index);
      } else if ((expr.kind == ExprKind::Or || expr.kind == ExprKind::And) &&
                 expr.count >= kShortList) {
        const GroupedTerms grouped = Group(
            expr.count, [&](std::size_t i) { return Child(expr, static_cast<std::uint32_t>(i)); },
            expr.kind == ExprKind::Or ? RangeSet::Combine::Union : RangeSet::Combine::Intersection);
        if (grouped.groups != 0) {
          scratch_.fast[index] = static_cast<std::int32_t>(scratch_.grouped.size());
          scratch_.grouped.push_back(grouped);
        }
      }
    }
  }

  void PrepareIn(std::size_t index) {
    const Expr& expr = statement_.exprs[index];
    const Operand& subject = OperandAt(expr, 0);
    if (subject.kind != Operand::Kind::Column) return;
    for (std::uint32_t i = 1; i < expr.count; ++i) {
      if (OperandAt(expr, i).kind == Operand::Kind::Column) return;
    }
    if (scratch_.in_sets.size() == in_sets_) scratch_.in_sets.emplace_back();
    ValueSet& set = scratch_.in_sets[in_sets_];
    set.Clear();
    const ColumnType type = table_.column(static_cast<std::size_t>(subject.column)).type();
    for (std::uint32_t i = 1; i < expr.count; ++i) {
      const Value& literal = parameters_[OperandAt(expr, i).parameter];
      Value number;
      if (literal.type == ColumnType::Text && type == ColumnType::Text) {
        set.AddText(literal.text);
      } else if (LiteralNumber(literal, type, number)) {
        set.AddNumber(number);
      }  // else a text that no number equals
    }
    set.Seal();
    scratch_.fast[index] = static_cast<std::int32_t>(in_sets_++);
  }

  // Bits of a range term's key below its column.
  static constexpr std::uint64_t kBytesBit = 1;
  static constexpr std::uint64_t kNegatedBit = 2;
  static constexpr int kColumnShift = 2;

  // The key of a range comparison of a column with literals (its column,
  // whether it compares bytes or numbers, and whether the term is the
  // negation of the range: <>, NOT BETWEEN, NOT before a range term), with
  // its range in `low` and `high` (`nothing`: it holds no value); false for
  // any other term. A negated term is exactly NOT of its range under
  // three-valued logic (<> is NOT =), so that an AND of negated terms is
  // NOT of the OR of their ranges, and an OR of them NOT of their AND.
  bool RangeTerm(int index, std::uint64_t& key, Bound& low, Bound& high, bool& nothing) const {
    const Expr& expr = statement_.exprs[index];
    if (expr.kind == ExprKind::Not) {
      if (!RangeTerm(Child(expr, 0), key, low, high, nothing)) return false;
      key ^= kNegatedBit;
      return true;
    }
    const Operand* literals[2] = {nullptr, nullptr};
    const Operand* column = nullptr;
    CompareOp op = expr.op;
    bool negated = false;
    if (expr.kind == ExprKind::Compare) {
      column = &OperandAt(expr, 0);
      literals[0] = &OperandAt(expr, 1);
      if (column->kind != Operand::Kind::Column) {
        std::swap(column, literals[0]);
        op = Mirrored(op);
      }
      if (op == CompareOp::NotEqual) {
        op = CompareOp::Equal;
        negated = true;
      }
    } else if (expr.kind == ExprKind::Between) {
      column = &OperandAt(expr, 0);
      literals[0] = &OperandAt(expr, 1);
      literals[1] = &OperandAt(expr, 2);
      negated = expr.negated;
    } else {
      return false;
    }
    if (column->kind != Operand::Kind::Column) return false;
    const std::size_t count = literals[1] != nullptr ? 2 : 1;
    for (std::size_t i = 0; i < count; ++i) {
      if (literals[i]->kind == Operand::Kind::Column) return false;
    }
    const ColumnType type = table_.column(static_cast<std::size_t>(column->column)).type();
    // A text column compares with texts by bytes, with numbers by its
    // texts' numeric readings; other columns by number.
    Domain domain = Domain::Numbers;
    if (type == ColumnType::Text) {
      const bool text = literals[0]->kind == Operand::Kind::Text;
      for (std::size_t i = 1; i < count; ++i) {
        if ((literals[i]->kind == Operand::Kind::Text) != text) return false;
      }
      domain = text ? Domain::Bytes : Domain::Numbers;
    }
    Value values[2];
    nothing = false;
    for (std::size_t i = 0; i < count; ++i) {
      const Value& literal = parameters_[literals[i]->parameter];
      if (domain == Domain::Bytes) {
        values[i] = literal;
      } else if (!LiteralNumber(literal, type, values[i])) {
        nothing = true;  // compares with no value: false, or unknown without one
      }
    }
    key = static_cast<std::uint64_t>(column->column) << kColumnShift |
          (domain == Domain::Bytes ? kBytesBit : 0) | (negated ? kNegatedBit : 0);
    if (nothing) return true;
    low = Bound::Below();
    high = Bound::Above();
    if (expr.kind == ExprKind::Between) {
      low = Bound::At(values[0], false);
      high = Bound::At(values[1], false);
      return true;
    }
    switch (op) {
      case CompareOp::Equal:
        low = Bound::At(values[0], false);
        high = low;
        break;
      case CompareOp::Less:
      case CompareOp::LessEqual:
        high = Bound::At(values[0], op == CompareOp::Less);
        break;
      case CompareOp::Greater:
      case CompareOp::GreaterEqual:
        low = Bound::At(values[0], op == CompareOp::Greater);
        break;
      case CompareOp::NotEqual:
        break;  // read as NOT =, above
    }
    return true;
  }

  static CompareOp Mirrored(CompareOp op) {
    switch (op) {
      case CompareOp::Less:
        return CompareOp::Greater;
      case CompareOp::LessEqual:
        return CompareOp::GreaterEqual;
      case CompareOp::Greater:
        return CompareOp::Less;
      case CompareOp::GreaterEqual:
        return CompareOp::LessEqual;
      default:
        return op;
    }
  }

  // Gathers `count` terms, the i-th given by term(i): the range
  // comparisons of each column, when there are enough of them, into one set
  // of ranges; the other terms kept in their order, to be evaluated one by
  // one.
  template <class Term>
  GroupedTerms Group(std::size_t count, Term term, RangeSet::Combine combine) {
    constexpr std::uint64_t kNoRange = ~std::uint64_t{0};
    std::vector<std::pair<std::uint64_t, int>>& keyed = scratch_.keyed_terms;
    keyed.clear();
    Bound low;
    Bound high;
    bool nothing = false;
    for (std::size_t i = 0; i < count; ++i) {
      std::uint64_t key = kNoRange;
      if (!RangeTerm(term(i), key, low, high, nothing)) key = kNoRange;
      keyed.emplace_back(key, static_cast<int>(i));
    }
    // By key, each key's terms in their order.
    std::stable_sort(keyed.begin(), keyed.end(),
                     [](const std::pair<std::uint64_t, int>& a,
                        const std::pair<std::uint64_t, int>& b) { return a.first < b.first; });
    GroupedTerms grouped;
    grouped.groups_first = scratch_.groups.size();
    std::vector<bool>& gathered = scratch_.gathered;
    gathered.assign(count, false);
    for (std::size_t at = 0; at < keyed.size();) {
      std::size_t end = at + 1;
      while (end < keyed.size() && keyed[end].first == keyed[at].first) ++end;
      if (keyed[at].first == kNoRange || end - at < kShortList) {
        at = end;
        continue;
      }
      RangeGroup& group = scratch_.groups.emplace_back();
      const std::uint64_t key = keyed[at].first;
      group.column = static_cast<int>(key >> kColumnShift);
      group.negated = (key & kNegatedBit) != 0;
      // NOT a OR NOT b is NOT (a AND b), and NOT a AND NOT b is NOT (a OR b).
      RangeSet::Combine ranges = combine;
      if (group.negated) {
        ranges = combine == RangeSet::Combine::Union ? RangeSet::Combine::Intersection
                                                     : RangeSet::Combine::Union;
      }
      group.ranges.Reset((key & kBytesBit) != 0 ? Domain::Bytes : Domain::Numbers, ranges);
      for (; at < end; ++at) {
        std::uint64_t key = 0;
        RangeTerm(term(static_cast<std::size_t>(keyed[at].second)), key, low, high, nothing);
        if (nothing) {
          group.ranges.AddNothing();
        } else {
          group.ranges.Add(low, high);
        }
        gathered[static_cast<std::size_t>(keyed[at].second)] = true;
      }
      group.ranges.Seal();
    }
    grouped.groups = scratch_.groups.size() - grouped.groups_first;
    grouped.rest_first = scratch_.rest.size();
    for (std::size_t i = 0; i < count; ++i) {
      if (!gathered[i]) scratch_.rest.push_back(term(i));
    }
    grouped.rest = scratch_.rest.size() - grouped.rest_first;
    return grouped;
  }

  const Statement& statement_;
  const std::vector<Value>& parameters_;
  const Table& table_;
  ExecuteScratch& scratch_;
  std::size_t in_sets_ = 0;  // of scratch_.in_sets, the ones this statement uses
  GroupedTerms checks_;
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

// What `build` gives, an index or what is taken from one, built on first
// use: a build that runs out of memory throws IndexOutOfMemory, naming
// the index's columns.
template <class Build>
auto Indexed(const std::size_t* columns, std::size_t count, Build build) -> decltype(build()) {
  try {
    return build();
  } catch (const std::bad_alloc&) {
    throw IndexOutOfMemory(columns, count);
  }
}

IndexRange ProbeIndex(const Table& table, const std::vector<Value>& parameters,
                      const Probe& probe) {
  Value key;
  if (!KeyFor(table.column(probe.column), parameters[probe.parameter], key)) return IndexRange{};
  const std::size_t column = static_cast<std::size_t>(probe.column);
  return Indexed(&column, 1, [&]() -> const HashIndex& { return table.Index(column); }).Find(&key);
}

// The rows of a composite path; false when the table has no room left for
// an index of its columns.
bool ProbeComposite(const Table& table, const Plan& plan, const std::vector<Value>& parameters,
                    const AccessPath& path, IndexRange& range) {
  constexpr std::size_t kMaxColumns = IndexOutOfMemory::kMaxColumns;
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
  const HashIndex* index =
      Indexed(columns, path.count, [&] { return table.Index(columns, path.count); });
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

// The one column of the table that every selected column reads;
// kCountColumn when there are several (or COUNT(*)).
int OnlyColumn(const std::vector<ResultColumn>& columns) {
  if (columns.empty()) return kCountColumn;
  for (const ResultColumn& column : columns) {
    if (column.column != columns.front().column) return kCountColumn;
  }
  return columns.front().column;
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

// Three-way order of two values of one column, a missing value first.
int SortOrder(const Value& x, const Value& y) {
  if (x.null || y.null) return x.null == y.null ? 0 : (x.null ? -1 : 1);
  if (x.type == ColumnType::Text) return CompareBytes(x.text, y.text);
  return CompareNumbers(x, y);
}

// One key at a time: the rows sorted by the first key, then each run of
// rows tied on it by the next key, and so on, each key's values read once
// per row rather than once per comparison; a key costs nothing once no two
// rows are tied.
void Sort(const Table& table, const std::vector<SortKey>& keys, ExecuteScratch& scratch,
          std::vector<RowId>& rows) {
  if (rows.size() < 2) return;
  std::vector<std::pair<Value, RowId>>& sorted = scratch.sorted;
  sorted.resize(rows.size());
  for (std::size_t i = 0; i < rows.size(); ++i) sorted[i].second = rows[i];
  std::vector<std::pair<std::size_t, std::size_t>>& ties = scratch.ties;
  std::vector<std::pair<std::size_t, std::size_t>>& next = scratch.next_ties;
  ties.assign(1, {0, rows.size()});
  for (const SortKey& key : keys) {
    if (ties.empty()) break;
    next.clear();
    for (const auto& [begin, end] : ties) {
      for (std::size_t i = begin; i < end; ++i) {
        sorted[i].first = table.value(sorted[i].second, static_cast<std::size_t>(key.column));
      }
      const auto first = sorted.begin() + static_cast<std::ptrdiff_t>(begin);
      const auto last = sorted.begin() + static_cast<std::ptrdiff_t>(end);
      std::stable_sort(first, last,
                       [&](const std::pair<Value, RowId>& a, const std::pair<Value, RowId>& b) {
                         ++scratch.comparisons;
                         const int order = SortOrder(a.first, b.first);
                         return key.descending ? order > 0 : order < 0;
                       });
      for (std::size_t i = begin; i < end;) {
        std::size_t j = i + 1;
        while (j < end && SortOrder(sorted[i].first, sorted[j].first) == 0) ++j;
        if (j - i > 1) next.emplace_back(i, j);
        i = j;
      }
    }
    ties.swap(next);
  }
  for (std::size_t i = 0; i < rows.size(); ++i) rows[i] = sorted[i].second;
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
  evaluator.PrepareChecks(scratch.checks);
  auto passes = [&](RowId row) { return evaluator.PassesChecks(row); };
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

IndexOutOfMemory::IndexOutOfMemory(const std::size_t* columns, std::size_t count)
    : count_(count < kMaxColumns ? count : kMaxColumns) {
  std::copy(columns, columns + count_, columns_);
}

std::string IndexOutOfMemory::Describe(const Table& table) const {
  std::string text = table.file() + ": out of memory building the index of column";
  if (count_ > 1) text += 's';
  for (std::size_t i = 0; i < count_; ++i) {
    text += (i == 0 ? " " : ", ") + table.column(columns_[i]).name();
  }
  return text + " (" + std::to_string(table.row_count()) + " rows)";
}

void ExecuteScratch::Trim() {
  // Rows and terms of one lookup's query fit; sets and range groups own
  // room of their own and go whole once used.
  constexpr std::size_t kKept = 256;
  LetGoPast(candidates, kKept);
  LetGoPast(path_rows, kKept);
  LetGoPast(term_rows, kKept);
  LetGoPast(checks, kKept);
  LetGoPast(fast, kKept);
  LetGoPast(in_sets, 0);
  LetGoPast(grouped, kKept);
  LetGoPast(groups, 0);
  LetGoPast(rest, kKept);
  LetGoPast(keyed_terms, kKept);
  LetGoPast(gathered, kKept);
  LetGoPast(sorted, kKept);
  LetGoPast(ties, kKept);
  LetGoPast(next_ties, kKept);
  LetGoPast(text, kKept);
}

void Execute(const Statement& statement, const Plan& plan, const std::vector<Value>& parameters,
             std::shared_ptr<const Table> table, ExecuteScratch& scratch, Result& result) {
  const Table& rows_of = *table;
  scratch.comparisons = 0;
  result.rows.clear();
  result.count = 0;
  const int distinct_column = statement.distinct && !statement.count && statement.where < 0
                                  ? OnlyColumn(plan.columns)
                                  : kCountColumn;
  if (distinct_column != kCountColumn) {
    // The distinct values of one column, from its index: what this costs
    // grows with the values, not with the rows.
    const std::size_t column = static_cast<std::size_t>(distinct_column);
    const std::vector<RowId>& rows = Indexed(
        &column, 1, [&]() -> const std::vector<RowId>& { return rows_of.DistinctRows(column); });
    result.rows.assign(rows.begin(), rows.end());
  } else {
    Filter(statement, plan, parameters, rows_of, scratch, result.rows);
    if (statement.distinct && !statement.count) KeepDistinct(rows_of, plan.columns, result.rows);
  }
  if (statement.count) {
    // One row, which reads no table row.
    result.count = result.rows.size();
    result.rows.assign(1, RowId{0});
  } else if (!plan.sort.empty()) {
    Sort(rows_of, plan.sort, scratch, result.rows);
  }
  if (statement.limit >= 0 && result.rows.size() > static_cast<std::uint64_t>(statement.limit)) {
    result.rows.resize(static_cast<std::size_t>(statement.limit));
  }
  result.columns.assign(plan.columns.begin(), plan.columns.end());
  result.table = std::move(table);
}

}  // namespace kelbd48f
