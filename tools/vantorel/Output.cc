#include "Output.h"

#include <cstdio>

#include "CodePage1252.h"

namespace {

std::string Hex(unsigned char byte, const char* prefix) {
  char text[8];
  std::snprintf(text, sizeof text, "%s%02X", prefix, byte);
  return text;
}

// Control characters and backslashes as escapes, each control character
// without a short form as `controlPrefix` and two hex digits (\x1B for the
// plain output, \u001B for JSON); `quote` also escapes the double quote.
// With `json`, a byte from 0x80 on that does not begin a UTF-8 character
// (every such byte when `bytes`) is written \u00XX too.
std::string EscapedText(const std::string& text, bool quote, const char* controlPrefix,
                        bool json = false, bool bytes = false) {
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
    } else if (json && byte >= 0x80) {
      const std::size_t length = bytes ? 0 : Utf8SequenceAt(text, at);
      if (length == 0) {
        out += Hex(byte, "\\u00");
      } else {
        out.append(text, at, length);
        at += length - 1;
      }
    } else {
      out += c;
    }
  }
  return out;
}

std::size_t Width(const std::string& text, bool raw) {
  return raw ? text.size() : Utf8Length(text);
}

std::string CsvField(const std::string& text) {
  if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
  std::string out = "\"";
  for (char c : text) {
    if (c == '"') out += '"';
    out += c;
  }
  return out + "\"";
}

std::string TsvField(const std::string& text) {
  std::string out;
  for (char c : text) {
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
        out += c;
    }
  }
  return out;
}

void WriteAligned(std::ostream& out, const QueryResult& result, const RowStyle& style) {
  const bool raw = style.raw;
  const std::size_t count = result.columns.size();
  std::vector<std::string> header(count);
  std::vector<std::vector<std::string>> cells;
  std::vector<std::size_t> widths(count);
  for (std::size_t c = 0; c < count && style.header; ++c) {
    header[c] = Escaped(Shown(result.columns[c].name, raw));
    widths[c] = Width(header[c], raw);
  }
  for (const auto& row : result.rows) {
    std::vector<std::string>& shown = cells.emplace_back();
    for (std::size_t c = 0; c < count; ++c) {
      shown.push_back(Escaped(Shown(row[c].text, raw)));
      if (Width(shown[c], raw) > widths[c]) widths[c] = Width(shown[c], raw);
    }
  }
  const auto writeLine = [&](const std::vector<std::string>& line) {
    std::string text;
    for (std::size_t c = 0; c < count; ++c) {
      const std::string pad(widths[c] - Width(line[c], raw), ' ');
      if (c > 0) text += "  ";
      text += result.columns[c].type == "number" ? pad + line[c] : line[c] + pad;
    }
    out << text.erase(text.find_last_not_of(' ') + 1) << "\n";
  };
  if (style.header) {
    writeLine(header);
    std::vector<std::string> rule(count);
    for (std::size_t c = 0; c < count; ++c) rule[c] = std::string(widths[c], '-');
    writeLine(rule);
  }
  for (const auto& line : cells) writeLine(line);
  if (style.header) {
    out << "(" << result.rows.size() << (result.rows.size() == 1 ? " row)\n" : " rows)\n");
  }
}

void WriteSeparated(std::ostream& out, const QueryResult& result, const RowStyle& style) {
  const bool csv = style.form == RowForm::Csv;
  const char* separator = csv ? "," : "\t";
  const auto field = [&](const std::string& value) {
    const std::string shown = Shown(value, style.raw);
    return csv ? CsvField(shown) : TsvField(shown);
  };
  if (style.header) {
    for (std::size_t c = 0; c < result.columns.size(); ++c) {
      out << (c ? separator : "") << field(result.columns[c].name);
    }
    out << "\n";
  }
  for (const auto& row : result.rows) {
    for (std::size_t c = 0; c < row.size(); ++c) out << (c ? separator : "") << field(row[c].text);
    out << "\n";
  }
}

void WriteJson(std::ostream& out, const QueryResult& result, bool raw,
               const std::string& database) {
  out << "{\n";
  if (!database.empty()) out << "  \"database\": " << JsonString(database) << ",\n";
  out << "  \"columns\": [";
  for (std::size_t c = 0; c < result.columns.size(); ++c) {
    out << (c ? ", " : "") << "{\"name\": " << JsonValue(result.columns[c].name, raw)
        << ", \"type\": " << JsonString(result.columns[c].type) << "}";
  }
  out << "],\n  \"rows\": [";
  for (std::size_t r = 0; r < result.rows.size(); ++r) {
    out << (r ? ",\n    [" : "\n    [");
    for (std::size_t c = 0; c < result.columns.size(); ++c) {
      out << (c ? ", " : "") << JsonCell(result.columns[c], result.rows[r][c], raw);
    }
    out << "]";
  }
  out << (result.rows.empty() ? "]\n}\n" : "\n  ]\n}\n");
}

}  // namespace

std::string Shown(const std::string& value, bool raw) {
  return raw ? value : Utf8FromCp1252(value);
}

std::string Escaped(const std::string& text) {
  return EscapedText(text, false, "\\x");
}

std::string Quoted(const std::string& text) {
  return "\"" + EscapedText(text, true, "\\x") + "\"";
}

std::string JsonString(const std::string& utf8) {
  return "\"" + EscapedText(utf8, true, "\\u00", true) + "\"";
}

std::string JsonValue(const std::string& value, bool raw) {
  return raw ? "\"" + EscapedText(value, true, "\\u00", true, true) + "\""
             : JsonString(Utf8FromCp1252(value));
}

std::string JsonCell(const QueryColumn& column, const QueryCell& cell, bool raw) {
  if (cell.null) return "null";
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

void WriteRows(std::ostream& out, const QueryResult& result, const RowStyle& style,
               const std::string& database) {
  switch (style.form) {
    case RowForm::Aligned:
      WriteAligned(out, result, style);
      break;
    case RowForm::Csv:
    case RowForm::Tsv:
      WriteSeparated(out, result, style);
      break;
    case RowForm::Json:
      WriteJson(out, result, style.raw, database);
      break;
  }
}
