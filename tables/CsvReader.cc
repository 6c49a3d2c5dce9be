#include "CsvReader.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <vector>

namespace kelbd48f {

namespace {

enum class Delimiter { Comma, RecordEnd, FileEnd };

// The bytes that end an unquoted field, by table: the scan of a field is the
// loader's innermost loop.
struct ByteSet {
  bool byte[256];
};
constexpr ByteSet MakeEndsUnquoted() {
  ByteSet set{};
  set.byte[static_cast<unsigned char>(',')] = true;
  set.byte[static_cast<unsigned char>('\n')] = true;
  set.byte[static_cast<unsigned char>('\r')] = true;
  set.byte[static_cast<unsigned char>('"')] = true;
  return set;
}
constexpr ByteSet kEndsUnquoted = MakeEndsUnquoted();

// Walks the fields of the file, one at a time, keeping the line number.
class CsvCursor {
 public:
  explicit CsvCursor(std::string_view bytes)
      : at_(bytes.data()), end_(bytes.data() + bytes.size()) {}

  bool AtEnd() const { return at_ == end_; }
  // At an empty line (the cursor being at the start of a record).
  bool AtLineEnd() const {
    return at_ != end_ && (*at_ == '\n' || (*at_ == '\r' && at_ + 1 != end_ && at_[1] == '\n'));
  }
  std::size_t line() const { return line_; }

  // Reads the next field and what follows it. False with `fault` (and the
  // line of the fault in `fault_line`) for a field that breaks RFC 4180.
  bool NextField(std::string_view& field, Delimiter& delimiter) {
    field_line_ = line_;
    if (at_ != end_ && *at_ == '"') {
      if (!QuotedField(field)) return false;
    } else {
      // A local pointer: stores through at_ could alias the bytes read.
      const char* const start = at_;
      const char* const end = end_;
      const char* at = start;
      while (at != end && !IsSpecial(*at)) ++at;
      at_ = at;
      if (at != end && *at == '"') return Fail("quote inside an unquoted field");
      field = std::string_view(start, static_cast<std::size_t>(at - start));
    }
    return Delimit(delimiter);
  }

  // The common field, an unquoted short text, copied straight to `out` in
  // the same pass that finds its end: false (nothing read) when the field
  // is quoted or longer than `limit`, to be read with NextField. Otherwise
  // as NextField, `length` being the bytes copied.
  bool NextShortField(char* out, std::size_t limit, std::size_t& length, Delimiter& delimiter,
                      bool& fine) {
    const char* const start = at_;
    const char* const end = end_;
    if (start != end && *start == '"') return false;
    const char* at = start;
    const char* const stop = static_cast<std::size_t>(end - start) > limit ? start + limit : end;
    while (at != stop && !IsSpecial(*at)) *out++ = *at++;
    if (at == stop && at != end && !IsSpecial(*at)) return false;
    field_line_ = line_;
    at_ = at;
    length = static_cast<std::size_t>(at - start);
    fine =
        (at == end || *at != '"' || Fail("quote inside an unquoted field")) && Delimit(delimiter);
    return true;
  }

  const std::string& fault() const { return fault_; }
  std::size_t fault_line() const { return fault_line_; }
  std::size_t field_line() const { return field_line_; }

 private:
  static bool IsSpecial(char c) { return kEndsUnquoted.byte[static_cast<unsigned char>(c)]; }

  bool Fail(const std::string& fault) {
    fault_ = fault;
    fault_line_ = line_;
    return false;
  }

  void CountLines(const char* from, const char* to) {
    for (const char* p = from; p != to; ++p) {
      p = static_cast<const char*>(std::memchr(p, '\n', static_cast<std::size_t>(to - p)));
      if (p == nullptr) break;
      ++line_;
    }
  }

  bool QuotedField(std::string_view& field) {
    const char* start = ++at_;
    bool copied = false;
    for (;;) {
      const char* quote =
          static_cast<const char*>(std::memchr(at_, '"', static_cast<std::size_t>(end_ - at_)));
      if (quote == nullptr) {
        line_ = field_line_;
        return Fail("quoted field not closed");
      }
      CountLines(at_, quote);
      const bool doubled = quote + 1 != end_ && quote[1] == '"';
      if (!doubled && !copied) {
        // The common case: no inner quote, the field is a view of the file.
        field = std::string_view(start, static_cast<std::size_t>(quote - start));
        at_ = quote + 1;
        return true;
      }
      if (!copied) {
        scratch_.clear();
        copied = true;
      }
      scratch_.append(at_, quote);
      if (!doubled) {
        at_ = quote + 1;
        field = scratch_;
        return true;
      }
      scratch_ += '"';
      at_ = quote + 2;
    }
  }

