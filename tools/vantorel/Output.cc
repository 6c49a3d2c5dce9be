/*
 * Turns code page 1252 values into text for the terminal, CSV, TSV and JSON, and writes rows of
 * them to a stream. For the terminal and TSV the single bytes are escaped first and then converted
 * to UTF-8; JSON converts first and escapes the result, unless the bytes are wanted raw. A
 * RowWriter needs Begin, then Row for each row, then End: Begin keeps the columns, whose types
 * later steer alignment and JSON values. Aligned rows are held until Measure has fixed the widths,
 * so without End a short result would never be written and a JSON object would stay open.
 */
#include "Output.h"

#include <cstdio>

#include "CodePage1252.h"

namespace {

std::string Hex(unsigned char byte, const char* prefix) {
  char text[8];
  std::snprintf(text, sizeof text, "%s%02X", prefix, byte);
  return text;
}

// How EscapedText treats what is neither ASCII text nor a short escape.
enum class High {
  Cp1252,     // code page 1252 bytes: the undefined ones as \xXX, the rest as they are
  JsonUtf8,   // UTF-8: U+0080 to U+009F as \u00XX, bytes outside a character as \u00XX
  JsonBytes,  // every byte from 0x80 on as \u00XX
};

// Control characters and backslashes as escapes, each control character
// without a short form as `controlPrefix` and two hex digits (\x1B for the
// plain output, \u001B for JSON); `quote` also escapes the double quote.
std::string EscapedText(const std::string& text, bool quote, const char* controlPrefix, High high) {
  std::string out;
  for (std::size_t at = 0; at < text.size(); ++at) {
    const char c = text[at];
    const auto byte = static_cast<unsigned char>(c);
    if (c == '\n') {
      out += "\\n";
    } else if (c == '\r') {
      out += "\\r";
    } else if (c == '\t') {
      out += "\\t";
    } else if (c == '\\') {
      out += "\\\\";
    } else if (c == '"' && quote) {
      out += "\\\"";
    } else if (byte < 0x20 || byte == 0x7F) {
      out += Hex(byte, controlPrefix);
    } else if (byte < 0x80) {
      out += c;
    } else if (high == High::Cp1252) {
      out += IsUndefinedInCp1252(byte) ? Hex(byte, controlPrefix) : std::string(1, c);
    } else if (high == High::JsonBytes) {
      out += Hex(byte, "\\u00");
    } else if (const std::size_t length = Utf8SequenceAt(text, at); length == 0) {
      // A byte that starts no valid UTF-8 sequence is escaped alone, and the scan resumes at the
      // very next byte, so one bad byte does not swallow the good text after it.
      out += Hex(byte, "\\u00");
    } else if (byte == 0xC2 && static_cast<unsigned char>(text[at + 1]) < 0xA0) {
      // U+0080 to U+009F: control characters.
      out += Hex(static_cast<unsigned char>(text[at + 1]), "\\u00");
      ++at;
    } else {
      out.append(text, at, length);
      // The loop adds one more, so a three-byte character moves the scan on by 2 here and 1 there.
      at += length - 1;
    }
  }
  return out;
}

// Counts what takes up room on the line: in UTF-8 an accented letter of two bytes counts as one
// character, while raw text counts every byte.
std::size_t Width(const std::string& text, bool raw) {
  return raw ? text.size() : Utf8Length(text);
}

// The first `count` characters of a text (bytes when `raw`).
std::size_t PrefixBytes(const std::string& text, std::size_t count, bool raw) {
  if (raw) return count < text.size() ? count : text.size();
  std::size_t at = 0;
  for (std::size_t done = 0; at < text.size() && done < count; ++done) {
    const std::size_t length = Utf8SequenceAt(text, at);
    // A byte outside any UTF-8 character counts as one, which also keeps the loop moving forward.
    at += length == 0 ? 1 : length;
  }
  return at;
}

// A text cut into pieces of at most `room` characters, each cut after a
// blank where there is one in reach (so a list "A, B, C" breaks after its
// commas), the blanks at the start of a piece left out.
std::vector<std::string> Wrapped(std::string text, std::size_t room, bool raw) {
  std::vector<std::string> pieces;
  while (Width(text, raw) > room) {
    const std::size_t most = PrefixBytes(text, room, raw);
    // The search includes the position just past the room, so a word that fills the room exactly
    // stays whole: "AAAA BBBB" with room 4 finds the blank at 4 and gives "AAAA" and "BBBB".
    std::size_t cut = text.rfind(' ', most);
    // With no blank in reach, or only one at the very start, the text is cut at the full room; a
    // cut of 0 would remove nothing and the loop could run forever.
    if (cut == std::string::npos || cut == 0) cut = most;
    std::string piece = text.substr(0, cut);
    piece.erase(piece.find_last_not_of(' ') + 1);
    pieces.push_back(piece);
    text.erase(0, cut);
    text.erase(0, text.find_first_not_of(' '));
  }
  pieces.push_back(text);
  return pieces;
}

// Quotes a field only when it holds a comma, a double quote, CR or LF, doubling each inner quote:
// a"b becomes "a""b".
std::string CsvField(const std::string& text) {
  if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
  std::string out = "\"";
  for (char c : text) {
    if (c == '"') out += '"';
    out += c;
  }
  return out + "\"";
}

// A code page 1252 value as a TSV field, converted unless `raw`.
std::string TsvField(const std::string& value, bool raw) {
  std::string out;
  for (char c : value) {
    // The backslash is escaped along with the separators, so that a value holding a backslash and
    // a t stays distinct from one holding a tab. Other control characters go through unchanged,
    // unlike in EscapedText.
    switch (c) {
      case '\t':
        out += "\\t";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\\':
        out += "\\\\";
        break;
      default:
        out += IsUndefinedInCp1252(static_cast<unsigned char>(c))
                   ? Hex(static_cast<unsigned char>(c), "\\x")
                   : std::string(1, c);
    }
  }
  return Shown(out, raw);
}

void WriteJsonMembers(std::ostream& out, const JsonMembers& members) {
  // Each member ends with a comma, so the caller must write another member after the last one; a
  // comma before the closing brace is not valid JSON.
  for (const auto& [name, value] : members) {
    out << "  " << JsonString(name) << ": " << value << ",\n";
  }
}

}  // namespace

