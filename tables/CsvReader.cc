#include "CsvReader.h"

#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#include <limits>
#include <vector>

#include "Limits.h"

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
  // `line`: the line number of the first byte.
  CsvCursor(std::string_view bytes, std::size_t line)
      : at_(bytes.data()), end_(bytes.data() + bytes.size()), line_(line) {}

  bool AtEnd() const { return at_ == end_; }
  const char* position() const { return at_; }
  // At an empty line (the cursor being at the start of a record).
  bool AtLineEnd() const {
    return at_ != end_ && (*at_ == '\n' || (*at_ == '\r' && at_ + 1 != end_ && at_[1] == '\n'));
  }
  std::size_t line() const { return line_; }
  // Steps over the empty line AtLineEnd found.
  void SkipLineEnd() {
    at_ += *at_ == '\n' ? 1 : 2;
    ++line_;
  }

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
    const char* const stop = static_cast<std::size_t>(end - start) > limit ? start + limit : end;
    const char* const at = CopyUnquoted(start, stop, out);
    if (at == stop && at != end && !IsSpecial(*at)) return false;
    field_line_ = line_;
    at_ = at;
    length = static_cast<std::size_t>(at - start);
    fine =
        (at == end || *at != '"' || Fail("quote inside an unquoted field")) && Delimit(delimiter);
    return true;
  }

  // The common number field, an unquoted integer of up to 9 digits with an
  // optional minus sign, read in the pass that finds its end: false
  // (nothing read) for any other field, to be read with NextField.
  // Otherwise as NextField.
  bool NextSmallInteger(std::int32_t& value, Delimiter& delimiter, bool& fine) {
    const char* const start = at_;
    const char* const end = end_;
    const char* at = start;
    const bool negative = at != end && *at == '-';
    if (negative) ++at;
    const char* const digits = at;
    std::int32_t number = 0;
    while (at != end && static_cast<unsigned char>(*at - '0') < 10 && at - digits < 9) {
      number = number * 10 + (*at++ - '0');
    }
    if (at == digits || (at != end && !IsSpecial(*at))) return false;
    field_line_ = line_;
    at_ = at;
    value = negative ? -number : number;
    fine =
        (at == end || *at != '"' || Fail("quote inside an unquoted field")) && Delimit(delimiter);
    return true;
  }

  const std::string& fault() const { return fault_; }
  std::size_t fault_line() const { return fault_line_; }
  std::size_t field_line() const { return field_line_; }

 private:
  static bool IsSpecial(char c) { return kEndsUnquoted.byte[static_cast<unsigned char>(c)]; }

  // Copies the bytes from `at` to `out` up to the first one that ends an
  // unquoted field, or up to `stop`; where it stopped. With SSE2, sixteen
  // bytes at a time while sixteen are left before `stop`, each sixteen
  // copied whole (the room at `out` reaches as far as `stop`).
  static const char* CopyUnquoted(const char* at, const char* stop, char* out) {
#if defined(__SSE2__)
    const __m128i comma = _mm_set1_epi8(',');
    const __m128i line_feed = _mm_set1_epi8('\n');
    const __m128i carriage_return = _mm_set1_epi8('\r');
    const __m128i quote = _mm_set1_epi8('"');
    for (; stop - at >= 16; at += 16, out += 16) {
      const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(out), bytes);
      const __m128i ends = _mm_or_si128(
          _mm_or_si128(_mm_cmpeq_epi8(bytes, comma), _mm_cmpeq_epi8(bytes, line_feed)),
          _mm_or_si128(_mm_cmpeq_epi8(bytes, carriage_return), _mm_cmpeq_epi8(bytes, quote)));
      const int mask = _mm_movemask_epi8(ends);
      if (mask != 0) return at + __builtin_ctz(static_cast<unsigned>(mask));
    }
#endif
    while (at != stop && !IsSpecial(*at)) *out++ = *at++;
    return at;
  }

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
  std::size_t line_;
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

const char kByteOrderMark[] = "\xEF\xBB\xBF";

// A text converted to UTF-16 (what some editors save by default) starts
// with one of these, and holds a NUL byte beside every ASCII character.
bool StartsAsUtf16(std::string_view bytes) {
  return bytes.substr(0, 2) == "\xFF\xFE" || bytes.substr(0, 2) == "\xFE\xFF";
}
const char kLooksLikeUtf16[] =
    "the file looks like UTF-16 text; table files hold one byte per character (code page 1252, "
    "or UTF-8)";

