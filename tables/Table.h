// Table: the immutable in-memory copy of one table file, with hash indexes
// (of one column, or of several together) built on first use.
//
//   const Table& table = ...;  // made by ReadCsvTable through a TableBuilder
//   const int code = table.FindColumn("code_veh");
//   Value key;
//   key.text = "0A";
//   for (RowId row : table.Index(code).Find(&key)) {  // rows in file order
//     Value name = table.value(row, table.FindColumn("NOMVEH"));
//   }
//
// Rows are stored one after the other in one byte arena, each row's fields
// in column order, so that a lookup reads its key and its values from the
// same few cache lines however large the table. A RowId is the offset of its
// row in the arena: ascending RowIds are file order. Only the indexes change
// after loading, each built once (under a mutex), so one Table may be read
// by any number of threads at once. A build that runs out of memory keeps
// nothing: a later one starts again.
#ifndef VANTOREL_TABLES_TABLE_H_
#define VANTOREL_TABLES_TABLE_H_

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "Memory.h"
#include "Value.h"

namespace kelbd48f {

using RowId = std::uint32_t;

// The rows of one key, ascending.
struct IndexRange {
  const RowId* first = nullptr;
  std::size_t size = 0;
  const RowId* begin() const { return first; }
  const RowId* end() const { return first + size; }
};

class Column {
 public:
  Column(std::string name, ColumnType type) : name_(std::move(name)), type_(type) {}
  const std::string& name() const { return name_; }
  ColumnType type() const { return type_; }

 private:
  std::string name_;
  ColumnType type_;
};

class Table;

// How fields are kept in a table's arena, column after column:
//   text     a length byte (0 to 254) and the bytes, or 255, a 4-byte
//            length and the bytes;
//   number   a kind byte and its value: none, an 8, 16, 32 or 64-bit
//            integer, a 32-bit integer and a power of ten that divides or
//            multiplies it (a scale byte first: 2.5, 0.125 or 9e9, exactly
//            the double it reads as), or a double (most numbers of table
//            files are small integers);
//   logical  one byte: false, true or none.
namespace encoding {
constexpr unsigned char kLongText = 255;
enum NumberKind : unsigned char { kNone, kInt8, kInt16, kInt32, kDouble, kDecimal, kInt64 };
constexpr std::size_t kNumberSize[] = {0, 1, 2, 4, 8, 5, 8};  // kDecimal: the scale byte first
constexpr int kMaxDecimalScale = 9;
enum LogicalByte : unsigned char { kFalse, kTrue, kNoLogical };
}  // namespace encoding

// The bytes of a table's rows: one block, written in place (no zero fill,
// one room check per field). Where room not written costs nothing
// (Memory.h), the most the rows can take is reserved at once and never
// copied; elsewhere the block grows by doubling.
class ByteArena {
 public:
  const char* data() const { return block_.data(); }
  std::size_t size() const { return size_; }
  std::size_t capacity() const { return block_.size(); }
  // Room for `bytes` more bytes at the end; Advance makes them part of the arena.
  char* Room(std::size_t bytes) {
    if (block_.size() - size_ < bytes) Grow(bytes);
    return block_.data() + size_;
  }
  void Advance(std::size_t bytes) { size_ += bytes; }
  // Room for `bytes` bytes in all, and for up to `most` where room not
  // written costs nothing.
  void Reserve(std::size_t bytes, std::size_t most);
  // How large the arena is expected to grow, and at most: room that runs
  // out grows toward `expected` (by a quarter at least), never past
  // `most` unless more is asked for. Without (0, 0) it doubles.
  void Expect(std::size_t expected, std::size_t most) {
    expected_ = expected;
    most_ = most;
  }
  // Gives back the room that the rows did not take: in place where the
  // system allows, otherwise when it is worth a copy (more than an eighth)
  // and the copy keeps the bytes held at once within `most`.
  void Trim(std::size_t most);
  // Once the rows are written (Memory.h).
  void AskLargePages() { block_.AskLargePages(); }

