#include "TableFileCheck.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <unordered_map>

#include "CodePage1252.h"
#include "KelBD48F.h"

namespace {

// The engine's limit on the columns of a table.
constexpr std::size_t kMaxColumns = 1000;
constexpr int kEnd = -1;

class ByteReader {
 public:
  explicit ByteReader(const std::string& path) : in_(path, std::ios::binary) {}
  bool opened() const { return static_cast<bool>(in_); }

  int Peek() {
    if (at_ == end_ && !Fill()) return kEnd;
    return static_cast<unsigned char>(buffer_[at_]);
  }
  int Get() {
    const int c = Peek();
    if (c != kEnd) ++at_;
    return c;
  }
  // Skips `prefix` when the file begins with it; true when it did.
  bool SkipPrefix(const char* prefix) {
    const std::size_t length = std::strlen(prefix);
    if (Peek() == kEnd || end_ - at_ < length || std::memcmp(buffer_ + at_, prefix, length) != 0) {
      return false;
    }
    at_ += length;
    return true;
  }

 private:
  bool Fill() {
    in_.read(buffer_, sizeof buffer_);
    at_ = 0;
    end_ = static_cast<std::size_t>(in_.gcount());
    return end_ > 0;
  }

  std::ifstream in_;
  char buffer_[1 << 16];
  std::size_t at_ = 0;
  std::size_t end_ = 0;
};

// A value in a message: quoted, cut after 40 bytes (as the engine shows it).
std::string ShownValue(const std::string& value) {
  return "'" + value.substr(0, 40) + (value.size() > 40 ? "..." : "") + "'";
}

// A fault in field `field` (from 0) of a record, told with the column it
// is in, by number and name, as the engine tells it.
std::string InColumn(const std::vector<QueryColumn>& header, std::size_t field,
                     const std::string& fault) {
  if (field >= header.size()) {
    return "field " + std::to_string(field + 1) + ", after the last column: " + fault;
  }
  return "column " + std::to_string(field + 1) + " " + ShownValue(header[field].name) + ": " +
         fault;
}

struct Record {
  std::vector<std::string> fields;
  std::size_t line = 0;  // where it starts
  bool quoted = false;   // a field of it was quoted
  bool broken = false;   // a fault made the rest of the record unreadable
  bool last = false;     // the fault leaves nothing after it to read
};

// Reads the records of a file with the engine's rules (RFC 4180: comma
// separated, quoted fields with doubled inner quotes, LF or CR LF ends),
// going on at the next line after a fault.
class RecordReader {
 public:
  RecordReader(ByteReader& bytes, std::vector<FileProblem>& faults)
      : bytes_(bytes), faults_(faults) {
    // A UTF-8 byte order mark first is skipped, as the engine does.
    bytes_.SkipPrefix("\xEF\xBB\xBF");
  }

  // The columns of the header, once it is read: faults of later records
  // name the column they are in.
  void SetHeader(const std::vector<QueryColumn>& header) { header_ = &header; }

  // The next record; false at the end of the file.
  bool Next(Record& record) {
    record.fields.clear();
    record.quoted = record.broken = record.last = false;
    record.line = line_;
    if (bytes_.Peek() == kEnd) return false;
    for (;;) {
      std::string& field = record.fields.emplace_back();
      if (bytes_.Peek() == '"') {
        record.quoted = true;
        const std::size_t opened = line_;
        bytes_.Get();
        for (;;) {
          const int c = bytes_.Get();
          if (c == kEnd) {
            Fault(opened, record, "quoted field not closed");
            record.broken = record.last = true;
            return true;
          }
          if (c == '"') {
            if (bytes_.Peek() != '"') break;
            bytes_.Get();
          }
          if (c == '\n') ++line_;
          field += static_cast<char>(c);
        }
        const int after = bytes_.Peek();
        if (after != ',' && after != '\n' && after != '\r' && after != kEnd) {
          return Broken(record, "text after the closing quote of a field");
        }
      } else {
        for (int c = bytes_.Peek(); c != ',' && c != '\n' && c != '\r' && c != '"' && c != kEnd;
             c = bytes_.Peek()) {
          field += static_cast<char>(bytes_.Get());
        }
        if (bytes_.Peek() == '"') return Broken(record, "quote inside an unquoted field");
      }
      switch (bytes_.Get()) {
        case ',':
          continue;
        case '\n':
          ++line_;
          return true;
        case '\r':
          if (bytes_.Peek() == '\n') {
            bytes_.Get();
            ++line_;
            return true;
          }
          return Broken(record, "carriage return not followed by a line feed");
        default:  // the end of the file
          return true;
      }
    }
  }

