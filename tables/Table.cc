#include "Table.h"

#include <cstring>
#include <functional>
#include <limits>

namespace kelbd48f {

bool SameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    char x = a[i];
    char y = b[i];
    if (x >= 'a' && x <= 'z') x = static_cast<char>(x - 'a' + 'A');
    if (y >= 'a' && y <= 'z') y = static_cast<char>(y - 'a' + 'A');
    if (x != y) return false;
  }
  return true;
}

Value Column::value(RowId row) const {
  Value result;
  result.type = type_;
  switch (type_) {
    case ColumnType::Text:
      result.text = text(row);
      break;
    case ColumnType::Number:
      result.number = numbers_[row];
      result.null = std::isnan(result.number);
      break;
    case ColumnType::Logical:
      result.null = logicals_[row] == kNoLogical;
      result.number = logicals_[row] == 1 ? 1 : 0;
      break;
  }
  return result;
}

bool Column::AppendText(std::string_view text) {
  if (bytes_.size() + text.size() > std::numeric_limits<std::uint32_t>::max()) return false;
  bytes_.append(text.data(), text.size());
  offsets_.push_back(static_cast<std::uint32_t>(bytes_.size()));
  return true;
}

void Column::AppendNoValue() {
  if (type_ == ColumnType::Number) {
    numbers_.push_back(std::numeric_limits<double>::quiet_NaN());
  } else {
    logicals_.push_back(kNoLogical);
  }
}

void Column::Reserve(std::size_t rows) {
  switch (type_) {
    case ColumnType::Text:
      offsets_.reserve(rows + 1);
      break;
    case ColumnType::Number:
      numbers_.reserve(rows);
      break;
    case ColumnType::Logical:
      logicals_.reserve(rows);
      break;
  }
}

namespace {

// Gives back spare capacity when it is worth a copy (more than an eighth).
template <class Container>
void TrimCapacity(Container& container) {
  if (container.capacity() - container.size() > container.size() / 8) container.shrink_to_fit();
}

}  // namespace

void Column::FinishLoading() {
  TrimCapacity(offsets_);
  TrimCapacity(bytes_);
  TrimCapacity(numbers_);
  TrimCapacity(logicals_);
}

std::size_t Column::MemoryUsed() const {
  return offsets_.capacity() * sizeof(std::uint32_t) + bytes_.capacity() +
         numbers_.capacity() * sizeof(double) + logicals_.capacity();
}

namespace {

std::uint32_t HashText(std::string_view text) {
  const std::size_t hash = std::hash<std::string_view>()(text);
  return static_cast<std::uint32_t>(hash ^ (static_cast<std::uint64_t>(hash) >> 32));
}

std::uint32_t HashNumber(double number) {
  std::uint64_t bits = 0;
  std::memcpy(&bits, &number, sizeof bits);
  // splitmix64 finaliser: spreads the few varying bits of small integers.
  bits ^= bits >> 30;
  bits *= 0xbf58476d1ce4e5b9ULL;
  bits ^= bits >> 27;
  bits *= 0x94d049bb133111ebULL;
  bits ^= bits >> 31;
  return static_cast<std::uint32_t>(bits);
}

// A column's key for the index: its bytes or its number.
struct TextKey {
  const Column& column;
  std::uint32_t Hash(RowId row) const { return HashText(column.text(row)); }
  bool Equal(RowId a, RowId b) const { return column.text(a) == column.text(b); }
};
struct NumberKey {
  const Column& column;
  std::uint32_t Hash(RowId row) const { return HashNumber(column.value(row).number); }
  bool Equal(RowId a, RowId b) const { return column.value(a).number == column.value(b).number; }
};

}  // namespace

