/*
 * Gathers literals so that membership is answered by a hash lookup or a binary search. Values are
 * added first, then Seal sorts them, then lookups run. RangeSet::Reset fixes how values compare
 * and combine: a union keeps a list of ranges, while an intersection narrows a single one.
 */
#include "ValueSets.h"

#include <algorithm>

namespace kelbd48f {

namespace {

bool NumberLess(const Value& a, const Value& b) {
  return CompareNumbers(a, b) < 0;
}

}  // namespace

void ValueSet::Clear() {
  texts_.clear();
  numbers_.clear();
}

void ValueSet::Seal() {
  std::sort(numbers_.begin(), numbers_.end(), NumberLess);
}

bool ValueSet::ContainsNumber(const Value& number) const {
  return std::binary_search(numbers_.begin(), numbers_.end(), number, NumberLess);
}

void RangeSet::Reset(Domain domain, Combine combine) {
  domain_ = domain;
  combine_ = combine;
  nothing_ = false;
  ranges_.clear();
  // Starts from the whole domain, which Add narrows; Add and Contains both read front(), so this
  // element must exist.
  if (combine == Combine::Intersection) ranges_.push_back(Range{Bound::Below(), Bound::Above()});
}

int RangeSet::CompareValues(const Value& a, const Value& b) const {
  return domain_ == Domain::Bytes ? CompareBytes(a.text, b.text) : CompareNumbers(a, b);
}

// At equal values the closed end sorts first, because it admits the value and the open one does
// not; the partition in Contains relies on this.
bool RangeSet::LowBefore(const Bound& a, const Bound& b) const {
  if (a.unbounded || b.unbounded) return a.unbounded && !b.unbounded;
  const int order = CompareValues(a.value, b.value);
  return order < 0 || (order == 0 && !a.open && b.open);
}

bool RangeSet::HighBefore(const Bound& a, const Bound& b) const {
  if (a.unbounded || b.unbounded) return !a.unbounded && b.unbounded;
  const int order = CompareValues(a.value, b.value);
  return order < 0 || (order == 0 && a.open && !b.open);
}

bool RangeSet::LowAdmits(const Bound& low, const Value& value) const {
  if (low.unbounded) return true;
  const int order = CompareValues(low.value, value);
  return order < 0 || (order == 0 && !low.open);
}

bool RangeSet::HighAdmits(const Bound& high, const Value& value) const {
  if (high.unbounded) return true;
  const int order = CompareValues(value, high.value);
  return order < 0 || (order == 0 && !high.open);
}

void RangeSet::Add(const Bound& low, const Bound& high) {
  if (combine_ == Combine::Union) {
    ranges_.push_back(Range{low, high});
    return;
  }
  Range& common = ranges_.front();
  // Ends only move inward: [1, 9] and then (3, 12] leave (3, 9].
  if (LowBefore(common.low, low)) common.low = low;
  if (HighBefore(high, common.high)) common.high = high;
}

// An empty range adds nothing to a union but empties an intersection until the next Reset.
void RangeSet::AddNothing() {
  if (combine_ == Combine::Intersection) nothing_ = true;
}

void RangeSet::Seal() {
  if (combine_ == Combine::Intersection) return;
  std::sort(ranges_.begin(), ranges_.end(),
            [this](const Range& a, const Range& b) { return LowBefore(a.low, b.low); });
  // Carries the highest upper end forward: [1, 9], [2, 3] becomes [1, 9], [2, 9], so 5 is found
  // through the second range alone.
  for (std::size_t i = 1; i < ranges_.size(); ++i) {
    if (HighBefore(ranges_[i].high, ranges_[i - 1].high)) ranges_[i].high = ranges_[i - 1].high;
  }
}

bool RangeSet::Contains(const Value& value) const {
  if (combine_ == Combine::Intersection) {
    const Range& common = ranges_.front();
    return !nothing_ && LowAdmits(common.low, value) && HighAdmits(common.high, value);
  }
  // The ranges whose lower end admits the value come first; of them, the
  // one reaching highest decides.
  const auto admitted =
      std::partition_point(ranges_.begin(), ranges_.end(),
                           [&](const Range& range) { return LowAdmits(range.low, value); });
  // With no admitted range, as in an empty union, there is no element before `admitted` to read.
  return admitted != ranges_.begin() && HighAdmits((admitted - 1)->high, value);
}

}  // namespace kelbd48f