 private:
  // A fault in the last field of `record`.
  void Fault(std::size_t line, const Record& record, const std::string& message) {
    faults_.push_back({line, Severity::Error,
                       header_ ? InColumn(*header_, record.fields.size() - 1, message) : message});
  }
  // A fault at the current line; the rest of the line is skipped.
  bool Broken(Record& record, const std::string& message) {
    Fault(line_, record, message);
    record.broken = true;
    for (int c = bytes_.Get(); c != kEnd; c = bytes_.Get()) {
      if (c == '\n') {
        ++line_;
        break;
      }
    }
    return true;
  }

  ByteReader& bytes_;
  std::vector<FileProblem>& faults_;
  const std::vector<QueryColumn>* header_ = nullptr;
  std::size_t line_ = 1;
};

// The engine's decimal: sign, digits with an optional fraction (one digit at
// least), an optional exponent, nothing else; within the range of a double.
bool IsDecimal(const std::string& text) {
  std::size_t at = text.empty() || (text[0] != '+' && text[0] != '-') ? 0 : 1;
  const auto digits = [&]() {
    const std::size_t start = at;
    while (at < text.size() && text[at] >= '0' && text[at] <= '9') ++at;
    return at - start;
  };
  std::size_t count = digits();
  if (at < text.size() && text[at] == '.') {
    ++at;
    count += digits();
  }
  if (count == 0) return false;
  if (at < text.size() && (text[at] == 'e' || text[at] == 'E')) {
    ++at;
    if (at < text.size() && (text[at] == '+' || text[at] == '-')) ++at;
    if (digits() == 0) return false;
  }
  if (at != text.size()) return false;
  return std::isfinite(std::strtod(text.c_str(), nullptr));
}

// Key values joined so that no two different tuples give one text.
std::string KeyText(const Record& record, const std::vector<std::size_t>& columns) {
  std::string text;
  for (std::size_t column : columns) {
    const std::string& value = record.fields[column];
    text += std::to_string(value.size()) + ":" + value;
  }
  return text;
}

struct KeyWatch {
  const SingleRowKey* key;
  std::vector<std::size_t> columns;  // in the header
  std::unordered_map<std::string, std::size_t> firstLine;
};

// Whether text looks like UTF-8: a multi-byte UTF-8 character, and no byte
// from 0x80 on outside one; and the first value with a byte that code page
// 1252 leaves undefined.
struct EncodingWatch {
  std::size_t utf8Line = 0;  // the first line with a UTF-8 character
  std::string utf8Value;
  bool other = false;  // a byte from 0x80 on that UTF-8 cannot read
  std::size_t undefinedLine = 0;
  std::size_t undefinedField = 0;
  std::string undefinedValue;
  unsigned char undefinedByte = 0;

  void Look(const std::string& value, std::size_t line, std::size_t field) {
    for (std::size_t at = 0; at < value.size() && undefinedLine == 0; ++at) {
      const auto byte = static_cast<unsigned char>(value[at]);
      if (IsUndefinedInCp1252(byte)) {
        undefinedLine = line;
        undefinedField = field;
        undefinedValue = value;
        undefinedByte = byte;
      }
    }
    for (std::size_t at = 0; at < value.size() && !other;) {
      if (static_cast<unsigned char>(value[at]) < 0x80) {
        ++at;
        continue;
      }
      const std::size_t length = Utf8SequenceAt(value, at);
      if (length == 0) {
        other = true;
      } else if (utf8Line == 0) {
        utf8Line = line;
        utf8Value = value;
      }
      at += length;
    }
  }
};

}  // namespace