// The most room the rows of a file of `size` bytes can take: twice its
// bytes (a decimal such as ".5" takes 6 bytes of rows for the 3 of its
// text and line end), and a page for a last line without its line end.
std::size_t MostRowBytes(std::uint64_t size) {
  const std::uint64_t most = 2 * size + 4096;
  return most < std::numeric_limits<std::size_t>::max() ? static_cast<std::size_t>(most)
                                                        : std::numeric_limits<std::size_t>::max();
}

// The end of the last whole record in bytes[from...] (just past its line
// end), or 0 when there is none; `quoted` tells whether bytes[from] is
// inside a quoted field, and then whether the end of `bytes` is. Quotes
// inside quoted fields are doubled, so counting them tells inside from
// outside.
std::size_t LastRecordEnd(std::string_view bytes, std::size_t from, bool& quoted) {
  std::size_t last = 0;
  for (std::size_t at = from; at < bytes.size();) {
    const std::size_t quote = bytes.find('"', at);
    const std::size_t stop = quote == std::string_view::npos ? bytes.size() : quote;
    if (!quoted) {
      const std::size_t line_end = bytes.substr(at, stop - at).rfind('\n');
      if (line_end != std::string_view::npos) last = at + line_end + 1;
    }
    if (quote == std::string_view::npos) break;
    quoted = !quoted;
    at = quote + 1;
  }
  return last;
}

}  // namespace

// Reads the records of a file as they come, whole records at a time.
class CsvStream::Loader {
 public:
  Loader(std::string file, std::uint64_t size) : file_(std::move(file)), size_(size) {}

  // Reads the records of `bytes`: whole records, each with its line end,
  // but for the last bytes of the file. False once the file breaks the
  // rules (`error_` says how).
  bool Feed(std::string_view bytes) {
    if (failed_) return false;
    if (bytes.empty()) return true;
    if (first_) {
      first_ = false;
      if (bytes.substr(0, 3) == kByteOrderMark) bytes.remove_prefix(3);
      if (bytes.substr(0, 3) == kByteOrderMark) {
        return Fail(1, "the file starts with two byte order marks (converted to UTF-8 twice?)");
      }
      if (StartsAsUtf16(bytes)) return Fail(1, kLooksLikeUtf16);
      if (bytes.empty()) return true;
    }
    cursor_ = CsvCursor(bytes, cursor_.line());
    if (!builder_) {
      if (!ReadHeader()) return false;
      // Rows take about the room of their text; only fractions grow. The
      // first bytes tell how much the rest will take, and where room not
      // written costs nothing, the most they can take is reserved at once.
      builder_.reset(new TableBuilder(std::move(header_), 0, 0));
      builder_->Reserve(bytes.size() + bytes.size() / 8, MostRowBytes(size_), 0);
    }
    const std::size_t bytes_before = builder_->bytes();
    while (!cursor_.AtEnd()) {
      if (cursor_.AtLineEnd()) {
        // A row of empty lines only counts when a record follows it.
        if (blank_lines_ == 0) first_blank_line_ = cursor_.line();
        ++blank_lines_;
        cursor_.SkipLineEnd();
        continue;
      }
      if (blank_lines_ != 0 && !TakeBlankLines()) return false;
      if (!builder_->BeginRow()) return Fail(cursor_.line(), "table larger than 4 GB");
      if (!ReadRecord()) return false;
    }
    fed_ += bytes.size();
    last_fed_ = bytes.size();
    Expect(builder_->bytes() - bytes_before);
    return true;
  }

