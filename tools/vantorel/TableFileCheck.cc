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

// The engine's limits on the columns of a table, and on a field and a
// record in bytes of the file.
constexpr std::size_t kMaxColumns = KelBD48F_kMaxColumns;
constexpr std::uint64_t kMaxFieldBytes = KelBD48F_kMaxFieldBytes;
constexpr std::uint64_t kMaxRecordBytes = KelBD48F_kMaxRecordBytes;
// What is kept of a field: more than any key or message needs.
constexpr std::size_t kKeptFieldBytes = std::size_t{64} << 10;
constexpr int kEnd = -1;

const char kByteOrderMark[] = "\xEF\xBB\xBF";
const char kLooksLikeUtf16[] =
    "the file looks like UTF-16 text; table files hold one byte per character (code page 1252, "
    "or UTF-8)";

class ByteReader {
 public:
  ByteReader(const std::string& path, std::function<void(std::uint64_t)> progress)
      : in_(path, std::ios::binary), progress_(std::move(progress)) {}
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
  // Skips `prefix` when the bytes to come begin with it; true when it did.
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
    read_ += end_;
    if (progress_ && end_ > 0) progress_(read_);
    return end_ > 0;
  }

  std::ifstream in_;
  const std::function<void(std::uint64_t)> progress_;
  char buffer_[1 << 16];
  std::size_t at_ = 0;
  std::size_t end_ = 0;
  std::uint64_t read_ = 0;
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

// A record as the check keeps it: its fields up to the header's width (or
// to the most columns a header may have), of each its first
// kKeptFieldBytes; the others only counted.
struct Record {
  std::size_t count = 0;               // its fields
  std::vector<std::string> fields;     // the first fields kept
  std::vector<std::uint64_t> lengths;  // each kept field's whole length
  std::vector<std::size_t> lines;      // where each kept field starts
  std::size_t line = 0;                // where it starts
  std::size_t tooLong = 0;             // the first field longer than a field may be, from 1
  std::size_t tooLongLine = 0;
  bool quoted = false;  // a field of it was quoted
  bool broken = false;  // a fault made the rest of the record unreadable
  bool last = false;    // the fault leaves nothing after it to read
};

// Reads the records of a file with the engine's rules (RFC 4180: comma
// separated, quoted fields with doubled inner quotes, LF or CR LF ends) and
// limits, going on at the next line after a fault.
class RecordReader {
 public:
  RecordReader(ByteReader& bytes, std::vector<FileProblem>& faults)
      : bytes_(bytes), faults_(faults) {}

  // The columns of the header, once it is read: faults of later records
  // name the column they are in.
  void SetHeader(const std::vector<QueryColumn>& header) { header_ = &header; }

  // The next record; false at the end of the file.
  bool Next(Record& record) {
    record.count = record.tooLong = 0;
    record.fields.clear();
    record.lengths.clear();
    record.lines.clear();
    record.quoted = record.broken = record.last = false;
    record.line = line_;
    taken_ = 0;
    if (bytes_.Peek() == kEnd) return false;
    const std::size_t kept = header_ ? header_->size() : kMaxColumns + 1;
    for (;;) {
      if (record.count++ < kept) {
        record.fields.emplace_back();
        record.lengths.push_back(0);
        record.lines.push_back(line_);
      }
      fieldLength_ = 0;
      fieldLine_ = line_;
      if (bytes_.Peek() == '"') {
        record.quoted = true;
        const std::size_t opened = line_;
        Take();
        for (;;) {
          const int c = Take();
          if (c == kEnd) {
            Fault(opened, record, "quoted field not closed");
            record.broken = record.last = true;
            return true;
          }
          if (c == '"') {
            if (bytes_.Peek() != '"') break;
            Take();
          }
          if (c == '\n') ++line_;
          Keep(record, c);
        }
        const int after = bytes_.Peek();
        if (after != ',' && after != '\n' && after != '\r' && after != kEnd) {
          return Broken(record, "text after the closing quote of a field");
        }
      } else {
        for (int c = bytes_.Peek(); c != ',' && c != '\n' && c != '\r' && c != '"' && c != kEnd;
             c = bytes_.Peek()) {
          Keep(record, Take());
        }
        if (bytes_.Peek() == '"') return Broken(record, "quote inside an unquoted field");
      }
      if (fieldLength_ > kMaxFieldBytes && record.tooLong == 0) {
        record.tooLong = record.count;
        record.tooLongLine = fieldLine_;
      }
      switch (Take()) {
        case ',':
          continue;
        case '\n':
          ++line_;
          return Ended(record);
        case '\r':
          if (bytes_.Peek() == '\n') {
            Take();
            ++line_;
            return Ended(record);
          }
          return Broken(record, "carriage return not followed by a line feed");
        default:  // the end of the file
          return Ended(record);
      }
    }
  }