 private:
  void Grow(std::size_t bytes);

  MemoryBlock block_;
  std::size_t size_ = 0;
  std::size_t expected_ = 0;
  std::size_t most_ = 0;
};

// Every distinct value of one column, or of several columns together, with
// its rows. Rows with a missing value in a column are not indexed (they
// equal nothing). Slots are found by the keyed hash of Hash.h, so that no
// table file can make its values crowd into one run of slots.
//
// A slot is 8 bytes, eight to a cache line: the high half of the value's
// hash and, for a value of one row (every value of a key column), the row
// itself, so that a lookup reads one slot and the row; a value of several
// rows points to its count and rows in file order. The slot table is
// sized once from the rows (or from a sample of them when they hold few
// values), at most three quarters full, and the slot of a hash is its
// place in proportion (hash * slots / 2^32), so that resizing the table
// moves slots in order.
class HashIndex {
 public:
  HashIndex(const Table& table, const std::size_t* columns, std::size_t count);

  // The rows whose values equal `keys`, one per column: a text for a text
  // column, a number (0 or 1 for a logical) otherwise.
  IndexRange Find(const Value* keys) const;

  // The first row of each value and the first row with a missing value
  // (when there is one), in file order: the rows that DISTINCT of the
  // index's one column keeps.
  std::vector<RowId> FirstRows() const;

  bool Covers(const std::size_t* columns, std::size_t count) const;
  std::size_t MemoryUsed() const;
  // Slots looked at while the index was built, for tests that the cost of
  // building stays linear in the rows, whatever their values.
  std::size_t build_probes() const { return build_probes_; }

 private:
  struct Slot {
    std::uint32_t tag;  // 0: empty; else the hash's high half, kTaken and kManyRows set as it is
    RowId ref;          // the row of a value of one row, else where its count and rows begin
  };
  static constexpr std::uint32_t kTaken = 1;
  static constexpr std::uint32_t kManyRows = 2;
  class Builder;

  // The tag of a value's hash, both marks set (a slot of a value of one
  // row clears kManyRows).
  static std::uint32_t TagOf(std::uint64_t hash) {
    return static_cast<std::uint32_t>(hash >> 32) | kTaken | kManyRows;
  }

  std::uint64_t HashRow(RowId row, bool& null) const;
  bool RowEquals(RowId row, const Value* keys) const;
  bool RowsEqual(RowId a, RowId b) const;
  Slot* slots() const { return reinterpret_cast<Slot*>(slots_.data()); }
  const RowId* rows() const { return reinterpret_cast<const RowId*>(rows_.data()); }

  const Table& table_;
  std::vector<std::size_t> columns_;
  MemoryBlock slots_;
  std::size_t slot_count_ = 0;
  MemoryBlock rows_;  // of each value of several rows: its row count, then its rows
  bool has_missing_ = false;
  RowId first_missing_ = 0;
  std::size_t build_probes_ = 0;
};

class Table {
 public:
  Table(const Table&) = delete;
  Table& operator=(const Table&) = delete;

  // `file` names the table file in error texts and tools.
  const std::string& file() const { return file_; }
  std::size_t row_count() const { return row_count_; }
  // The index-th row in file order. Only every kRowsPerStart-th row's place
  // is kept (a row of a byte or two would cost more in its place than in
  // itself): the others are found by walking from it, so reading rows in
  // order is RowCursor's job.
  static constexpr std::size_t kRowsPerStart = 16;
  RowId row(std::size_t index) const;
  // The row after `row` in file order (for the last row, the end).
  RowId NextRow(RowId row) const;
  std::size_t column_count() const { return columns_.size(); }
  const Column& column(std::size_t index) const { return columns_[index]; }

  // The value of `column` in `row`.
  Value value(RowId row, std::size_t column) const;

