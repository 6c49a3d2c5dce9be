#include "Table.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "Hash.h"

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace kelbd48f {

using namespace encoding;

namespace {

// Asks for large pages for the whole 2 MiB pages within `bytes` at `data`,
// before they are first written: a lookup on a large table reads an index
// slot and a row at random places, and with small pages each of them also
// misses the address translation cache.
void AdviseLargePages(void* data, std::size_t bytes) {
#if defined(__linux__)
  constexpr std::uintptr_t kLargePage = std::uintptr_t{2} << 20;
  const std::uintptr_t start = reinterpret_cast<std::uintptr_t>(data);
  const std::uintptr_t first = (start + kLargePage - 1) & ~(kLargePage - 1);
  const std::uintptr_t end = (start + bytes) & ~(kLargePage - 1);
  if (end > first) {
    madvise(reinterpret_cast<void*>(first), static_cast<std::size_t>(end - first), MADV_HUGEPAGE);
  }
#else
  (void)data;
  (void)bytes;
#endif
}

// Exact in a double, so that an integer divided or multiplied by one of
// them is the double nearest to the decimal, as the reading of its text
// gives it.
constexpr int kMaxPowerOfTen = 22;
constexpr double kPowersOfTen[kMaxPowerOfTen + 1] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                                     1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                                     1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

// The value of a kDecimal: the integer scaled by its (signed) power of ten.
double DecimalValue(std::int32_t integer, signed char scale) {
  return scale >= 0 ? integer / kPowersOfTen[scale] : integer * kPowersOfTen[-scale];
}

template <class T>
T Load(const char* at) {
  T value;
  std::memcpy(&value, at, sizeof value);
  return value;
}

// The field after the one at `at`.
const char* Skip(const char* at, ColumnType type) {
  switch (type) {
    case ColumnType::Text: {
      const unsigned char length = static_cast<unsigned char>(*at);
      if (length != kLongText) return at + 1 + length;
      return at + 5 + Load<std::uint32_t>(at + 1);
    }
    case ColumnType::Number:
      return at + 1 + kNumberSize[static_cast<unsigned char>(*at)];
    case ColumnType::Logical:
      break;
  }
  return at + 1;
}

Value Decode(const char* at, ColumnType type) {
  switch (type) {
    case ColumnType::Text: {
      Value value;
      const unsigned char length = static_cast<unsigned char>(*at);
      if (length != kLongText) {
        value.text = std::string_view(at + 1, length);
      } else {
        value.text = std::string_view(at + 5, Load<std::uint32_t>(at + 1));
      }
      return value;
    }
    case ColumnType::Number:
      switch (static_cast<unsigned char>(*at)) {
        case kInt8:
          return Value::Integer(Load<std::int8_t>(at + 1));
        case kInt16:
          return Value::Integer(Load<std::int16_t>(at + 1));
        case kInt32:
          return Value::Integer(Load<std::int32_t>(at + 1));
        case kInt64:
          return Value::Integer(Load<std::int64_t>(at + 1));
        case kDouble:
          return Value::Number(Load<double>(at + 1));
        case kDecimal:
          return Value::Number(
              DecimalValue(Load<std::int32_t>(at + 2), static_cast<signed char>(at[1])));
        default: {
          Value none;
          none.type = ColumnType::Number;
          none.null = true;
          return none;
        }
      }
    case ColumnType::Logical:
      break;
  }
  Value value = Value::Integer(*at == kTrue ? 1 : 0);
  value.type = ColumnType::Logical;
  value.null = *at == kNoLogical;
  return value;
}

// Adds one value of a key to its hash: a text by its bytes, a whole number
// (a logical as 0 or 1) by itself, another number by the bits of its double.
void AddValue(KeyedHash& hash, const Value& value) {
  if (value.type == ColumnType::Text) {
    hash.AddText(value.text);
    return;
  }
  hash.AddWord(NumberWord(value));
}

// The slot hash: the low half of the keyed hash, with the high half folded in.
std::uint32_t Folded(std::uint64_t hash) {
  return static_cast<std::uint32_t>(hash ^ hash >> 32);
}

bool SameValue(const Value& a, const Value& b) {
  return a.type == ColumnType::Text ? a.text == b.text : SameNumber(a, b);
}

}  // namespace

RowId Table::row(std::size_t index) const {
  RowId at = starts_[index / kRowsPerStart];
  for (std::size_t step = index % kRowsPerStart; step != 0; --step) at = NextRow(at);
  return at;
}

RowId Table::NextRow(RowId row) const {
  const char* const start = arena_.data() + row;
  const char* at = start;
  for (const Column& column : columns_) at = Skip(at, column.type());
  return row + static_cast<RowId>(at - start);
}

Value Table::value(RowId row, std::size_t column) const {
  const char* at = arena_.data() + row;
  for (std::size_t i = 0; i < column; ++i) at = Skip(at, columns_[i].type());
  return Decode(at, columns_[column].type());
}

int Table::FindColumn(std::string_view name) const {
  for (std::size_t i = 0; i < columns_.size(); ++i) {
    if (SameName(columns_[i].name(), name)) return static_cast<int>(i);
  }
  return -1;
}

const HashIndex& Table::Index(std::size_t column) const {
  IndexSlot& slot = indexes_[column];
  std::call_once(slot.once, [&] {
    slot.index.reset(new HashIndex(*this, &column, 1));
    index_bytes_ += slot.index->MemoryUsed();
  });
  return *slot.index;
}

const HashIndex* Table::Index(const std::size_t* columns, std::size_t count) const {
  const auto find = [&](std::size_t built) -> const HashIndex* {
    for (std::size_t i = 0; i < built; ++i) {
      if (composites_[i]->Covers(columns, count)) return composites_[i].get();
    }
    return nullptr;
  };
  if (const HashIndex* index = find(composite_count_.load(std::memory_order_acquire))) {
    return index;
  }
  std::lock_guard<std::mutex> lock(composite_mutex_);
  const std::size_t built = composite_count_.load(std::memory_order_relaxed);
  if (const HashIndex* index = find(built)) return index;
  if (built == kMaxCompositeIndexes) return nullptr;
  composites_[built].reset(new HashIndex(*this, columns, count));
  index_bytes_ += composites_[built]->MemoryUsed();
  composite_count_.store(built + 1, std::memory_order_release);
  return composites_[built].get();
}

void Table::Trim(std::size_t most) {
  arena_.Trim(most);
  if (starts_.capacity() - starts_.size() > starts_.size() / 8) starts_.shrink_to_fit();
}

std::size_t Table::MemoryUsed() const {
  return arena_.capacity() + starts_.capacity() * sizeof(RowId) +
         columns_.capacity() * sizeof(Column);
}

void ByteArena::Reserve(std::size_t bytes) {
  if (bytes > capacity_) Reallocate(bytes);
}

void ByteArena::Trim(std::size_t most) {
  if (capacity_ - size_ > size_ / 8 && capacity_ + size_ <= most) Reallocate(size_);
}

void ByteArena::Grow(std::size_t bytes) {
  std::size_t capacity = capacity_ < 4096 ? 4096 : capacity_;
  while (capacity - size_ < bytes) capacity *= 2;
  Reallocate(capacity);
}

void ByteArena::Reallocate(std::size_t capacity) {
  std::unique_ptr<char[]> data(new char[capacity == 0 ? 1 : capacity]);
  AdviseLargePages(data.get(), capacity);
  if (size_ != 0) std::memcpy(data.get(), data_.get(), size_);
  data_ = std::move(data);
  capacity_ = capacity;
}

TableBuilder::TableBuilder(std::vector<Column> columns, std::size_t expected_rows,
                           std::size_t expected_bytes)
    : columns_(std::move(columns)) {
  starts_.reserve(expected_rows / Table::kRowsPerStart + 1);
  arena_.Reserve(expected_bytes);
}

void TableBuilder::Reserve(std::size_t bytes, std::size_t rows) {
  arena_.Reserve(bytes);
  starts_.reserve(rows / Table::kRowsPerStart + 1);
}

bool TableBuilder::AppendDecimal(double number, int scale) {
  const double scaled =
      std::nearbyint(scale > 0 ? number * kPowersOfTen[scale] : number / kPowersOfTen[-scale]);
  if (!(std::fabs(scaled) <= 2147483647.0)) return false;
  const std::int32_t integer = static_cast<std::int32_t>(scaled);
  if (DecimalValue(integer, static_cast<signed char>(scale)) != number) return false;
  char* at = arena_.Room(6);
  at[0] = static_cast<char>(kDecimal);
  at[1] = static_cast<char>(scale);
  std::memcpy(at + 2, &integer, sizeof integer);
  arena_.Advance(6);
  return true;
}

void TableBuilder::AppendNumber(const Value& value) {
  if (value.integer) {
    if (value.whole >= -2147483648LL && value.whole <= 2147483647LL) {
      AppendInteger(static_cast<std::int32_t>(value.whole));
      return;
    }
    // 9e9, say, in 6 bytes rather than 9, when the integer and its power
    // of ten give back the very same value.
    if (std::fabs(value.number) < 9223372036854775808.0 &&
        static_cast<std::int64_t>(value.number) == value.whole) {
      for (int power = 1; power <= kMaxPowerOfTen; ++power) {
        if (AppendDecimal(value.number, -power)) return;
      }
    }
    Put(kInt64, value.whole);
    return;
  }
  // A decimal of few digits (2.5, 0.125) in 6 bytes rather than 9, when the
  // integer and its power of ten give back the very same double.
  const double number = value.number;
  for (int scale = 1; scale <= kMaxDecimalScale; ++scale) {
    if (std::fabs(number) * kPowersOfTen[scale] > 2147483647.0) break;
    if (AppendDecimal(number, scale)) return;
  }
  Put(kDouble, number);
}

std::unique_ptr<Table> TableBuilder::Finish(std::string file) {
  std::unique_ptr<Table> table(new Table());
  table->file_ = std::move(file);
  table->columns_ = std::move(columns_);
  table->arena_ = std::move(arena_);
  table->row_count_ = row_count_;
  table->starts_ = std::move(starts_);
  table->indexes_.reset(new Table::IndexSlot[table->columns_.size()]);
  return table;
}

HashIndex::HashIndex(const Table& table, const std::size_t* columns, std::size_t count)
    : table_(table), columns_(columns, columns + count) {
  // First every row gets the number of its value's group (the slots hold
  // group numbers meanwhile), then the groups of several rows get their
  // place in rows_ and each slot its final form.
  constexpr std::uint32_t kUngrouped = std::numeric_limits<std::uint32_t>::max();
  const std::size_t rows = table.row_count();
  std::vector<std::uint32_t> group_of(rows, kUngrouped);
  std::vector<RowId> representative;
  std::vector<std::uint32_t> counts;
  slots_.assign(16, Slot{0, 0, 0});
  std::size_t index = 0;
  for (RowCursor cursor(table); !cursor.done(); cursor.Next(), ++index) {
    const RowId row = cursor.row();
    bool null = false;
    const std::uint32_t hash = HashRow(row, null);
    if (null) continue;
    if ((representative.size() + 1) * 2 > slots_.size()) Grow();
    const std::size_t mask = slots_.size() - 1;
    std::uint32_t group = 0;
    for (std::size_t at = hash & mask;; at = (at + 1) & mask) {
      ++build_probes_;
      Slot& slot = slots_[at];
      if (slot.count == 0) {
        group = static_cast<std::uint32_t>(representative.size());
        representative.push_back(row);
        counts.push_back(0);
        slot = Slot{hash, 1, group};
        break;
      }
      if (slot.hash == hash && RowsEqual(representative[slot.first], row)) {
        group = slot.first;
        break;
      }
    }
    group_of[index] = group;
    ++counts[group];
  }
  std::vector<std::uint32_t> start(counts.size(), 0);
  std::uint32_t shared = 0;
  for (std::size_t group = 0; group < counts.size(); ++group) {
    if (counts[group] > 1) {
      start[group] = shared;
      shared += counts[group];
    }
  }
  rows_.resize(shared);
  std::vector<std::uint32_t> fill = start;
  index = 0;
  for (RowCursor cursor(table); !cursor.done(); cursor.Next(), ++index) {
    const std::uint32_t group = group_of[index];
    if (group != kUngrouped && counts[group] > 1) rows_[fill[group]++] = cursor.row();
  }
  for (Slot& slot : slots_) {
    if (slot.count == 0) continue;
    const std::uint32_t group = slot.first;
    slot.count = counts[group];
    slot.first = counts[group] == 1 ? representative[group] : start[group];
  }
}

std::uint32_t HashIndex::HashRow(RowId row, bool& null) const {
  KeyedHash hash;
  for (std::size_t column : columns_) {
    const Value value = table_.value(row, column);
    if (value.null) {
      null = true;
      return 0;
    }
    AddValue(hash, value);
  }
  return Folded(hash.Finish());
}

bool HashIndex::RowEquals(RowId row, const Value* keys) const {
  for (std::size_t i = 0; i < columns_.size(); ++i) {
    if (!SameValue(table_.value(row, columns_[i]), keys[i])) return false;
  }
  return true;
}

bool HashIndex::RowsEqual(RowId a, RowId b) const {
  for (std::size_t column : columns_) {
    if (!SameValue(table_.value(a, column), table_.value(b, column))) return false;
  }
  return true;
}

bool HashIndex::Covers(const std::size_t* columns, std::size_t count) const {
  return count == columns_.size() && std::equal(columns, columns + count, columns_.begin());
}

void HashIndex::Grow() {
  std::vector<Slot> old;
  old.swap(slots_);
  slots_.reserve(old.size() * 2);
  AdviseLargePages(slots_.data(), slots_.capacity() * sizeof(Slot));
  slots_.assign(old.size() * 2, Slot{0, 0, 0});
  const std::size_t mask = slots_.size() - 1;
  for (const Slot& slot : old) {
    if (slot.count == 0) continue;
    std::size_t at = slot.hash & mask;
    for (++build_probes_; slots_[at].count != 0; ++build_probes_) at = (at + 1) & mask;
    slots_[at] = slot;
  }
}

IndexRange HashIndex::Find(const Value* keys) const {
  KeyedHash keyed;
  for (std::size_t i = 0; i < columns_.size(); ++i) AddValue(keyed, keys[i]);
  const std::uint32_t hash = Folded(keyed.Finish());
  const std::size_t mask = slots_.size() - 1;
  for (std::size_t at = hash & mask;; at = (at + 1) & mask) {
    const Slot& slot = slots_[at];
    if (slot.count == 0) return IndexRange{};
    if (slot.hash != hash) continue;
    const RowId* first = slot.count == 1 ? &slot.first : rows_.data() + slot.first;
    if (RowEquals(*first, keys)) return IndexRange{first, slot.count};
  }
}

std::size_t HashIndex::MemoryUsed() const {
  return slots_.capacity() * sizeof(Slot) + rows_.capacity() * sizeof(RowId);
}

}  // namespace kelbd48f
