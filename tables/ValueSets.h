// ValueSets: the literals of many terms of a condition gathered so that a
// row asks one lookup of them instead of one comparison per literal.
//
//   ValueSet in;                     // NAME IN ('a', 'b', ...)
//   in.AddText("a");
//   in.Seal();
//   in.ContainsText("a");            // true
//
//   RangeSet ranges;                 // Q < 2 OR Q BETWEEN 5 AND 7 OR ...
//   ranges.Reset(Domain::Numbers, RangeSet::Combine::Union);
//   ranges.Add(Bound::Below(), Bound::At(two, true));
//   ranges.Add(Bound::At(five, false), Bound::At(seven, false));
//   ranges.Seal();
//   ranges.Contains(six);            // true
//
// Sets are built per query (the literals are its parameters); building one
// costs its literals' count times its logarithm, a lookup the logarithm.
#ifndef VANTOREL_TABLES_VALUESETS_H_
#define VANTOREL_TABLES_VALUESETS_H_

#include <cstddef>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "Hash.h"
#include "Value.h"

namespace kelbd48f {

// What the values of a set are compared as: texts byte for byte, or
// numbers by their exact values (the numeric reading of a text).
enum class Domain : std::uint8_t { Bytes, Numbers };

// Texts and numbers, each matched exactly.
class ValueSet {
 public:
  void Clear();
  void AddText(std::string_view text) { texts_.insert(text); }
  void AddNumber(const Value& number) { numbers_.push_back(number); }
  // After the last Add, before the first lookup.
  void Seal();
  bool has_texts() const { return !texts_.empty(); }
  bool has_numbers() const { return !numbers_.empty(); }
  bool ContainsText(std::string_view text) const { return texts_.count(text) != 0; }
  bool ContainsNumber(const Value& number) const;

 private:
  std::unordered_set<std::string_view, TextHasher> texts_;
  std::vector<Value> numbers_;  // sorted by Seal
};

// One end of a range of values: a value, included or not, or no end.
struct Bound {
  Value value;
  bool unbounded = true;
  bool open = false;  // the value itself is outside the range
  static Bound Below() { return Bound(); }
  static Bound Above() { return Bound(); }
  static Bound At(const Value& value, bool open) {
    Bound bound;
    bound.value = value;
    bound.unbounded = false;
    bound.open = open;
    return bound;
  }
};

// The union or the intersection of ranges of values of one domain.
class RangeSet {
 public:
  enum class Combine : std::uint8_t { Union, Intersection };
  void Reset(Domain domain, Combine combine);
  // The values from `low` to `high`.
  void Add(const Bound& low, const Bound& high);
  // A range that holds nothing (a comparison with a literal that no value
  // of the domain compares with).
  void AddNothing();
  // After the last Add, before the first lookup.
  void Seal();
  // `value`: a text for Domain::Bytes, a number for Domain::Numbers.
  bool Contains(const Value& value) const;
  Domain domain() const { return domain_; }

 private:
  struct Range {
    Bound low;
    Bound high;
  };
  int CompareValues(const Value& a, const Value& b) const;
  // Orders of the lower and of the upper ends, and whether an end admits
  // a value (the value lies on the range's side of it).
  bool LowBefore(const Bound& a, const Bound& b) const;
  bool HighBefore(const Bound& a, const Bound& b) const;
  bool LowAdmits(const Bound& low, const Value& value) const;
  bool HighAdmits(const Bound& high, const Value& value) const;

  Domain domain_ = Domain::Numbers;
  Combine combine_ = Combine::Union;
  bool nothing_ = false;  // Intersection: a range that holds nothing was added
  // Union: sorted by their lower ends, each with the highest upper end of
  // it and those before it. Intersection: one range, the common part.
  std::vector<Range> ranges_;
};

}  // namespace kelbd48f

#endif  // VANTOREL_TABLES_VALUESETS_H_