  // The column named `name` without regard to (ASCII) case; -1 when none.
  int FindColumn(std::string_view name) const;

  // The column's index, built by the first caller; thread-safe.
  const HashIndex& Index(std::size_t column) const;
  // The index of several columns together (`count` of them, ascending),
  // built by the first caller; nullptr when the table already holds
  // kMaxCompositeIndexes such indexes. Thread-safe.
  static constexpr std::size_t kMaxCompositeIndexes = 16;
  const HashIndex* Index(const std::size_t* columns, std::size_t count) const;

  // The rows that DISTINCT of `column` alone keeps, in file order: the
  // first row of each of its values (a missing value counting as one),
  // taken from the column's index once, built by the first caller with
  // that index; thread-safe. What it costs grows with the values, not
  // with the rows.
  const std::vector<RowId>& DistinctRows(std::size_t column) const;

  // Gives back the room reserved while loading that the rows did not take,
  // where that costs no copy or the copy keeps the bytes held at once
  // within `most`, and asks for large pages for the rows (Memory.h);
  // called once, before the table is shared.
  void Trim(std::size_t most);

  // Bytes held by the rows (indexes not included).
  std::size_t MemoryUsed() const;
  // Bytes held by the indexes built so far.
  std::size_t IndexMemoryUsed() const { return index_bytes_; }

 private:
  friend class TableBuilder;
  friend class HashIndex;
  // A column's index and its DISTINCT rows, each built under the mutex by
  // the first caller and published through `built` / `distinct` (release,
  // read with acquire). Not std::call_once: a build that runs out of memory
  // throws, and after a throw MinGW's call_once never lets its flag be
  // taken again, where a later query must be free to build it.
  struct IndexSlot {
    std::mutex mutex;
    std::unique_ptr<HashIndex> index;
    std::atomic<const HashIndex*> built{nullptr};
    std::vector<RowId> distinct_rows;
    std::atomic<bool> distinct{false};
  };
  Table() = default;

  std::string file_;
  std::vector<Column> columns_;
  ByteArena arena_;
  std::size_t row_count_ = 0;
  std::vector<RowId> starts_;  // of rows 0, kRowsPerStart, 2 * kRowsPerStart, ...
  std::unique_ptr<IndexSlot[]> indexes_;
  // Indexes of several columns: the first composite_count_ are built, each
  // published by the count (release) and read without a lock (acquire);
  // the mutex is taken only to build one.
  mutable std::mutex composite_mutex_;
  mutable std::unique_ptr<HashIndex> composites_[kMaxCompositeIndexes];
  mutable std::atomic<std::size_t> composite_count_{0};
  mutable std::atomic<std::size_t> index_bytes_{0};
};

// The rows of a table in file order:
//
//   for (RowCursor cursor(table); !cursor.done(); cursor.Next()) Use(cursor.row());
class RowCursor {
 public:
  explicit RowCursor(const Table& table) : table_(table), left_(table.row_count()) {}
  bool done() const { return left_ == 0; }
  RowId row() const { return row_; }
  void Next() {
    if (--left_ != 0) row_ = table_.NextRow(row_);
  }

 private:
  const Table& table_;
  std::size_t left_;
  RowId row_ = 0;  // the first row starts the arena
};

// Makes a Table row by row, each row's fields in column order.
//
//   TableBuilder builder(columns, expected_rows, expected_bytes);
//   builder.BeginRow();
//   builder.AppendText("0A");  // and AppendNumber / AppendLogical / AppendNoValue
//   std::unique_ptr<Table> table = builder.Finish("BUR_VEH.csv");
//   table->Trim(limit);
class TableBuilder {
 public:
  // The expectations only size the first allocations.
  TableBuilder(std::vector<Column> columns, std::size_t expected_rows, std::size_t expected_bytes);

