#include "DatabaseDiff.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <set>
#include <string_view>

#include "DatabaseCheck.h"
#include "KelBD48F.h"

namespace {

bool SameName(const std::string& a, const std::string& b) {
  return KelBD48F_SameName(a.c_str(), b.c_str()) == 1;
}

// The names of `columns` that `other` has not.
std::vector<std::string> ColumnsMissingFrom(const std::vector<QueryColumn>& other,
                                            const std::vector<QueryColumn>& columns) {
  std::vector<std::string> names;
  for (const QueryColumn& column : columns) {
    if (ColumnIndex(other, column.name) == other.size()) names.push_back(column.name);
  }
  return names;
}

// The rows of one version of a table, each packed into one run of bytes in
// a fixed column order: the key columns, then the other columns that both
// versions have (in the old version's order), then the columns of this
// version alone. A row's key and its compared part are thus each one
// prefix of its bytes, compared and hashed as they are.
class PackedTable {
 public:
  static constexpr std::uint32_t kNone = UINT32_MAX;

  // `order`: the version's column index at each place of the packed order;
  // `keyCells` and `commonCells`: how many places the key and the compared
  // part take.
  PackedTable(std::vector<std::size_t> order, std::size_t keyCells, std::size_t commonCells)
      : order_(std::move(order)), keyCells_(keyCells), commonCells_(commonCells) {}

  // Packs every row that `cursor` has left.
  void Load(EngineCursor& cursor) {
    rows_.reserve(cursor.rows());
    for (std::vector<QueryCell> cells; cursor.Next(cells);) {
      Row& row = rows_.emplace_back();
      row.start = bytes_.size();
      for (std::size_t place = 0; place < order_.size(); ++place) {
        const QueryCell& cell = cells[order_[place]];
        bytes_ += cell.null ? '\1' : '\0';
        AppendLength(cell.text.size());
        bytes_ += cell.text;
        if (place + 1 == keyCells_) row.keyLength = Length(row);
        if (place + 1 == commonCells_) row.commonLength = Length(row);
      }
    }
  }

  std::size_t size() const { return rows_.size(); }
  std::string_view Key(std::size_t i) const { return Bytes(i, rows_[i].keyLength); }
  std::string_view Common(std::size_t i) const { return Bytes(i, rows_[i].commonLength); }

  // Row `i` with one cell per column of its version, in the version's order.
  std::vector<QueryCell> Cells(std::size_t i) const {
    std::vector<QueryCell> cells(order_.size());
    std::size_t at = rows_[i].start;
    for (std::size_t place = 0; place < order_.size(); ++place) {
      QueryCell& cell = cells[order_[place]];
      cell.null = bytes_[at++] == '\1';
      std::size_t length = 0;
      for (int shift = 0;; shift += 7) {
        const auto byte = static_cast<unsigned char>(bytes_[at++]);
        length |= static_cast<std::size_t>(byte & 0x7F) << shift;
        if (byte < 0x80) break;
      }
      cell.text = bytes_.substr(at, length);
      at += length;
    }
    return cells;
  }

 private:
  struct Row {
    std::uint64_t start = 0;
    std::uint32_t keyLength = 0;
    std::uint32_t commonLength = 0;
  };

  void AppendLength(std::size_t length) {
    for (; length >= 0x80; length >>= 7) bytes_ += static_cast<char>(0x80 | (length & 0x7F));
    bytes_ += static_cast<char>(length);
  }
  std::uint32_t Length(const Row& row) const {
    return static_cast<std::uint32_t>(bytes_.size() - row.start);
  }
  std::string_view Bytes(std::size_t i, std::uint32_t length) const {
    return std::string_view(bytes_).substr(rows_[i].start, length);
  }

  std::vector<std::size_t> order_;
  std::size_t keyCells_;
  std::size_t commonCells_;
  std::string bytes_;
  std::vector<Row> rows_;
};

// Rows of one version found by a part of their bytes: for each distinct
// part, the rows not yet taken, in file order. An open-addressing table of
// the distinct parts (their hash, a row that has it, the first row not yet
// taken) and a chain through the rows: a few bytes a row, looked up with
// one probe most often, where a node-based map would miss the cache at
// every step once the table outgrows it.
class RowIndex {
 public:
  using Part = std::string_view (PackedTable::*)(std::size_t) const;

  RowIndex(const PackedTable& table, const std::vector<bool>& skip, Part part)
      : table_(table), part_(part), next_(table.size(), PackedTable::kNone) {
    std::size_t capacity = 16;
    while (capacity < 2 * table.size()) capacity *= 2;
    slots_.assign(capacity, Slot());
    mask_ = capacity - 1;
    for (std::size_t i = table.size(); i-- > 0;) {
      if (skip[i]) continue;
      Slot& slot = Find((table.*part)(i));
      const auto row = static_cast<std::uint32_t>(i);
      if (slot.row == PackedTable::kNone) slot.row = row;
      next_[i] = slot.first;
      slot.first = row;
    }
  }

