#include "Table.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "Hash.h"

namespace kelbd48f {

using namespace encoding;

namespace {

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

// The slot, among `count`, where the value of `tag` is first looked for:
// in proportion, so that slots in order hold tags in order (but for runs
// that wrap around the end).
std::size_t PlaceOf(std::uint32_t tag, std::size_t count) {
  return static_cast<std::size_t>(static_cast<std::uint64_t>(tag) * count >> 32);
}

// Asks for the cache line at `at`, to be read soon.
void Prefetch(const void* at) {
#if defined(__GNUC__)
  __builtin_prefetch(at);
#else
  (void)at;
#endif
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
  if (const HashIndex* index = slot.built.load(std::memory_order_acquire)) return *index;
  std::lock_guard<std::mutex> lock(slot.mutex);
  if (!slot.index) {
    slot.index.reset(new HashIndex(*this, &column, 1));
    index_bytes_ += slot.index->MemoryUsed();
    slot.built.store(slot.index.get(), std::memory_order_release);
  }
  return *slot.index;
}

const std::vector<RowId>& Table::DistinctRows(std::size_t column) const {
  IndexSlot& slot = indexes_[column];
  if (slot.distinct.load(std::memory_order_acquire)) return slot.distinct_rows;
  const HashIndex& index = Index(column);
  std::lock_guard<std::mutex> lock(slot.mutex);
  if (!slot.distinct.load(std::memory_order_relaxed)) {
    slot.distinct_rows = index.FirstRows();
    index_bytes_ += slot.distinct_rows.capacity() * sizeof(RowId);
    slot.distinct.store(true, std::memory_order_release);
  }
  return slot.distinct_rows;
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
  arena_.AskLargePages();
  if (starts_.capacity() - starts_.size() > starts_.size() / 8) starts_.shrink_to_fit();
}

std::size_t Table::MemoryUsed() const {
  return arena_.capacity() + starts_.capacity() * sizeof(RowId) +
         columns_.capacity() * sizeof(Column);
}

void ByteArena::Reserve(std::size_t bytes, std::size_t most) {
  if (bytes <= block_.size()) return;
  if (size_ == 0) {
    block_ = MemoryBlock::Room(bytes, most);
  } else {
    block_.Resize(bytes, size_);
  }
}

void ByteArena::Trim(std::size_t most) {
  if (block_.mapped() || (block_.size() - size_ > size_ / 8 && block_.size() + size_ <= most)) {
    block_.Shrink(size_);
  }
}

void ByteArena::Grow(std::size_t bytes) {
  std::size_t capacity = block_.size() < 4096 ? 4096 : block_.size();
  if (most_ == 0) {
    while (capacity - size_ < bytes) capacity *= 2;
  } else {
    const std::size_t quarter_more = capacity + capacity / 4;
    capacity = expected_ > quarter_more ? expected_ : quarter_more;
    if (capacity > most_) capacity = most_;
    // Past `most` (rows larger than expected) by a quarter at least, so
    // that growing stays linear.
    if (capacity < size_ + bytes) {
      capacity = size_ + bytes > quarter_more ? size_ + bytes : quarter_more;
    }
  }
  block_.Resize(capacity, size_);
}

TableBuilder::TableBuilder(std::vector<Column> columns, std::size_t expected_rows,
                           std::size_t expected_bytes)
    : columns_(std::move(columns)) {
  starts_.reserve(expected_rows / Table::kRowsPerStart + 1);
  arena_.Reserve(expected_bytes, expected_bytes);
}

void TableBuilder::Reserve(std::size_t bytes, std::size_t most_bytes, std::size_t rows) {
  arena_.Reserve(bytes, most_bytes);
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
  // A decimal of few digits (2.5, 0.125, 9e20) in 6 bytes rather than 9,
  // when the integer and its power of ten give back the very same double.
  const double number = value.number;
  if (number == std::trunc(number)) {
    for (int power = 1; power <= kMaxPowerOfTen; ++power) {
      if (AppendDecimal(number, -power)) return;
    }
  }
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

// Builds an index in one pass over the rows in file order: each row's
// value finds its slot, which holds the value's first row, or for a value
// met again, the number of that value among those of several rows; the
// rows after a value's first are noted in order, and put in place of
// those numbers at the end. Hashing a row takes longer than a slot read
// from memory, so each slot is asked for (prefetched) some rows before it
// is read: on a large table the misses overlap instead of following one
// another.
class HashIndex::Builder {
 public:
  explicit Builder(HashIndex& index) : index_(index) {}

  void Build() {
    const Table& table = index_.table_;
    Resize(SlotsFor(ExpectedValues()));
    later_ = MemoryBlock::Room(0, table.row_count() * sizeof(Later));
    Pending pending[kAhead];
    std::size_t first = 0;
    std::size_t queued = 0;
    for (RowCursor cursor(table); !cursor.done(); cursor.Next()) {
      const RowId row = cursor.row();
      bool null = false;
      const std::uint32_t tag = TagOf(index_.HashRow(row, null));
      if (null) {
        if (!index_.has_missing_) index_.first_missing_ = row;
        index_.has_missing_ = true;
        continue;
      }
      Prefetch(index_.slots() + PlaceOf(tag, index_.slot_count_));
      if (queued == kAhead) {
        Insert(pending[first]);
        pending[first] = Pending{tag, row};
        first = (first + 1) % kAhead;
      } else {
        pending[(first + queued++) % kAhead] = Pending{tag, row};
      }
    }
    for (std::size_t i = 0; i < queued; ++i) Insert(pending[(first + i) % kAhead]);
    // A sample that promised more values than came leaves the slots less
    // than a third full: they are given back.
    if (SlotsFor(values_) * 2 <= index_.slot_count_) Resize(SlotsFor(values_));
    PlaceRows();
  }

 private:
  struct Pending {
    std::uint32_t tag;
    RowId row;
  };
  // Rows hashed ahead of the one placed.
  static constexpr std::size_t kAhead = 8;

  // Slots for `values` values: two thirds full, and never full.
  static std::size_t SlotsFor(std::size_t values) {
    const std::size_t slots = values + values / 2 + 1;
    return slots < 8 ? 8 : slots;
  }

  // How many values the rows hold, as far as a sample of them tells: the
  // rows themselves, unless most values of the sample appear in it more
  // than once (a column of few values); wrong either way, it only costs
  // the slots a resize.
  std::size_t ExpectedValues() const {
    constexpr std::size_t kSample = 1024;
    const Table& table = index_.table_;
    const std::size_t rows = table.row_count();
    if (rows <= 4 * kSample) return rows;
    struct Seen {
      std::uint64_t hash;  // 0: empty
      std::uint32_t count;
    };
    std::vector<Seen> seen(2 * kSample, Seen{0, 0});
    std::size_t sampled = 0;
    std::size_t values = 0;
    std::size_t once = 0;
    for (std::size_t i = 0; i < kSample; ++i) {
      bool null = false;
      const std::uint64_t hash = index_.HashRow(table.row(i * (rows / kSample)), null) | 1;
      if (null) continue;
      ++sampled;
      std::size_t at = static_cast<std::size_t>(hash >> 32) % seen.size();
      while (seen[at].hash != 0 && seen[at].hash != hash) at = (at + 1) % seen.size();
      if (seen[at].hash == 0) {
        seen[at].hash = hash;
        ++values;
        ++once;
      } else if (seen[at].count == 1) {
        --once;
      }
      ++seen[at].count;
    }
    if (once * 4 > sampled) return rows;
    const double scaled = static_cast<double>(values - once) +
                          static_cast<double>(once) *
                              std::sqrt(static_cast<double>(rows) / static_cast<double>(sampled));
    return scaled < static_cast<double>(rows) ? static_cast<std::size_t>(scaled) : rows;
  }

  // Moves the slots into a table of `count` slots, in order.
  void Resize(std::size_t count) {
    if (count > static_cast<std::size_t>(-1) / sizeof(Slot)) throw std::bad_alloc();
    MemoryBlock block = MemoryBlock::Zeroed(count * sizeof(Slot));
    Slot* const slots = reinterpret_cast<Slot*>(block.data());
    const Slot* const old = index_.slots();
    for (std::size_t i = 0; i < index_.slot_count_; ++i) {
      if (old[i].tag == 0) continue;
      std::size_t at = PlaceOf(old[i].tag | kManyRows, count);
      for (++index_.build_probes_; slots[at].tag != 0; ++index_.build_probes_) {
        at = at + 1 == count ? 0 : at + 1;
      }
      slots[at] = old[i];
    }
    index_.slots_ = std::move(block);
    index_.slot_count_ = count;
  }

  void Insert(const Pending& pending) {
    if (values_ >= index_.slot_count_ / 4 * 3) Resize(index_.slot_count_ * 2);
    Slot* const slots = index_.slots();
    const std::size_t count = index_.slot_count_;
    for (std::size_t at = PlaceOf(pending.tag, count);; at = at + 1 == count ? 0 : at + 1) {
      ++index_.build_probes_;
      Slot& slot = slots[at];
      if (slot.tag == 0) {
        slot = Slot{pending.tag & ~kManyRows, pending.row};
        ++values_;
        return;
      }
      if ((slot.tag | kManyRows) != pending.tag) continue;
      if (slot.tag & kManyRows) {
        if (index_.RowsEqual(many_first_[slot.ref], pending.row)) {
          AddLater(slot.ref, pending.row);
          return;
        }
      } else if (index_.RowsEqual(slot.ref, pending.row)) {
        const std::uint32_t many = static_cast<std::uint32_t>(many_first_.size());
        many_first_.push_back(slot.ref);
        slot = Slot{pending.tag, many};
        AddLater(many, pending.row);
        return;
      }
    }
  }

  // Each value of several rows: its count, its first row, the rows after
  // it in file order; its slot then points there.
  void PlaceRows() {
    if (many_first_.empty()) return;
    std::vector<std::uint32_t> next(many_first_.size(), 1);
    const Later* const later = reinterpret_cast<const Later*>(later_.data());
    for (std::size_t i = 0; i < later_count_; ++i) ++next[later[i].many];
    const std::size_t entries = 2 * many_first_.size() + later_count_;
    if (entries > std::numeric_limits<RowId>::max() ||
        entries > static_cast<std::size_t>(-1) / sizeof(RowId)) {
      throw std::bad_alloc();
    }
    index_.rows_ = MemoryBlock::Room(entries * sizeof(RowId), entries * sizeof(RowId));
    RowId* const rows = reinterpret_cast<RowId*>(index_.rows_.data());
    std::uint32_t at = 0;
    for (std::size_t many = 0; many < many_first_.size(); ++many) {
      const std::uint32_t count = next[many];
      rows[at] = count;
      rows[at + 1] = many_first_[many];
      next[many] = at + 2;
      at += count + 1;
    }
    Slot* const slots = index_.slots();
    for (std::size_t i = 0; i < index_.slot_count_; ++i) {
      if (slots[i].tag & kManyRows) slots[i].ref = next[slots[i].ref] - 2;
    }
    for (std::size_t i = 0; i < later_count_; ++i) rows[next[later[i].many]++] = later[i].row;
    index_.rows_.AskLargePages();
  }

  HashIndex& index_;
  std::size_t values_ = 0;
  std::vector<RowId> many_first_;  // the first row of each value met again
  // Each row after its value's first, in file order: room for one per row
  // is reserved where room not written costs nothing (Memory.h), so that
  // it never grows by a copy there.
  struct Later {
    std::uint32_t many;  // the value, among those met again
    RowId row;
  };
  void AddLater(std::uint32_t many, RowId row) {
    if ((later_count_ + 1) * sizeof(Later) > later_.size()) {
      const std::size_t bytes = later_.size() < 4096 ? 4096 : 2 * later_.size();
      later_.Resize(bytes, later_count_ * sizeof(Later));
    }
    reinterpret_cast<Later*>(later_.data())[later_count_++] = Later{many, row};
  }
  MemoryBlock later_;
  std::size_t later_count_ = 0;
};

HashIndex::HashIndex(const Table& table, const std::size_t* columns, std::size_t count)
    : table_(table), columns_(columns, columns + count) {
  Builder(*this).Build();
}

std::uint64_t HashIndex::HashRow(RowId row, bool& null) const {
  KeyedHash hash;
  for (std::size_t column : columns_) {
    const Value value = table_.value(row, column);
    if (value.null) {
      null = true;
      return 0;
    }
    AddValue(hash, value);
  }
  return hash.Finish();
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

IndexRange HashIndex::Find(const Value* keys) const {
  KeyedHash keyed;
  for (std::size_t i = 0; i < columns_.size(); ++i) AddValue(keyed, keys[i]);
  const std::uint32_t tag = TagOf(keyed.Finish());
  // A row of a large table is seldom in cache, and one that crosses into
  // the next cache line would cost a second miss after the first: that
  // line is asked for as the row's first one is read.
  const Slot* const slots = this->slots();
  for (std::size_t at = PlaceOf(tag, slot_count_);;) {
    const Slot& slot = slots[at];
    if (slot.tag == 0) return IndexRange{};
    if ((slot.tag | kManyRows) == tag) {
      if (!(slot.tag & kManyRows)) {
        Prefetch(table_.arena_.data() + slot.ref + 63);
        if (RowEquals(slot.ref, keys)) return IndexRange{&slot.ref, 1};
      } else {
        const RowId* const entry = rows() + slot.ref;
        Prefetch(table_.arena_.data() + entry[1] + 63);
        if (RowEquals(entry[1], keys)) return IndexRange{entry + 1, entry[0]};
      }
    }
    if (++at == slot_count_) at = 0;
  }
}

std::vector<RowId> HashIndex::FirstRows() const {
  std::vector<RowId> first;
  const Slot* const slots = this->slots();
  for (std::size_t i = 0; i < slot_count_; ++i) {
    if (slots[i].tag == 0) continue;
    first.push_back(slots[i].tag & kManyRows ? rows()[slots[i].ref + 1] : slots[i].ref);
  }
  if (has_missing_) first.push_back(first_missing_);
  std::sort(first.begin(), first.end());
  return first;
}

std::size_t HashIndex::MemoryUsed() const {
  return slots_.size() + rows_.size();
}

}  // namespace kelbd48f