  const std::vector<Column>& columns() const { return columns_; }
  std::size_t bytes() const { return arena_.size(); }
  std::size_t row_count() const { return row_count_; }
  // Room for `bytes` bytes of rows and `rows` rows in all, and for up to
  // `most_bytes` where room not written costs nothing (Memory.h).
  void Reserve(std::size_t bytes, std::size_t most_bytes, std::size_t rows);
  // How many bytes the rows are expected to take, and at most
  // (ByteArena::Expect).
  void Expect(std::size_t expected, std::size_t most) { arena_.Expect(expected, most); }

  // The appends are inline: loading calls them once per field.

  // False when the table outgrows the 32-bit row offsets (4 GB).
  bool BeginRow() {
    const RowId row = static_cast<RowId>(arena_.size());
    if (row != arena_.size()) return false;
    if (row_count_ % Table::kRowsPerStart == 0) starts_.push_back(row);
    ++row_count_;
    return true;
  }
  void AppendText(std::string_view text) {
    ByteArena& arena = arena_;
    char* at = arena.Room(text.size() + 5);
    if (text.size() < encoding::kLongText) {
      *at++ = static_cast<char>(text.size());
      arena.Advance(1 + text.size());
    } else {
      const std::uint32_t length = static_cast<std::uint32_t>(text.size());
      *at++ = static_cast<char>(encoding::kLongText);
      std::memcpy(at, &length, sizeof length);
      at += sizeof length;
      arena.Advance(5 + text.size());
    }
    // Short fields are the rule: copied without a call.
    if (text.size() <= 16) {
      for (std::size_t i = 0; i < text.size(); ++i) at[i] = text[i];
    } else {
      std::memcpy(at, text.data(), text.size());
    }
  }
  // A text of up to kShortText bytes written in place: its bytes go to
  // ShortTextRoom(), then CommitShortText(length) takes them.
  static constexpr std::size_t kShortText = encoding::kLongText - 1;
  char* ShortTextRoom() { return arena_.Room(1 + kShortText) + 1; }
  void CommitShortText(std::size_t length) {
    char* at = arena_.Room(0);
    *at = static_cast<char>(length);
    arena_.Advance(1 + length);
  }
  void AppendInteger(std::int32_t number) {
    if (number >= -128 && number <= 127) {
      Put(encoding::kInt8, static_cast<std::int8_t>(number));
    } else if (number >= -32768 && number <= 32767) {
      Put(encoding::kInt16, static_cast<std::int16_t>(number));
    } else {
      Put(encoding::kInt32, number);
    }
  }
  // A number read from its text (Value::Number or ParseNumber).
  void AppendNumber(const Value& number);
  void AppendNumber(double number) { AppendNumber(Value::Number(number)); }
  void AppendLogical(bool logical) { PutByte(logical ? encoding::kTrue : encoding::kFalse); }
  // A number or logical without value.
  void AppendNoValue(ColumnType type) {
    PutByte(type == ColumnType::Number ? static_cast<unsigned char>(encoding::kNone)
                                       : static_cast<unsigned char>(encoding::kNoLogical));
  }

  std::unique_ptr<Table> Finish(std::string file);

 private:
  // Appends `number` as an integer and the power of ten `scale` (dividing
  // when positive); false, nothing appended, when that is not exactly it.
  bool AppendDecimal(double number, int scale);
  template <class T>
  void Put(encoding::NumberKind kind, T value) {
    char* at = arena_.Room(1 + sizeof value);
    *at = static_cast<char>(kind);
    std::memcpy(at + 1, &value, sizeof value);
    arena_.Advance(1 + sizeof value);
  }
  void PutByte(unsigned char byte) {
    *arena_.Room(1) = static_cast<char>(byte);
    arena_.Advance(1);
  }

  // Held here, not in the table, while loading: one indirection less on the
  // loader's innermost path.
  std::vector<Column> columns_;
  ByteArena arena_;
  std::size_t row_count_ = 0;
  std::vector<RowId> starts_;
};

}  // namespace kelbd48f

#endif  // VANTOREL_TABLES_TABLE_H_