  // The first row not yet taken whose part is `part`, taken now; kNone when
  // there is none.
  std::uint32_t Take(std::string_view part) {
    Slot& slot = Find(part);
    const std::uint32_t row = slot.first;
    if (row != PackedTable::kNone) slot.first = next_[row];
    return row;
  }

 private:
  struct Slot {
    std::uint32_t hash = 0;
    std::uint32_t row = PackedTable::kNone;    // a row of this part; kNone: the slot is free
    std::uint32_t first = PackedTable::kNone;  // the first row not yet taken
  };

  // The slot of `part`: its own, or the free one where it would go (its
  // hash then set).
  Slot& Find(std::string_view part) {
    const std::size_t hash = std::hash<std::string_view>()(part);
    for (std::size_t at = hash & mask_;; at = (at + 1) & mask_) {
      Slot& slot = slots_[at];
      if (slot.row == PackedTable::kNone) {
        slot.hash = static_cast<std::uint32_t>(hash);
        return slot;
      }
      if (slot.hash == static_cast<std::uint32_t>(hash) && (table_.*part_)(slot.row) == part) {
        return slot;
      }
    }
  }

  const PackedTable& table_;
  Part part_;
  std::vector<Slot> slots_;
  std::size_t mask_ = 0;
  std::vector<std::uint32_t> next_;
};

// The key of a table whose values name one row for a lookup, when both
// versions have its columns.
std::vector<std::string> MatchingKey(const TableDiff& table) {
  for (const auto& [name, key] : SingleRowKeys()) {
    if (!SameName(name, table.name)) continue;
    const bool present = std::all_of(key.columns.begin(), key.columns.end(), [&](auto& column) {
      return ColumnIndex(table.oldColumns, column) < table.oldColumns.size() &&
             ColumnIndex(table.newColumns, column) < table.newColumns.size();
    });
    return present ? key.columns : std::vector<std::string>();
  }
  return {};
}

// Rows whose values the lookups are tried with, from each version.
struct Candidates {
  std::vector<std::uint32_t> oldRows, newRows;
};
constexpr std::size_t kCandidateRows = 200;

// Compares the rows of the two versions of a table whose columns are known.
Candidates CompareRows(TableDiff& table, const PackedTable& before, const PackedTable& after) {
  const std::uint32_t kSame = PackedTable::kNone - 1;
  std::vector<bool> taken(before.size(), false);
  std::vector<std::uint32_t> partner(after.size(), PackedTable::kNone);
  {
    RowIndex whole(before, taken, &PackedTable::Common);
    for (std::size_t i = 0; i < after.size(); ++i) {
      const std::uint32_t row = whole.Take(after.Common(i));
      if (row == PackedTable::kNone) continue;
      taken[row] = true;
      partner[i] = kSame;
    }
  }
  if (!table.key.empty()) {
    RowIndex byKey(before, taken, &PackedTable::Key);
    for (std::size_t i = 0; i < after.size(); ++i) {
      if (partner[i] != PackedTable::kNone) continue;
      const std::uint32_t row = byKey.Take(after.Key(i));
      if (row == PackedTable::kNone) continue;
      taken[row] = true;
      partner[i] = row;
    }
  }

  Candidates candidates;
  const auto note = [&](std::vector<std::uint32_t>& rows, std::size_t row) {
    if (rows.size() < kCandidateRows) rows.push_back(static_cast<std::uint32_t>(row));
  };
  std::size_t addedShown = 0, changedShown = 0, removedShown = 0;
  for (std::size_t i = 0; i < after.size(); ++i) {
    if (partner[i] == kSame) continue;
    note(candidates.newRows, i);
    if (partner[i] == PackedTable::kNone) {
      ++table.added;
      if (addedShown++ < kDiffRowExamples) {
        table.examples.push_back({RowChange::Added, {}, after.Cells(i)});
      }
    } else {
      ++table.changed;
      note(candidates.oldRows, partner[i]);
      if (changedShown++ < kDiffRowExamples) {
        table.examples.push_back({RowChange::Changed, before.Cells(partner[i]), after.Cells(i)});
      }
    }
  }
  for (std::size_t i = 0; i < before.size(); ++i) {
    if (taken[i]) continue;
    ++table.removed;
    note(candidates.oldRows, i);
    if (removedShown++ < kDiffRowExamples) {
      table.examples.push_back({RowChange::Removed, before.Cells(i), {}});
    }
  }
  return candidates;
}

// Both versions of one table, read and compared.
struct TableVersions {
  std::string oldFile, newFile;  // "" where the version has no such table
};

void CompareTable(TableDiff& table, const std::string& oldDirectory,
                  const std::string& newDirectory, const TableVersions& files,
                  std::vector<std::pair<PackedTable, std::vector<std::uint32_t>>>& rows) {
  EngineCursor oldCursor, newCursor;
  std::string error;
  if (table.inOld && !oldCursor.Open(oldDirectory, WholeTableSql(files.oldFile), error)) {
    table.error = error;
    return;
  }
  if (table.inNew && !newCursor.Open(newDirectory, WholeTableSql(files.newFile), error)) {
    table.error = error;
    table.errorInNew = true;
    return;
  }
  table.oldColumns = oldCursor.columns();
  table.newColumns = newCursor.columns();
  table.oldRows = oldCursor.rows();
  table.newRows = newCursor.rows();
  table.key = MatchingKey(table);
  // The packed order of each version: key, common columns, its own.
  std::vector<std::size_t> oldOrder, newOrder;
  for (const std::string& column : table.key) {
    oldOrder.push_back(ColumnIndex(table.oldColumns, column));
    newOrder.push_back(ColumnIndex(table.newColumns, column));
  }
  for (std::size_t c = 0; c < table.oldColumns.size(); ++c) {
    const std::size_t other = ColumnIndex(table.newColumns, table.oldColumns[c].name);
    if (other == table.newColumns.size() ||
        std::find(oldOrder.begin(), oldOrder.end(), c) != oldOrder.end()) {
      continue;
    }
    oldOrder.push_back(c);
    newOrder.push_back(other);
  }
  const std::size_t keyCells = table.key.size(), commonCells = oldOrder.size();
  const auto ownColumns = [](std::vector<std::size_t>& order, std::size_t count) {
    for (std::size_t c = 0; c < count; ++c) {
      if (std::find(order.begin(), order.end(), c) == order.end()) order.push_back(c);
    }
  };
  ownColumns(oldOrder, table.oldColumns.size());
  ownColumns(newOrder, table.newColumns.size());

  PackedTable before(oldOrder, keyCells, commonCells), after(newOrder, keyCells, commonCells);
  before.Load(oldCursor);
  after.Load(newCursor);
  Candidates candidates = CompareRows(table, before, after);
  // A change of columns alone can change answers too: the lookups are then
  // tried on the first rows.
  if (candidates.newRows.empty() && candidates.oldRows.empty() && table.Differs()) {
    for (std::size_t i = 0; i < after.size() && i < kCandidateRows; ++i) {
      candidates.newRows.push_back(static_cast<std::uint32_t>(i));
    }
  }
  rows.emplace_back(std::move(before), std::move(candidates.oldRows));
  rows.emplace_back(std::move(after), std::move(candidates.newRows));
}

// The arguments of `entry` taken from one row (its version's columns);
// false when the row lacks a column or holds a value the parameter cannot
// take.
bool ArgumentsFromRow(const LookupEntry& entry, const std::vector<QueryColumn>& columns,
                      const std::vector<QueryCell>& row, std::vector<Value>& values) {
  values.assign(entry.parameters.size(), Value());
  std::size_t source = 0;
  for (std::size_t p = 0; p < entry.parameters.size(); ++p) {
    const ParameterInfo& parameter = entry.parameters[p];
    if (parameter.role != Role::In) continue;
    const std::string column = entry.source.columns[source++];
    std::string text;
    if (!column.empty()) {
      const std::size_t at = ColumnIndex(columns, column);
      if (at == columns.size()) return false;
      text = row[at].text;
    }
    switch (parameter.type) {
      case ValueType::Text:
        values[p].text = text;
        break;
      case ValueType::List:
        values[p].list = {text};
        break;
      case ValueType::Number: {
        char* end = nullptr;
        errno = 0;
        values[p].number = std::strtol(text.c_str(), &end, 10);
        if (text.empty() || *end != '\0' || errno != 0) return false;
        break;
      }
    }
  }
  return true;
}

// The arguments as one text, to try each set once.
std::string ArgumentsKey(const LookupEntry& entry, const std::vector<Value>& values) {
  std::string key;
  for (std::size_t p = 0; p < entry.parameters.size(); ++p) {
    if (entry.parameters[p].role != Role::In) continue;
    const Value& value = values[p];
    key += value.text + '\0' + std::to_string(value.number) + '\0';
    for (const std::string& element : value.list) key += element + '\0';
    key += '\1';
  }
  return key;
}

bool SameAnswer(const LookupEntry& entry, const LookupAnswer& a, const LookupAnswer& b) {
  if (a.outcome.opened != b.outcome.opened || a.outcome.status != b.outcome.status ||
      a.outcome.text != b.outcome.text) {
    return false;
  }
  for (std::size_t p = 0; p < entry.parameters.size(); ++p) {
    if (entry.parameters[p].role != Role::Out) continue;
    const Value &x = a.values[p], &y = b.values[p];
    if (x.text != y.text || x.flag != y.flag || x.list != y.list) return false;
  }
  return true;
}

}  // namespace

