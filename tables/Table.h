// Table: the immutable in-memory copy of one table file, column by column,
// with a hash index per column built on first use.
//
//   const Table& table = ...;               // made by ReadCsvTable
//   int column = table.FindColumn("code_veh");
//   IndexRange rows = table.Index(column).FindText("0A");  // rows in file order
//
// Text cells live in one byte arena per column, numbers as doubles (NaN for
// no value), logicals as bytes. Only the indexes change after loading, each
// built once under std::call_once, so one Table may be read by any number of
// threads at once.
#ifndef VANTOREL_TABLES_TABLE_H_
#define VANTOREL_TABLES_TABLE_H_

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "Value.h"

namespace kelbd48f {

using RowId = std::uint32_t;

// The rows of one key, ascending.
struct IndexRange {
  const RowId* begin = nullptr;
  std::size_t size = 0;
  const RowId* end() const { return begin + size; }
};

class Column {
 public:
  Column(std::string name, ColumnType type) : name_(std::move(name)), type_(type) {}

  const std::string& name() const { return name_; }
  ColumnType type() const { return type_; }

  std::string_view text(RowId row) const {
    return std::string_view(bytes_.data() + offsets_[row], offsets_[row + 1] - offsets_[row]);
  }
  double number(RowId row) const { return numbers_[row]; }
  bool is_null(RowId row) const {
    switch (type_) {
      case ColumnType::Number:
        return std::isnan(numbers_[row]);
      case ColumnType::Logical:
        return logicals_[row] == kNoLogical;
      case ColumnType::Text:
        break;
    }
    return false;
  }
  Value value(RowId row) const;
  // Rows held.
  std::size_t size() const {
    switch (type_) {
      case ColumnType::Number:
        return numbers_.size();
      case ColumnType::Logical:
        return logicals_.size();
      case ColumnType::Text:
        break;
    }
    return offsets_.size() - 1;
  }

  // Loading. False when the column's text outgrows its 32-bit offsets.
  bool AppendText(std::string_view text);
  void AppendNumber(double number) { numbers_.push_back(number); }
  void AppendNoValue();
  void AppendLogical(bool logical) { logicals_.push_back(logical ? 1 : 0); }
  void Reserve(std::size_t rows);
  void FinishLoading();

  // Bytes held by the cells (not the index).
  std::size_t MemoryUsed() const;

 private:
  static constexpr std::uint8_t kNoLogical = 2;

  std::string name_;
  ColumnType type_;
  std::vector<std::uint32_t> offsets_{0};  // Text: rows + 1 offsets into bytes_
  std::string bytes_;
  std::vector<double> numbers_;
  std::vector<std::uint8_t> logicals_;
};

// Every distinct value of a column, with its rows. Missing values are not
// indexed (they equal nothing).
class HashIndex {
 public:
  explicit HashIndex(const Column& column);

  IndexRange FindText(std::string_view key) const;
  IndexRange FindNumber(double key) const;  // numbers, and logicals as 0/1

  std::size_t MemoryUsed() const;

 private:
  struct Slot {
    std::uint32_t hash;
    std::uint32_t group;  // group number + 1; 0 for an empty slot
  };
  template <class Key>
  void Build(const Key& key);
  void Grow();
  template <class Equal>
  IndexRange Find(std::uint32_t hash, Equal equal) const;

  const Column& column_;
  std::vector<Slot> slots_;                 // open addressing, power-of-two size
  std::vector<std::uint32_t> group_start_;  // groups + 1 offsets into rows_
  std::vector<RowId> rows_;                 // row ids grouped by value, file order within
};

class Table {
 public:
  // `file` names the table file in error texts and tools.
  Table(std::string file, std::vector<Column> columns, std::size_t rows);
  Table(const Table&) = delete;
  Table& operator=(const Table&) = delete;

  const std::string& file() const { return file_; }
  std::size_t row_count() const { return rows_; }
  std::size_t column_count() const { return columns_.size(); }
  const Column& column(std::size_t index) const { return columns_[index]; }

  // The column named `name` without regard to (ASCII) case; -1 when none.
  int FindColumn(std::string_view name) const;

  // The column's index, built by the first caller; thread-safe.
  const HashIndex& Index(std::size_t column) const;

  // Bytes held by the cells of every column (indexes not included).
  std::size_t MemoryUsed() const;

 private:
  struct IndexSlot {
    std::once_flag once;
    std::unique_ptr<HashIndex> index;
  };

  std::string file_;
  std::vector<Column> columns_;
  std::size_t rows_;
  std::unique_ptr<IndexSlot[]> indexes_;
};

// ASCII case-insensitive equality, as names are matched.
bool SameName(std::string_view a, std::string_view b);

}  // namespace kelbd48f

#endif  // VANTOREL_TABLES_TABLE_H_