 private:
  int Take() {
    const int c = bytes_.Get();
    if (c != kEnd) ++taken_;
    return c;
  }
  void Keep(Record& record, int c) {
    ++fieldLength_;
    if (record.count > record.fields.size()) return;
    std::string& field = record.fields.back();
    if (field.size() < kKeptFieldBytes) field += static_cast<char>(c);
    ++record.lengths.back();
  }
  // A fault in the last field of `record`.
  void Fault(std::size_t line, const Record& record, const std::string& message) {
    faults_.push_back(
        {line, Severity::Error, header_ ? InColumn(*header_, record.count - 1, message) : message});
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
  // A whole record: too long, or with a field too long, as the engine
  // finds it (a record longer than any may be is refused before its
  // fields).
  bool Ended(Record& record) {
    if (taken_ > kMaxRecordBytes) {
      faults_.push_back(
          {record.line, Severity::Error,
           "record too long: the limit is " + std::to_string(kMaxRecordBytes) + " bytes"});
      record.broken = true;
      return true;
    }
    if (record.tooLong != 0) {
      const std::string fault =
          "field too long: the limit is " + std::to_string(kMaxFieldBytes) + " bytes";
      faults_.push_back({record.tooLongLine, Severity::Error,
                         header_
                             ? InColumn(*header_, record.tooLong - 1, fault)
                             : "header field " + std::to_string(record.tooLong) + ": " + fault});
      record.broken = true;
    }
    return true;
  }

  ByteReader& bytes_;
  std::vector<FileProblem>& faults_;
  const std::vector<QueryColumn>* header_ = nullptr;
  std::size_t line_ = 1;
  std::uint64_t taken_ = 0;  // bytes of the record so far
  std::uint64_t fieldLength_ = 0;
  std::size_t fieldLine_ = 0;
};

// The problems kept, at most `limit` in the order found, and the count of
// the others.
class ProblemList {
 public:
  explicit ProblemList(std::size_t limit) : limit_(limit) {}
  // Takes what `found` holds.
  void Take(std::vector<FileProblem>& found) {
    for (FileProblem& problem : found) {
      if (problem.severity == Severity::Error) ++errors_;
      if (kept_.size() < limit_) {
        kept_.push_back(std::move(problem));
      } else {
        ++more_;
        hiddenError_ = hiddenError_ || problem.severity == Severity::Error;
      }
    }
    found.clear();
  }
  std::size_t errors() const { return errors_; }
  std::vector<FileProblem> Finish() {
    if (more_ != 0) {
      kept_.push_back({0, hiddenError_ ? Severity::Error : Severity::Warning,
                       std::to_string(more_) + " more problem" + (more_ == 1 ? "" : "s") +
                           " not shown (at most " + std::to_string(limit_) + " per file)"});
    }
    return std::move(kept_);
  }

 private:
  const std::size_t limit_;
  std::vector<FileProblem> kept_;
  std::size_t errors_ = 0;
  std::size_t more_ = 0;
  bool hiddenError_ = false;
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

// About the bytes the engine keeps for a field of its rows (see how a table
// lays out its rows): a text's length and its bytes; a number's kind and
// its value, small whole numbers in fewer bytes; a logical in one byte.
std::uint64_t StoredBytes(const std::string& type, const std::string& field, std::uint64_t length) {
  if (type == "text") return length + (length < 255 ? 1 : 5);
  if (type == "logical" || length == 0) return 1;
  const bool whole = field.find_first_not_of("+-0123456789") == std::string::npos;
  if (!whole) return length <= 10 ? 6 : 9;
  return length <= 2 ? 2 : length <= 4 ? 3 : length <= 9 ? 5 : 9;
}

// Key values joined so that no two different tuples give one text (keys
// longer than what is kept of a field compare by their start and length).
std::string KeyText(const Record& record, const std::vector<std::size_t>& columns) {
  std::string text;
  for (std::size_t column : columns) {
    text += std::to_string(record.lengths[column]) + ":" + record.fields[column];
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
        // A character cut where the field was cut tells nothing.
        other = value.size() < kKeptFieldBytes || at + 4 <= value.size();
        break;
      }
      if (utf8Line == 0) {
        utf8Line = line;
        utf8Value = value;
      }
      at += length;
    }
  }
};

// The faults of the first bytes, which the engine looks at before any
// record: a second byte order mark, or a start of UTF-16 text. "" when
// there is none; a UTF-8 byte order mark first is skipped.
std::string StartFault(ByteReader& bytes) {
  bytes.SkipPrefix(kByteOrderMark);
  if (bytes.SkipPrefix(kByteOrderMark)) {
    return "the file starts with two byte order marks (converted to UTF-8 twice?)";
  }
  if (bytes.SkipPrefix("\xFF\xFE") || bytes.SkipPrefix("\xFE\xFF")) return kLooksLikeUtf16;
  return "";
}

}  // namespace