  // Tells the rows' room how large the table is expected to grow: after
  // the first bytes, room for the whole table at the rate of those bytes;
  // later, when the rows outgrow it, room for the rest of the file at the
  // rate of the last bytes read, never past what the rest could take
  // (MostRowBytes). Where the room is not reserved at once (Memory.h), room
  // that simply doubled would ask for up to twice the table's size, on top
  // of it, whenever the first rows mislead (numbers written with many zeros
  // before rows of long texts).
  void Expect(std::size_t added) {
    if (fed_ >= size_) return;
    const double left = static_cast<double>(size_ - fed_);
    // Empty lines waiting for a record would each be a row of one byte.
    const double used = static_cast<double>(builder_->bytes() + blank_lines_);
    const double rate = estimated_ ? static_cast<double>(added) / static_cast<double>(last_fed_)
                                   : used / static_cast<double>(fed_);
    const double most = used + static_cast<double>(MostRowBytes(size_ - fed_));
    double expected = used + left * rate * 17 / 16 + 4096;
    if (expected > most) expected = most;
    builder_->Expect(static_cast<std::size_t>(expected), static_cast<std::size_t>(most));
    if (!estimated_) {
      estimated_ = true;
      const double scale = static_cast<double>(size_) / static_cast<double>(fed_);
      builder_->Reserve(
          static_cast<std::size_t>(expected), MostRowBytes(size_),
          static_cast<std::size_t>((builder_->row_count() + blank_lines_) * scale) + 16);
    }
  }

  // A record (its line end included) longer than kMaxRecordBytes at `line`.
  bool RecordTooLong(std::size_t line) {
    return Fail(line,
                "record too long: the limit is " + std::to_string(kMaxRecordBytes) + " bytes");
  }
  // The line of the record that the next bytes continue.
  std::size_t line() const { return cursor_.line(); }

  // The table, once every byte was fed; nullptr with `error` set otherwise.
  std::unique_ptr<Table> Finish(std::string& error) {
    if (!failed_ && !builder_) Fail(1, "empty file, no header");
    if (failed_) {
      error = error_;
      return nullptr;
    }
    // Blank lines at the end are no rows. Spare room is given back only
    // where the copy keeps loading within twice the file's size.
    std::unique_ptr<Table> table = builder_->Finish(file_);
    table->Trim(size_ + size_ / 2);
    return table;
  }

 private:
  bool Fail(std::size_t line, const std::string& fault) {
    error_ = file_ + ":" + std::to_string(line) + ": " + fault;
    failed_ = true;
    return false;
  }
  bool FailField(const std::string& fault) { return Fail(cursor_.field_line(), fault); }
  static std::string FieldTooLong() {
    return "field too long: the limit is " + std::to_string(kMaxFieldBytes) + " bytes";
  }
  bool FailCursor() { return Fail(cursor_.fault_line(), cursor_.fault()); }
  // A fault in field `field` (from 0) of a record, told with the column
  // it is in, by number and name.
  std::string InColumn(std::size_t field, const std::string& fault) const {
    const std::vector<Column>& columns = builder_->columns();
    if (field >= columns.size()) {
      return "field " + std::to_string(field + 1) + ", after the last column: " + fault;
    }
    return "column " + std::to_string(field + 1) + " " + Shown(columns[field].name()) + ": " +
           fault;
  }
  bool FailCursorIn(std::size_t field) {
    return Fail(cursor_.fault_line(), InColumn(field, cursor_.fault()));
  }

  // The empty lines before a record: in a table of several columns a fault,
  // in a table of one as many empty values.
  bool TakeBlankLines() {
    const std::vector<Column>& columns = builder_->columns();
    if (columns.size() > 1) {
      return Fail(first_blank_line_, "empty line inside the table");
    }
    for (; blank_lines_ != 0; --blank_lines_) {
      if (!builder_->BeginRow()) return Fail(cursor_.line(), "table larger than 4 GB");
      Store(0, std::string_view());
    }
    return true;
  }