template <class Key>
void HashIndex::Build(const Key& key) {
  const std::size_t rows = column_.size();
  std::vector<std::uint32_t> group_of(rows, std::numeric_limits<std::uint32_t>::max());
  std::vector<RowId> representative;  // first row of each group
  std::vector<std::uint32_t> counts;
  slots_.assign(16, Slot{0, 0});
  for (RowId row = 0; row < rows; ++row) {
    if (column_.is_null(row)) continue;
    if ((representative.size() + 1) * 2 > slots_.size()) Grow();
    const std::uint32_t hash = key.Hash(row);
    const std::size_t mask = slots_.size() - 1;
    std::size_t at = hash & mask;
    std::uint32_t group = 0;
    for (;; at = (at + 1) & mask) {
      const Slot& slot = slots_[at];
      if (slot.group == 0) {
        group = static_cast<std::uint32_t>(representative.size());
        representative.push_back(row);
        counts.push_back(0);
        slots_[at] = Slot{hash, group + 1};
        break;
      }
      if (slot.hash == hash && key.Equal(representative[slot.group - 1], row)) {
        group = slot.group - 1;
        break;
      }
    }
    group_of[row] = group;
    ++counts[group];
  }
  group_start_.resize(counts.size() + 1);
  std::uint32_t start = 0;
  for (std::size_t group = 0; group < counts.size(); ++group) {
    group_start_[group] = start;
    start += counts[group];
  }
  group_start_[counts.size()] = start;
  rows_.resize(start);
  // counts becomes the fill position of each group; rows go in ascending.
  for (std::size_t group = 0; group < counts.size(); ++group) counts[group] = group_start_[group];
  for (RowId row = 0; row < rows; ++row) {
    if (group_of[row] != std::numeric_limits<std::uint32_t>::max()) {
      rows_[counts[group_of[row]]++] = row;
    }
  }
}

void HashIndex::Grow() {
  std::vector<Slot> old;
  old.swap(slots_);
  slots_.assign(old.size() * 2, Slot{0, 0});
  const std::size_t mask = slots_.size() - 1;
  for (const Slot& slot : old) {
    if (slot.group == 0) continue;
    std::size_t at = slot.hash & mask;
    while (slots_[at].group != 0) at = (at + 1) & mask;
    slots_[at] = slot;
  }
}

HashIndex::HashIndex(const Column& column) : column_(column) {
  if (column.type() == ColumnType::Text) {
    Build(TextKey{column});
  } else {
    Build(NumberKey{column});
  }
}

template <class Equal>
IndexRange HashIndex::Find(std::uint32_t hash, Equal equal) const {
  const std::size_t mask = slots_.size() - 1;
  for (std::size_t at = hash & mask;; at = (at + 1) & mask) {
    const Slot& slot = slots_[at];
    if (slot.group == 0) return IndexRange{};
    if (slot.hash == hash) {
      const std::uint32_t start = group_start_[slot.group - 1];
      if (equal(rows_[start])) {
        return IndexRange{rows_.data() + start, group_start_[slot.group] - start};
      }
    }
  }
}

IndexRange HashIndex::FindText(std::string_view key) const {
  if (column_.type() != ColumnType::Text) return IndexRange{};
  return Find(HashText(key), [&](RowId row) { return column_.text(row) == key; });
}

IndexRange HashIndex::FindNumber(double key) const {
  if (column_.type() == ColumnType::Text) return IndexRange{};
  if (key == 0) key = 0;  // -0 and 0 are one key
  return Find(HashNumber(key), [&](RowId row) { return column_.value(row).number == key; });
}

std::size_t HashIndex::MemoryUsed() const {
  return slots_.capacity() * sizeof(Slot) + group_start_.capacity() * sizeof(std::uint32_t) +
         rows_.capacity() * sizeof(RowId);
}

Table::Table(std::string file, std::vector<Column> columns, std::size_t rows)
    : file_(std::move(file)),
      columns_(std::move(columns)),
      rows_(rows),
      indexes_(new IndexSlot[columns_.size()]) {}

int Table::FindColumn(std::string_view name) const {
  for (std::size_t i = 0; i < columns_.size(); ++i) {
    if (SameName(columns_[i].name(), name)) return static_cast<int>(i);
  }
  return -1;
}

const HashIndex& Table::Index(std::size_t column) const {
  IndexSlot& slot = indexes_[column];
  std::call_once(slot.once, [&] { slot.index.reset(new HashIndex(columns_[column])); });
  return *slot.index;
}

std::size_t Table::MemoryUsed() const {
  std::size_t used = 0;
  for (const Column& column : columns_) used += column.MemoryUsed();
  return used;
}

}  // namespace kelbd48f