  bool Delimit(Delimiter& delimiter) {
    if (at_ == end_) {
      delimiter = Delimiter::FileEnd;
      return true;
    }
    switch (*at_) {
      case ',':
        ++at_;
        delimiter = Delimiter::Comma;
        return true;
      case '\n':
        ++at_;
        ++line_;
        delimiter = Delimiter::RecordEnd;
        return true;
      case '\r':
        if (at_ + 1 != end_ && at_[1] == '\n') {
          at_ += 2;
          ++line_;
          delimiter = Delimiter::RecordEnd;
          return true;
        }
        return Fail("carriage return not followed by a line feed");
      default:
        return Fail("text after the closing quote of a field");
    }
  }

  const char* at_;
  const char* end_;
  std::size_t line_ = 1;
  std::size_t field_line_ = 1;
  std::size_t fault_line_ = 1;
  std::string fault_;
  std::string scratch_;
};

// A value in an error text: quoted, cut after 40 bytes.
std::string Shown(std::string_view value) {
  std::string shown = "'";
  shown.append(value.data(), value.size() > 40 ? 40 : value.size());
  if (value.size() > 40) shown += "...";
  shown += "'";
  return shown;
}

// Reads up to 9 digits with an optional minus sign, the common number of
// table files, without the general conversion.
bool SmallInteger(std::string_view text, std::int32_t& value) {
  std::size_t at = text[0] == '-' ? 1 : 0;
  if (text.size() == at || text.size() - at > 9) return false;
  std::int32_t number = 0;
  for (; at < text.size(); ++at) {
    const char c = text[at];
    if (c < '0' || c > '9') return false;
    number = number * 10 + (c - '0');
  }
  value = text[0] == '-' ? -number : number;
  return true;
}

class CsvLoader {
 public:
  CsvLoader(std::string_view bytes, const std::string& file, std::string& error)
      : bytes_(bytes), file_(file), error_(error), cursor_(bytes) {}

  std::unique_ptr<Table> Load() {
    if (bytes_.empty()) return Fail(1, "empty file, no header");
    if (!ReadHeader()) return nullptr;
    // Rows take about the room of their text; only fractions grow (to 9
    // bytes). Each record takes a line or more: room for one row per line
    // end spares the copies of a growing row list.
    const std::size_t lines =
        static_cast<std::size_t>(std::count(bytes_.begin(), bytes_.end(), '\n'));
    TableBuilder builder(std::move(header_), lines, bytes_.size() + bytes_.size() / 8);
    builder_ = &builder;
    while (!cursor_.AtEnd()) {
      if (!builder.BeginRow()) return Fail(cursor_.line(), "table larger than 4 GB");
      if (!ReadRecord()) return nullptr;
    }
    return builder.Finish(file_);
  }

 private:
  std::unique_ptr<Table> Fail(std::size_t line, const std::string& fault) {
    error_ = file_ + ":" + std::to_string(line) + ": " + fault;
    return nullptr;
  }
  bool FailField(const std::string& fault) {
    Fail(cursor_.field_line(), fault);
    return false;
  }
  bool FailCursor() {
    Fail(cursor_.fault_line(), cursor_.fault());
    return false;
  }

  bool ReadHeader() {
    Delimiter delimiter = Delimiter::Comma;
    while (delimiter == Delimiter::Comma) {
      std::string_view field;
      if (!cursor_.NextField(field, delimiter)) return FailCursor();
      const std::size_t colon = field.rfind(':');
      std::string_view name = field.substr(0, colon);
      ColumnType type = ColumnType::Text;
      if (colon != std::string_view::npos) {
        const std::string_view type_name = field.substr(colon + 1);
        if (SameName(type_name, "number")) {
          type = ColumnType::Number;
        } else if (SameName(type_name, "logical")) {
          type = ColumnType::Logical;
        } else if (!SameName(type_name, "text")) {
          return FailField("unknown type " + Shown(type_name) + " of column " + Shown(name) +
                           " (text, number or logical)");
        }
      }
      if (name.empty()) {
        return FailField("missing column name in header field " +
                         std::to_string(header_.size() + 1));
      }
      if (header_.size() == kMaxColumns) {
        return FailField("more than " + std::to_string(kMaxColumns) + " columns");
      }
      for (const Column& column : header_) {
        if (SameName(column.name(), name)) {
          return FailField("duplicate column name " + Shown(name));
        }
      }
      header_.emplace_back(std::string(name), type);
    }
    return true;
  }