  bool ReadHeader() {
    Delimiter delimiter = Delimiter::Comma;
    while (delimiter == Delimiter::Comma) {
      std::string_view field;
      if (!cursor_.NextField(field, delimiter)) return FailCursor();
      if (field.find('\0') != std::string_view::npos) return Fail(1, kLooksLikeUtf16);
      if (field.size() > kMaxFieldBytes) {
        return FailField("header field " + std::to_string(header_.size() + 1) + ": " +
                         FieldTooLong());
      }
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
    const char* const record_start = cursor_.position();
    const std::vector<Column>& columns = builder_->columns();
    std::size_t fields = 0;
    Delimiter delimiter = Delimiter::Comma;
    while (delimiter == Delimiter::Comma) {
      if (fields < columns.size() && columns[fields].type() == ColumnType::Number) {
        std::int32_t integer = 0;
        bool fine = true;
        if (cursor_.NextSmallInteger(integer, delimiter, fine)) {
          if (!fine) return FailCursorIn(fields);
          builder_->AppendInteger(integer);
          ++fields;
          continue;
        }
      }
      if (fields < columns.size() && columns[fields].type() == ColumnType::Text) {
        std::size_t length = 0;
        bool fine = true;
        char* out = builder_->ShortTextRoom();
        if (cursor_.NextShortField(out, TableBuilder::kShortText, length, delimiter, fine)) {
          if (!fine) return FailCursorIn(fields);
          builder_->CommitShortText(length);
          ++fields;
          continue;
        }
      }
      std::string_view field;
      if (!cursor_.NextField(field, delimiter)) return FailCursorIn(fields);
      if (field.size() > kMaxFieldBytes) return FailField(InColumn(fields, FieldTooLong()));
      if (fields < columns.size() && !Store(fields, field)) return false;
      ++fields;
    }
    if (static_cast<std::size_t>(cursor_.position() - record_start) > kMaxRecordBytes) {
      return RecordTooLong(record_line);
    }
    if (fields != columns.size()) {
      std::string fault = "record has " + std::to_string(fields) +
                          (fields == 1 ? " field" : " fields") + ", header has " +
                          std::to_string(columns.size());
      if (fields < columns.size()) {
        fault += ": column " + std::to_string(fields + 1) + " " + Shown(columns[fields].name()) +
                 " is missing";
      } else {
        fault += ": field " + std::to_string(columns.size() + 1) + " has no column";
      }
      return Fail(record_line, fault);
    }
    return true;
  }

  bool Store(std::size_t index, std::string_view field) {
    const Column& column = builder_->columns()[index];
    switch (column.type()) {
      case ColumnType::Text:
        builder_->AppendText(field);
        return true;
      case ColumnType::Number: {
        Value number;
        std::int32_t integer = 0;
        if (field.empty()) {
          builder_->AppendNoValue(ColumnType::Number);
        } else if (SmallInteger(field, integer)) {
          builder_->AppendInteger(integer);
        } else if (ParseNumber(field, number)) {
          builder_->AppendNumber(number);
        } else {
          return FailField(InColumn(index, "value " + Shown(field) + " is not a number"));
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
          return FailField(InColumn(index, "value " + Shown(field) + " is not true or false"));
        }
        return true;
      }
    }
    return true;
  }

  const std::string file_;
  const std::uint64_t size_;
  std::string error_;
  bool failed_ = false;
  bool first_ = true;
  bool estimated_ = false;
  std::uint64_t fed_ = 0;
  std::size_t last_fed_ = 0;  // bytes of the last Feed
  CsvCursor cursor_{std::string_view(), 1};
  std::vector<Column> header_;
  std::unique_ptr<TableBuilder> builder_;
  std::size_t blank_lines_ = 0;
  std::size_t first_blank_line_ = 0;
};

CsvStream::CsvStream(std::string file, std::uint64_t size)
    : loader_(new Loader(std::move(file), size)) {}

CsvStream::~CsvStream() = default;

bool CsvStream::Take(std::string_view bytes) {
  if (pending_.empty()) {
    // The common case: whole records straight from the caller's bytes.
    const std::size_t end = LastRecordEnd(bytes, 0, quoted_);
    if (!loader_->Feed(bytes.substr(0, end))) return false;
    pending_.assign(bytes.data() + end, bytes.size() - end);
  } else {
    const std::size_t scanned = pending_.size();
    pending_.append(bytes.data(), bytes.size());
    const std::size_t end = LastRecordEnd(pending_, scanned, quoted_);
    if (end != 0) {
      if (!loader_->Feed(std::string_view(pending_).substr(0, end))) return false;
      pending_.erase(0, end);
    }
  }
  // A record still without its end, already longer than any may be: the
  // rest of it is not kept.
  if (pending_.size() > kMaxRecordBytes) {
    std::string().swap(pending_);
    return loader_->RecordTooLong(loader_->line());
  }
  return true;
}

std::unique_ptr<Table> CsvStream::Finish(std::string& error) {
  loader_->Feed(pending_);
  std::string().swap(pending_);
  return loader_->Finish(error);
}

std::unique_ptr<Table> ReadCsvTable(std::string_view bytes, const std::string& file,
                                    std::string& error) {
  CsvStream stream(file, bytes.size());
  stream.Take(bytes);
  return stream.Finish(error);
}

}  // namespace kelbd48f