std::string Plural(std::size_t count, const char* noun) {
  return std::to_string(count) + " " + noun + (count == 1 ? "" : "s");
}

std::string Shown(const std::string& value, bool raw) {
  return raw ? value : Utf8FromCp1252(value);
}

std::string Displayed(const std::string& value, bool raw) {
  // Escapes before converting, because the byte tests hold for code page 1252 only. The letter Á
  // is the byte C1 but C3 81 in UTF-8, and its second byte would then be mistaken for the
  // undefined 81.
  return Shown(EscapedText(value, false, "\\x", High::Cp1252), raw);
}

std::string DisplayedMessage(const std::string& message, bool raw) {
  std::string shown;
  std::size_t from = 0;
  // Only the stretches between backslashes are escaped, and each backslash is put back as it was:
  // a path such as C:\data keeps its single backslash.
  for (std::size_t at; (at = message.find('\\', from)) != std::string::npos; from = at + 1) {
    shown += Displayed(message.substr(from, at - from), raw) + "\\";
  }
  return shown + Displayed(message.substr(from), raw);
}

std::string QuotedValue(const std::string& value, bool raw) {
  return "\"" + Shown(EscapedText(value, true, "\\x", High::Cp1252), raw) + "\"";
}

std::string JsonString(const std::string& utf8) {
  return "\"" + EscapedText(utf8, true, "\\u00", High::JsonUtf8) + "\"";
}

std::string JsonValue(const std::string& value, bool raw) {
  return raw ? "\"" + EscapedText(value, true, "\\u00", High::JsonBytes) + "\""
             : JsonString(Utf8FromCp1252(value));
}

std::string JsonCell(const QueryColumn& column, const QueryCell& cell, bool raw) {
  if (cell.null) return "null";
  // The text goes out without quotes or a check, so it must already be a valid JSON number, true
  // or false.
  if (column.type == "number" || column.type == "logical") return cell.text;
  return JsonValue(cell.text, raw);
}