  bool ReadRecord() {
    const std::size_t record_line = cursor_.line();
    const std::vector<Column>& columns = builder_->columns();
    // In a table of one column an empty line is an empty value.
    if (columns.size() > 1 && cursor_.AtLineEnd()) {
      Fail(record_line, "line " + std::to_string(record_line) + " is empty");
      return false;
    }
    std::size_t fields = 0;
    Delimiter delimiter = Delimiter::Comma;
    while (delimiter == Delimiter::Comma) {
      if (fields < columns.size() && columns[fields].type() == ColumnType::Text) {
        std::size_t length = 0;
        bool fine = true;
        char* out = builder_->ShortTextRoom();
        if (cursor_.NextShortField(out, TableBuilder::kShortText, length, delimiter, fine)) {
          if (!fine) return FailCursor();
          builder_->CommitShortText(length);
          ++fields;
          continue;
        }
      }
      std::string_view field;
      if (!cursor_.NextField(field, delimiter)) return FailCursor();
      if (fields < columns.size() && !Store(columns[fields], field)) return false;
      ++fields;
    }
    if (fields != columns.size()) {
      Fail(record_line, "record has " + std::to_string(fields) +
                            (fields == 1 ? " field" : " fields") + ", header has " +
                            std::to_string(columns.size()));
      return false;
    }
    return true;
  }

  bool Store(const Column& column, std::string_view field) {
    switch (column.type()) {
      case ColumnType::Text:
        builder_->AppendText(field);
        return true;
      case ColumnType::Number: {
        double number = 0;
        std::int32_t integer = 0;
        if (field.empty()) {
          builder_->AppendNoValue(ColumnType::Number);
        } else if (SmallInteger(field, integer)) {
          builder_->AppendInteger(integer);
        } else if (ParseDecimal(field, number)) {
          builder_->AppendNumber(number);
        } else {
          return FailField("value " + Shown(field) + " of column " + Shown(column.name()) +
                           " is not a number");
        }
        return true;
      }
      case ColumnType::Logical: {
        bool logical = false;
        if (field.empty()) {
          builder_->AppendNoValue(ColumnType::Logical);
        } else if (ParseLogical(field, logical)) {
          builder_->AppendLogical(logical);
        } else {
          return FailField("value " + Shown(field) + " of column " + Shown(column.name()) +
                           " is not true or false");
        }
        return true;
      }
    }
    return true;
  }

  std::string_view bytes_;
  const std::string& file_;
  std::string& error_;
  CsvCursor cursor_;
  std::vector<Column> header_;
  TableBuilder* builder_ = nullptr;
};

const char kByteOrderMark[] = "\xEF\xBB\xBF";

// The bytes without the blank lines at their end (editors add them): up to
// the line end of the last record. Unchanged when the run of line ends at
// the end holds a carriage return without its line feed, which the reader
// reports.
std::string_view WithoutBlankLinesAtTheEnd(std::string_view bytes) {
  std::size_t end = bytes.size();
  while (end > 0 && (bytes[end - 1] == '\n' || bytes[end - 1] == '\r')) --end;
  std::size_t at = end;
  std::size_t keep = end;
  while (at < bytes.size()) {
    const std::size_t line_end = bytes[at] == '\n' ? 1 : (bytes.substr(at, 2) == "\r\n" ? 2 : 0);
    if (line_end == 0) return bytes;
    at += line_end;
    if (keep == end) keep = at;
  }
  return bytes.substr(0, keep);
}

std::unique_ptr<Table> LoadUntrimmed(std::string_view bytes, const std::string& file,
                                     std::string& error) {
  if (bytes.substr(0, 3) == kByteOrderMark) bytes.remove_prefix(3);
  return CsvLoader(WithoutBlankLinesAtTheEnd(bytes), file, error).Load();
}

}  // namespace

std::unique_ptr<Table> ReadCsvTable(std::string_view bytes, const std::string& file,
                                    std::string& error) {
  std::unique_ptr<Table> table = LoadUntrimmed(bytes, file, error);
  if (table) table->Trim();
  return table;
}

std::unique_ptr<Table> ReadCsvTable(std::string&& bytes, const std::string& file,
                                    std::string& error) {
  std::unique_ptr<Table> table = LoadUntrimmed(bytes, file, error);
  // The file's bytes go before the rows are trimmed, which may copy them.
  std::string().swap(bytes);
  if (table) table->Trim();
  return table;
}

}  // namespace kelbd48f