TableFileReport CheckTableFile(const std::string& path, const std::vector<SingleRowKey>& keys,
                               std::size_t limit) {
  TableFileReport report;
  ByteReader bytes(path);
  std::vector<FileProblem> found;
  if (!bytes.opened()) {
    report.problems.push_back(
        {0, Severity::Error, std::string("cannot be read: ") + std::strerror(errno)});
    report.errors = 1;
    return report;
  }
  report.opened = true;
  if (bytes.Peek() == kEnd) {
    report.problems.push_back({1, Severity::Error, "empty file, no header"});
    report.errors = 1;
    return report;
  }
  RecordReader reader(bytes, found);
  Record record;
  reader.Next(record);
  if (record.broken) {
    // Without a header no record can be judged.
    report.problems = std::move(found);
    report.errors = report.problems.size();
    return report;
  }
  EncodingWatch encoding;
  // The header: NAME:type per column; a faulty field still counts as a column.
  std::vector<std::string> types;
  for (std::size_t i = 0; i < record.fields.size(); ++i) {
    encoding.Look(record.fields[i], record.line, i);
    const std::string& field = record.fields[i];
    const std::size_t colon = field.rfind(':');
    const std::string name = field.substr(0, colon);
    std::string type = "text";
    if (colon != std::string::npos) {
      const std::string written = field.substr(colon + 1);
      for (const char* known : {"text", "number", "logical"}) {
        if (KelBD48F_SameName(written.c_str(), known)) type = known;
      }
      if (!KelBD48F_SameName(written.c_str(), type.c_str())) {
        found.push_back({record.line, Severity::Error,
                         "unknown type " + ShownValue(written) + " of column " + ShownValue(name) +
                             " (text, number or logical)"});
      }
    }
    if (name.empty()) {
      found.push_back({record.line, Severity::Error,
                       "missing column name in header field " + std::to_string(i + 1)});
    } else if (const std::string fault = KelBD48F_ColumnNameFault(name.c_str()); !fault.empty()) {
      // It loads, but no lookup or query can read it.
      found.push_back({record.line, Severity::Warning,
                       "column " + ShownValue(name) + " is " + fault + ": no query can name it"});
    }
    if (i == kMaxColumns) {
      found.push_back(
          {record.line, Severity::Error, "more than " + std::to_string(kMaxColumns) + " columns"});
    }
    for (const QueryColumn& before : report.header) {
      if (!name.empty() && KelBD48F_SameName(before.name.c_str(), name.c_str())) {
        found.push_back(
            {record.line, Severity::Error, "duplicate column name " + ShownValue(name)});
        break;
      }
    }
    report.header.push_back({name, type});
  }
  const std::size_t width = report.header.size();
  reader.SetHeader(report.header);

  std::vector<KeyWatch> watches;
  for (const SingleRowKey& key : keys) {
    KeyWatch watch{&key, {}, {}};
    for (const std::string& column : key.columns) {
      for (std::size_t i = 0; i < width; ++i) {
        if (KelBD48F_SameName(report.header[i].name.c_str(), column.c_str())) {
          watch.columns.push_back(i);
          break;
        }
      }
    }
    if (watch.columns.size() == key.columns.size()) watches.push_back(std::move(watch));
  }

  // Blank lines wait until a record follows them: at the end of the file
  // they are ignored.
  std::vector<std::size_t> blanks;
  while (!record.last && reader.Next(record)) {
    if (record.broken) continue;
    if (record.fields.size() == 1 && record.fields[0].empty() && !record.quoted) {
      blanks.push_back(record.line);
      continue;
    }
    for (std::size_t line : blanks) {
      if (width > 1) {
        found.push_back({line, Severity::Error, "empty line inside the table"});
      } else {
        ++report.rows;
      }
    }
    blanks.clear();
    ++report.rows;
    for (std::size_t i = 0; i < record.fields.size() && i < width; ++i) {
      const std::string& value = record.fields[i];
      const std::string& type = report.header[i].type;
      if (type == "text") {
        encoding.Look(value, record.line, i);
      } else if (value.empty()) {
      } else if (type == "number" && !IsDecimal(value)) {
        found.push_back(
            {record.line, Severity::Error,
             InColumn(report.header, i, "value " + ShownValue(value) + " is not a number")});
      } else if (type == "logical" && !KelBD48F_SameName(value.c_str(), "true") &&
                 !KelBD48F_SameName(value.c_str(), "false")) {
        found.push_back(
            {record.line, Severity::Error,
             InColumn(report.header, i, "value " + ShownValue(value) + " is not true or false")});
      }
    }
    if (record.fields.size() != width) {
      const std::size_t fields = record.fields.size();
      found.push_back(
          {record.line, Severity::Error,
           "record has " + std::to_string(fields) + (fields == 1 ? " field" : " fields") +
               ", header has " + std::to_string(width) +
               (fields < width ? ": column " + std::to_string(fields + 1) + " " +
                                     ShownValue(report.header[fields].name) + " is missing"
                               : ": field " + std::to_string(width + 1) + " has no column")});
      continue;
    }
    for (KeyWatch& watch : watches) {
      const auto [first, fresh] =
          watch.firstLine.emplace(KeyText(record, watch.columns), record.line);
      if (fresh) continue;
      std::string names, values;
      for (std::size_t i = 0; i < watch.columns.size(); ++i) {
        names += (i ? ", " : "") + report.header[watch.columns[i]].name;
        values += (i ? ", " : "") + ShownValue(record.fields[watch.columns[i]]);
      }
      found.push_back({record.line, Severity::Warning,
                       names + " " + values + " is also on line " + std::to_string(first->second) +
                           "; " + watch.key->lookups + " find nothing when several rows match"});
    }
  }
  const bool utf8 = encoding.utf8Line != 0 && !encoding.other;
  if (encoding.undefinedLine != 0 && !utf8) {
    // Windows reads it as a control character; the tool shows it escaped.
    char byte[8];
    std::snprintf(byte, sizeof byte, "0x%02X", encoding.undefinedByte);
    const std::string where =
        encoding.undefinedLine == 1
            ? "column " + std::to_string(encoding.undefinedField + 1) + " name "
            : InColumn(report.header, encoding.undefinedField, "value ");
    found.push_back({encoding.undefinedLine, Severity::Warning,
                     where + ShownValue(encoding.undefinedValue) + " holds the byte " + byte +
                         ", which code page 1252 leaves undefined"});
  }
  if (utf8) {
    std::string meant;
    std::string ignored;
    Cp1252FromUtf8(encoding.utf8Value, meant, ignored);
    found.push_back({encoding.utf8Line, Severity::Warning,
                     "text looks like UTF-8, but table files are read as code page 1252: " +
                         ShownValue(encoding.utf8Value) + " is read as it shows here" +
                         (meant.empty() ? std::string() : ", not as " + ShownValue(meant)) +
                         "; save the file in code page 1252"});
  }

  for (const FileProblem& problem : found) {
    if (problem.severity == Severity::Error) ++report.errors;
  }
  if (found.size() > limit) {
    const std::size_t more = found.size() - limit;
    bool hiddenError = false;
    for (std::size_t i = limit; i < found.size(); ++i) {
      hiddenError = hiddenError || found[i].severity == Severity::Error;
    }
    found.resize(limit);
    found.push_back({0, hiddenError ? Severity::Error : Severity::Warning,
                     std::to_string(more) + " more problem" + (more == 1 ? "" : "s") +
                         " not shown (at most " + std::to_string(limit) + " per file)"});
  }
  report.problems = std::move(found);
  return report;
}
