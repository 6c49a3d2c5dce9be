// Fuzz target: any bytes as a table file.
//
// The loader must agree with a plain reading of the file rules written here
// from scratch: a file that breaks them is refused with "FILE:LINE: fault",
// one that keeps them gives every field's value as written. A loaded table
// is then queried: its rows read back, DISTINCT and ORDER BY over them, and
// the first row found again through the indexes by its own values.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "CsvReader.h"
#include "FuzzSupport.h"
#include "Tokenizer.h"

namespace {

using kelbd48f::ColumnType;
using kelbd48f::fuzz::Check;
using kelbd48f::fuzz::RunOnTable;

using Record = std::vector<std::string>;

// The records of the file as RFC 4180 reads them (fields quoted or not,
// records ending in LF or CR LF), and which of them are blank lines; false
// when it breaks that form.
bool SplitRecords(std::string_view bytes, std::vector<Record>& records, std::vector<bool>& blank) {
  std::size_t at = 0;
  const std::size_t size = bytes.size();
  while (at < size) {
    blank.push_back(bytes[at] == '\n' || bytes.substr(at, 2) == "\r\n");
    Record record;
    for (;;) {
      std::string field;
      if (at < size && bytes[at] == '"') {
        for (++at;; ++at) {
          if (at == size) return false;
          if (bytes[at] == '"') {
            if (at + 1 == size || bytes[at + 1] != '"') break;
            ++at;
          }
          field += bytes[at];
        }
        ++at;
      } else {
        while (at < size && std::string_view(",\r\n\"").find(bytes[at]) == std::string_view::npos) {
          field += bytes[at++];
        }
        if (at < size && bytes[at] == '"') return false;
      }
      record.push_back(std::move(field));
      if (at == size) break;
      if (bytes[at] == ',') {
        ++at;
        continue;
      }
      if (bytes[at] == '\r') {
        if (at + 1 == size || bytes[at + 1] != '\n') return false;
        ++at;
      }
      if (bytes[at] != '\n') return false;
      ++at;
      break;
    }
    records.push_back(std::move(record));
  }
  return true;
}

struct ExpectedColumn {
  std::string name;
  ColumnType type;
};

// The columns of a header record; false for too many columns, an unknown
// type, a NUL byte, or a missing or repeated name.
bool ReadHeader(const Record& header, std::vector<ExpectedColumn>& columns) {
  if (header.size() > kelbd48f::kMaxColumns) return false;
  for (const std::string& field : header) {
    // A NUL byte in a name is taken for UTF-16 text.
    if (field.find('\0') != std::string::npos) return false;
    const std::size_t colon = field.rfind(':');
    ExpectedColumn column{field.substr(0, colon), ColumnType::Text};
    if (colon != std::string::npos) {
      const std::string type = field.substr(colon + 1);
      if (kelbd48f::SameName(type, "number")) {
        column.type = ColumnType::Number;
      } else if (kelbd48f::SameName(type, "logical")) {
        column.type = ColumnType::Logical;
      } else if (!kelbd48f::SameName(type, "text")) {
        return false;
      }
    }
    if (column.name.empty()) return false;
    for (const ExpectedColumn& before : columns) {
      if (kelbd48f::SameName(before.name, column.name)) return false;
    }
    columns.push_back(std::move(column));
  }
  return true;
}

// Whether the field is a value of the column's type.
bool Valid(const ExpectedColumn& column, const std::string& field) {
  double number = 0;
  bool logical = false;
  switch (column.type) {
    case ColumnType::Number:
      return field.empty() || kelbd48f::ParseDecimal(field, number);
    case ColumnType::Logical:
      return field.empty() || kelbd48f::ParseLogical(field, logical);
    case ColumnType::Text:
      break;
  }
  return true;
}

// Whether the loaded value is the field as written.
bool SameValue(const kelbd48f::Value& value, ColumnType type, const std::string& field) {
  if (type == ColumnType::Text) return !value.null && value.text == field;
  if (field.empty()) return value.null;
  double number = 0;
  bool logical = false;
  if (type == ColumnType::Number) {
    return !value.null && kelbd48f::ParseDecimal(field, number) && value.number == number;
  }
  return !value.null && kelbd48f::ParseLogical(field, logical) && value.number == (logical ? 1 : 0);
}

// The column's name when the SQL grammar can write it, else "".
std::string NameInSql(const std::string& name) {
  std::vector<kelbd48f::Token> tokens;
  std::string error;
  if (!kelbd48f::Tokenize(name, tokens, error) || tokens.size() != 2 ||
      tokens[0].kind != kelbd48f::TokenKind::Word || tokens[0].keyword != kelbd48f::Keyword::None ||
      tokens[0].length != name.size()) {
    return std::string();
  }
  return name;
}

// The value as a quoted SQL literal, which finds numbers and logicals by
// value too.
std::string Literal(const kelbd48f::Value& value) {
  std::string text;
  kelbd48f::AppendText(text, value);
  std::string literal = "'";
  for (char c : text) literal += c == '\'' ? std::string("''") : std::string(1, c);
  return literal + "'";
}

// Queries on the loaded table; the first row must be found by the values of
// its first columns, alone and together.
void Query(const std::shared_ptr<const kelbd48f::Table>& table) {
  std::vector<kelbd48f::RowId> rows;
  std::string error;
  auto run = [&](const std::string& sql) {
    Check(RunOnTable(sql, table, rows, error), sql + " runs: " + error);
  };
  run("SELECT * FROM T");
  Check(rows.size() == table->row_count(), "SELECT * gives every row");
  run("SELECT DISTINCT * FROM T ORDER BY 1 DESC");
  run("SELECT * FROM T ORDER BY 1, 1 DESC");
  if (table->row_count() == 0) return;
  const kelbd48f::RowId first = table->row(0);
  std::string condition;
  for (std::size_t column = 0; column < table->column_count() && column < 3; ++column) {
    const std::string name = NameInSql(table->column(column).name());
    const kelbd48f::Value value = table->value(first, column);
    if (name.empty() || value.null) continue;
    const std::string equality = name + " = " + Literal(value);
    for (const std::string& where : {equality, condition + equality}) {
      run("SELECT " + name + " FROM T WHERE " + where);
      Check(!rows.empty() && rows[0] == first, "the first row is found by its values: " + where);
    }
    condition += equality + " AND ";
    run("SELECT " + name + " FROM T WHERE " + name + " LIKE '%' OR " + name + " IS NULL");
    Check(rows.size() == table->row_count(), "every value is LIKE '%' or no value");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const std::string file = "F.csv";
  std::string error;
  std::shared_ptr<const kelbd48f::Table> table = kelbd48f::ReadCsvTable(bytes, file, error);

  if (bytes.substr(0, 3) == "\xEF\xBB\xBF") bytes.remove_prefix(3);
  std::vector<Record> records;
  std::vector<bool> blank;
  std::vector<ExpectedColumn> columns;
  // A second byte order mark, or the first bytes of UTF-16, are refused.
  bool valid = bytes.substr(0, 3) != "\xEF\xBB\xBF" && bytes.substr(0, 2) != "\xFF\xFE" &&
               bytes.substr(0, 2) != "\xFE\xFF";
  valid = valid && SplitRecords(bytes, records, blank);
  // Blank lines at the end are no records; inside a table of several
  // columns they are a fault, in a table of one an empty value.
  while (valid && !records.empty() && blank[records.size() - 1]) records.pop_back();
  valid = valid && !records.empty() && ReadHeader(records[0], columns);
  for (std::size_t row = 1; valid && row < records.size(); ++row) {
    valid = records[row].size() == columns.size() && !(blank[row] && columns.size() > 1);
    for (std::size_t column = 0; valid && column < columns.size(); ++column) {
      valid = Valid(columns[column], records[row][column]);
    }
  }

  if (!table) {
    Check(!valid, "a file of the rules loads; refused with: " + error);
    const std::size_t line_end = error.find(": ", file.size() + 1);
    Check(error.compare(0, file.size() + 1, file + ":") == 0 && line_end != std::string::npos &&
              line_end > file.size() + 1 && line_end + 2 < error.size(),
          "a refusal reads FILE:LINE: fault, not: " + error);
    return 0;
  }
  Check(valid, "a file that breaks the rules is refused");
  Check(table->column_count() == columns.size(), "the header's columns");
  Check(table->row_count() == records.size() - 1, "one row per record");
  for (std::size_t column = 0; column < columns.size(); ++column) {
    Check(table->column(column).name() == columns[column].name &&
              table->column(column).type() == columns[column].type,
          "column " + columns[column].name + " as its header field names it");
  }
  for (std::size_t row = 0; row < table->row_count(); ++row) {
    for (std::size_t column = 0; column < columns.size(); ++column) {
      Check(SameValue(table->value(table->row(row), column), columns[column].type,
                      records[row + 1][column]),
            "row " + std::to_string(row + 1) + " column " + std::to_string(column + 1) +
                " holds its field");
    }
  }
  Query(table);
  return 0;
}