std::string JsonValues(const std::vector<std::string>& values, bool raw) {
  std::string out = "[";
  for (std::size_t i = 0; i < values.size(); ++i) {
    out += (i ? ", " : "") + JsonValue(values[i], raw);
  }
  return out + "]";
}

void RowWriter::Begin(const std::vector<QueryColumn>& columns, const JsonMembers& head) {
  columns_ = columns;
  const bool raw = style_.raw;
  switch (style_.form) {
    case RowForm::Aligned:
      // All widths start at 0; only Measure raises them, the header being measured like any other
      // held line.
      widths_.assign(columns_.size(), 0);
      if (style_.header) {
        std::vector<std::string>& names = held_.emplace_back();
        for (const QueryColumn& column : columns_) names.push_back(Displayed(column.name, raw));
      }
      break;
    case RowForm::Csv:
    case RowForm::Tsv:
      if (!style_.header) break;
      for (std::size_t c = 0; c < columns_.size(); ++c) {
        out_ << (c ? (style_.form == RowForm::Csv ? "," : "\t") : "")
             << (style_.form == RowForm::Csv ? CsvField(Shown(columns_[c].name, raw))
                                             : TsvField(columns_[c].name, raw));
      }
      out_ << "\n";
      break;
    case RowForm::Json:
      out_ << "{\n";
      WriteJsonMembers(out_, head);
      out_ << "  \"columns\": [";
      for (std::size_t c = 0; c < columns_.size(); ++c) {
        out_ << (c ? ", " : "") << "{\"name\": " << JsonValue(columns_[c].name, raw)
             << ", \"type\": " << JsonString(columns_[c].type) << "}";
      }
      out_ << "],\n  \"rows\": [";
      break;
    case RowForm::Value:
      break;
  }
}

void RowWriter::Row(const std::vector<QueryCell>& cells) {
  const bool raw = style_.raw;
  switch (style_.form) {
    case RowForm::Aligned: {
      std::vector<std::string> shown;
      for (const QueryCell& cell : cells) shown.push_back(Displayed(cell.text, raw));
      if (measured_) {
        WriteLine(shown);
      } else {
        held_.push_back(std::move(shown));
        // The header counts as a held line: with it, the 1000th row makes 1001 lines and sets off
        // Measure. From then on rows go straight out.
        if (held_.size() > kMeasuredRows) Measure();
      }
      break;
    }
    case RowForm::Csv:
    case RowForm::Tsv:
      for (std::size_t c = 0; c < cells.size(); ++c) {
        // Only the JSON form looks at a cell's null flag; here its text is written, so a missing
        // value is an empty field as long as that text is empty.
        out_ << (c ? (style_.form == RowForm::Csv ? "," : "\t") : "")
             << (style_.form == RowForm::Csv ? CsvField(Shown(cells[c].text, raw))
                                             : TsvField(cells[c].text, raw));
      }
      out_ << "\n";
      break;
    case RowForm::Json:
      out_ << (rows_ ? ",\n    [" : "\n    [");
      // Runs over the columns, not the cells, so a row with fewer cells than columns would be read
      // past its end.
      for (std::size_t c = 0; c < columns_.size(); ++c) {
        out_ << (c ? ", " : "") << JsonCell(columns_[c], cells[c], raw);
      }
      out_ << "]";
      break;
    case RowForm::Value:
      out_ << (cells.empty() ? "" : Displayed(cells[0].text, raw)) << "\n";
      break;
  }
  ++rows_;
}

void RowWriter::End(const JsonMembers& tail) {
  switch (style_.form) {
    case RowForm::Aligned:
      // A result too short to have set off Measure is still held in full, even if it is just the
      // header.
      if (!measured_) Measure();
      if (style_.header) out_ << "(" << rows_ << (rows_ == 1 ? " row)\n" : " rows)\n");
      break;
    case RowForm::Json:
      out_ << (rows_ == 0 ? "]" : "\n  ]");
      for (const auto& [name, value] : tail) out_ << ",\n  " << JsonString(name) << ": " << value;
      out_ << "\n}\n";
      break;
    case RowForm::Csv:
    case RowForm::Tsv:
    case RowForm::Value:
      break;
  }
  out_.flush();
}