std::vector<std::string> TableDiff::ColumnsAdded() const {
  return inOld ? ColumnsMissingFrom(oldColumns, newColumns) : std::vector<std::string>();
}

std::vector<std::string> TableDiff::ColumnsRemoved() const {
  return inNew ? ColumnsMissingFrom(newColumns, oldColumns) : std::vector<std::string>();
}

std::vector<std::string> TableDiff::ColumnsRetyped() const {
  std::vector<std::string> names;
  for (const QueryColumn& column : newColumns) {
    const std::size_t at = ColumnIndex(oldColumns, column.name);
    if (at < oldColumns.size() && oldColumns[at].type != column.type) {
      names.push_back(column.name);
    }
  }
  return names;
}

bool TableDiff::Differs() const {
  return inOld != inNew || !error.empty() || added || removed || changed ||
         !ColumnsAdded().empty() || !ColumnsRemoved().empty() || !ColumnsRetyped().empty();
}

bool DatabaseDiff::Differs() const {
  return std::any_of(tables.begin(), tables.end(), [](auto& table) { return table.Differs(); });
}

DatabaseDiff DiffDatabases(const std::string& oldDirectory,
                           const std::vector<std::string>& oldFiles,
                           const std::string& newDirectory,
                           const std::vector<std::string>& newFiles, LookupCaller call,
                           void* context) {
  DatabaseDiff diff;
  std::vector<TableVersions> versions;
  const auto place = [&](const std::string& file, bool isNew) {
    const std::string name = file.substr(0, file.size() - 4);
    std::size_t at = 0;
    while (at < diff.tables.size() && !SameName(diff.tables[at].name, name)) ++at;
    if (at == diff.tables.size()) {
      diff.tables.emplace_back().name = name;
      versions.emplace_back();
    }
    TableDiff& table = diff.tables[at];
    std::string& slot = isNew ? versions[at].newFile : versions[at].oldFile;
    if (!slot.empty()) {
      table.error = file + " and " + slot + " name one table; keep one file per table";
      table.errorInNew = isNew;
    }
    slot = file;
    (isNew ? table.inNew : table.inOld) = true;
    if (isNew) table.name = name;
  };
  for (const std::string& file : oldFiles) place(file, false);
  for (const std::string& file : newFiles) place(file, true);

  std::vector<std::pair<PackedTable, std::vector<std::uint32_t>>> rows;
  for (std::size_t t = 0; t < diff.tables.size(); ++t) {
    TableDiff& table = diff.tables[t];
    rows.clear();
    if (table.error.empty()) CompareTable(table, oldDirectory, newDirectory, versions[t], rows);
    if (rows.empty() || !table.Differs()) continue;

    // The lookups that read this table, tried on both versions with
    // arguments from its rows that differ.
    for (const LookupEntry& entry : LookupTable()) {
      if (entry.source.table == nullptr || !SameName(entry.source.table, table.name)) continue;
      std::set<std::string> tried;
      std::size_t found = 0;
      for (std::size_t side = 0; side < 2 && found < kDiffLookupExamples; ++side) {
        const PackedTable& packed = rows[side].first;
        const std::vector<QueryColumn>& columns = side ? table.newColumns : table.oldColumns;
        for (const std::uint32_t row : rows[side].second) {
          if (found == kDiffLookupExamples) break;
          std::vector<Value> values;
          if (!ArgumentsFromRow(entry, columns, packed.Cells(row), values) ||
              !tried.insert(ArgumentsKey(entry, values)).second) {
            continue;
          }
          LookupDifference difference;
          difference.lookup = &entry;
          difference.before.values = values;
          difference.after.values = values;
          difference.before.outcome = call(entry, oldDirectory, difference.before.values, context);
          difference.after.outcome = call(entry, newDirectory, difference.after.values, context);
          if (SameAnswer(entry, difference.before, difference.after)) continue;
          diff.lookups.push_back(std::move(difference));
          ++found;
        }
      }
    }
  }
  std::sort(diff.tables.begin(), diff.tables.end(),
            [](const TableDiff& a, const TableDiff& b) { return a.name < b.name; });
  std::stable_sort(
      diff.lookups.begin(), diff.lookups.end(),
      [](const LookupDifference& a, const LookupDifference& b) { return a.lookup < b.lookup; });
  return diff;
}