TableFileReport CheckTableFile(const std::string& path, const std::vector<SingleRowKey>& keys,
                               std::size_t limit,
                               const std::function<void(std::uint64_t)>& progress) {
  TableFileReport report;
  ByteReader bytes(path, progress);
  if (!bytes.opened()) {
    report.problems.push_back(
        {0, Severity::Error, std::string("cannot be read: ") + std::strerror(errno)});
    report.errors = 1;
    return report;
  }
  report.opened = true;
  const std::string start = StartFault(bytes);
  if (!start.empty() || bytes.Peek() == kEnd) {
    report.problems.push_back(
        {1, Severity::Error, start.empty() ? "empty file, no header" : start});
    report.errors = 1;
    return report;
  }
  ProblemList problems(limit);
  std::vector<FileProblem> found;
  RecordReader reader(bytes, found);
  Record record;
  reader.Next(record);
  if (record.broken) {
    // Without a header no record can be judged.
    problems.Take(found);
    report.errors = problems.errors();
    report.problems = problems.Finish();
    return report;
  }
  EncodingWatch encoding;
  // The header: NAME:type per column; a faulty field still counts as a column.
  for (std::size_t i = 0; i < record.fields.size(); ++i) {
    const std::string& field = record.fields[i];
    if (field.find('\0') != std::string::npos) {
      // Nothing after it can be read as the engine reads it.
      found.push_back({1, Severity::Error, kLooksLikeUtf16});
      problems.Take(found);
      report.errors = problems.errors();
      report.problems = problems.Finish();
      return report;
    }
    encoding.Look(field, record.line, i);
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
  problems.Take(found);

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
    problems.Take(found);
    if (record.broken) continue;
    if (record.count == 1 && record.fields[0].empty() && !record.quoted) {
      blanks.push_back(record.line);
      continue;
    }
    for (std::size_t line : blanks) {
      if (width > 1) {
        found.push_back({line, Severity::Error, "empty line inside the table"});
      } else {
        ++report.rows;
        report.rowBytes += 1;
      }
    }
    blanks.clear();
    ++report.rows;
    for (std::size_t i = 0; i < record.fields.size() && i < width; ++i) {
      const std::string& value = record.fields[i];
      const std::string& type = report.header[i].type;
      report.rowBytes += StoredBytes(type, value, record.lengths[i]);
      if (type == "text") {
        encoding.Look(value, record.lines[i], i);
      } else if (value.empty() || record.lengths[i] > value.size()) {
        // No value, or one longer than what is kept of it: not judged.
      } else if (type == "number" && !IsDecimal(value)) {
        found.push_back(
            {record.lines[i], Severity::Error,
             InColumn(report.header, i, "value " + ShownValue(value) + " is not a number")});
      } else if (type == "logical" && !KelBD48F_SameName(value.c_str(), "true") &&
                 !KelBD48F_SameName(value.c_str(), "false")) {
        found.push_back(
            {record.lines[i], Severity::Error,
             InColumn(report.header, i, "value " + ShownValue(value) + " is not true or false")});
      }
    }
    if (record.count != width) {
      const std::size_t fields = record.count;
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
  problems.Take(found);
  report.errors = problems.errors();
  report.problems = problems.Finish();
  // The row places the engine keeps (one for every 16 rows) and the
  // indexes of the single-row keys (a slot and a place per row).
  report.loadedBytes = report.rowBytes + report.rows / 16 * 4 + watches.size() * report.rows * 16;
  return report;
}

KeyRows RowsWithKey(const std::string& path, const std::vector<std::string>& columns,
                    const std::vector<std::string>& values, std::size_t limit) {
  KeyRows found;
  ByteReader bytes(path, {});
  if (!bytes.opened() || !StartFault(bytes).empty()) return found;
  std::vector<FileProblem> faults;
  RecordReader reader(bytes, faults);
  Record record;
  if (!reader.Next(record) || record.broken) return found;
  // The place and the type of each key column in the header.
  std::vector<std::size_t> places;
  std::vector<bool> numbers;
  for (const std::string& column : columns) {
    for (std::size_t i = 0; i < record.fields.size(); ++i) {
      const std::string& field = record.fields[i];
      const std::size_t colon = field.rfind(':');
      if (!KelBD48F_SameName(field.substr(0, colon).c_str(), column.c_str())) continue;
      places.push_back(i);
      numbers.push_back(colon != std::string::npos &&
                        KelBD48F_SameName(field.substr(colon + 1).c_str(), "number"));
      break;
    }
  }
  if (places.size() != columns.size() || values.size() != columns.size()) return found;
  const std::vector<QueryColumn> header(record.fields.size());
  reader.SetHeader(header);
  while (!record.last && reader.Next(record)) {
    if (record.broken) continue;
    bool matches = true;
    for (std::size_t k = 0; k < places.size() && matches; ++k) {
      if (places[k] >= record.fields.size()) {
        matches = false;
      } else if (numbers[k]) {
        const std::string& field = record.fields[places[k]];
        matches = !field.empty() &&
                  std::strtod(field.c_str(), nullptr) == std::strtod(values[k].c_str(), nullptr);
      } else {
        matches = record.fields[places[k]] == values[k];
      }
    }
    if (!matches) continue;
    if (found.lines.size() < limit) found.lines.push_back(record.line);
    ++found.count;
  }
  return found;
}