// The widths of the rows held (the header among them), then those rows.
void RowWriter::Measure() {
  measured_ = true;
  for (const std::vector<std::string>& line : held_) {
    for (std::size_t c = 0; c < line.size() && c < widths_.size(); ++c) {
      if (Width(line[c], style_.raw) > widths_[c]) widths_[c] = Width(line[c], style_.raw);
    }
  }
  // A last column that wraps is as wide as the room left for it.
  if (style_.width != 0 && !widths_.empty() && columns_.back().type != "number") {
    std::size_t start = 0;
    for (std::size_t c = 0; c + 1 < widths_.size(); ++c) start += widths_[c] + 2;
    // Wrapping needs more than a third of the terminal left. With width 80 and start 12, a last
    // column of 200 is narrowed to 68; from start 54 on (162 against 160) it keeps its full width.
    if (start * 3 < style_.width * 2 && start + widths_.back() > style_.width) {
      widths_.back() = style_.width - start;
    }
  }
  std::vector<std::vector<std::string>> held;
  held.swap(held_);
  for (std::size_t i = 0; i < held.size(); ++i) {
    WriteLine(held[i]);
    // The rule of dashes follows the header, which Begin put first. It uses the narrowed last
    // width, so it ends at the terminal's edge and does not wrap itself.
    if (i == 0 && style_.header) {
      std::vector<std::string> rule(widths_.size());
      for (std::size_t c = 0; c < widths_.size(); ++c) rule[c] = std::string(widths_[c], '-');
      WriteLine(rule);
    }
  }
}

// Writes one logical line, which may take several physical ones when its last column wraps. The
// widths must be set before, and the line may not have more cells than there are columns.
void RowWriter::WriteLine(const std::vector<std::string>& line) {
  const bool raw = style_.raw;
  std::string text;
  const std::size_t last = line.empty() ? 0 : line.size() - 1;
  for (std::size_t c = 0; c < last; ++c) {
    const std::size_t width = Width(line[c], raw);
    // The comparison guards the unsigned subtraction: a value wider than its column gets no
    // padding and pushes the rest of its own line to the right.
    const std::string pad(widths_[c] > width ? widths_[c] - width : 0, ' ');
    text += columns_[c].type == "number" ? pad + line[c] : line[c] + pad;
    text += "  ";
  }
  std::vector<std::string> pieces;
  if (!line.empty()) {
    const std::size_t width = Width(line[last], raw);
    const std::string pad(widths_[last] > width ? widths_[last] - width : 0, ' ');
    // Measured on the text built so far, not summed from the widths, so continuation lines stay
    // under the last column even after an overlong value.
    const std::size_t start = Width(text, raw);
    // The last column wraps within the terminal when there is room for it
    // (a third of the width at least).
    const bool wraps = style_.width != 0 && columns_[last].type != "number" &&
                       start + width > style_.width && start * 3 < style_.width * 2;
    pieces = wraps ? Wrapped(line[last], style_.width - start, raw)
                   : std::vector<std::string>{columns_[last].type == "number" ? pad + line[last]
                                                                              : line[last]};
    for (std::size_t p = 1; p < pieces.size(); ++p) {
      pieces[p] = std::string(start, ' ') + pieces[p];
    }
  }
  text += pieces.empty() ? "" : pieces[0];
  // For a line of blanks only, the search gives npos, and npos + 1 wraps to 0, so everything is
  // erased.
  text.erase(text.find_last_not_of(' ') + 1);
  out_ << text << "\n";
  for (std::size_t p = 1; p < pieces.size(); ++p) out_ << pieces[p] << "\n";
}

void WriteRows(std::ostream& out, const QueryResult& result, const RowStyle& style,
               const std::string& database, const JsonMembers& tail) {
  RowWriter writer(out, style);
  JsonMembers head;
  // The name goes through JsonString, so it must be UTF-8 already, unlike the cell values.
  if (!database.empty()) head.emplace_back("database", JsonString(database));
  writer.Begin(result.columns, head);
  for (const std::vector<QueryCell>& row : result.rows) writer.Row(row);
  writer.End(tail);
}
