/*
 * Gathers the SQL text a user gives and shows where in it an engine error lies. QueryText takes
 * the bytes from the argument, or through ReadBounded from standard input or a file, and hands
 * them to InputText, which fills the caller's `sql` or `error`. NulByteFault words its finding as
 * a line and a column, a form that Caret can read back. Caret gets the place from ErrorPlace and
 * draws a mark under that line. Nothing is kept between calls.
 */
#include "SqlInput.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <regex>

#include "CommandLine.h"
#include "Console.h"
#include "Output.h"

namespace {

// The line and column (from 1, in bytes) that an engine error text about
// an SQL text points at: "line L, column C", or "offset N" (from 0).
bool ErrorPlace(const std::string& error, const std::string& sql, std::size_t& line,
                std::size_t& column) {
  std::smatch match;
  // At most nine digits match, so std::stoul cannot overflow even where unsigned long has 32 bits.
  if (std::regex_search(error, match, std::regex("line ([0-9]{1,9}), column ([0-9]{1,9})"))) {
    line = std::stoul(match[1]);
    column = std::stoul(match[2]);
    // Places count from 1, so a zero points nowhere; the offset form is not tried after this one
    // has matched.
    return line > 0 && column > 0;
  }
  if (!std::regex_search(error, match, std::regex("offset ([0-9]{1,9})"))) return false;
  const std::size_t offset = std::stoul(match[1]);
  // An offset equal to the size is let through: it is the place just after the last byte.
  if (offset > sql.size()) return false;
  line = 1;
  std::size_t lineStart = 0;
  for (std::size_t i = 0; i < offset; ++i) {
    if (sql[i] == '\n') {
      ++line;
      lineStart = i + 1;
    }
  }
  column = offset - lineStart + 1;
  return true;
}

// Reads `in` to its end into `text`; false once it holds more than
// kMaxSqlTextBytes, without reading further.
bool ReadBounded(std::istream& in, std::string& text) {
  text.clear();
  char block[1 << 16];
  for (;;) {
    in.read(block, sizeof block);
    const auto count = static_cast<std::size_t>(in.gcount());
    if (count == 0) return true;
    // The text never grows past the limit, so this subtraction cannot wrap; adding the sizes is
    // not needed.
    if (count > kMaxSqlTextBytes - text.size()) return false;
    text.append(block, count);
  }
}

std::string Mebibytes(std::size_t bytes) {
  return std::to_string(bytes >> 20) + " MiB";
}

}  // namespace

std::string Caret(const std::string& error, const std::string& sql, bool raw) {
  std::size_t line = 0, column = 0;
  if (!ErrorPlace(error, sql, line, column)) return "";
  std::size_t start = 0;
  for (std::size_t l = 1; l < line; ++l) {
    start = sql.find('\n', start);
    if (start == std::string::npos) return "";
    ++start;
  }
  // On the last line find gives npos, and substr cuts the huge length down to what is left.
  std::string text = sql.substr(start, sql.find('\n', start) - start);
  if (!text.empty() && text.back() == '\r') text.pop_back();
  // One past the end is a valid place, as for a text that stops too soon; it also keeps text[i]
  // below in range.
  if (column > text.size() + 1) return "";
  std::string pad;
  for (std::size_t i = 0; i + 1 < column; ++i) pad += text[i] == '\t' ? '\t' : ' ';
  const std::string shown = Shown(text, raw);
  return "  " + shown + "\n  " + pad + "^\n";
}

std::string NulByteFault(const std::string& sql) {
  const std::size_t at = sql.find('\0');
  if (at == std::string::npos) return "";
  const std::size_t lineStart = sql.rfind('\n', at);
  const std::size_t line = 1 + static_cast<std::size_t>(std::count(
                                   sql.begin(), sql.begin() + static_cast<long>(at), '\n'));
  // For "a\nb" followed by a NUL, `at` is 3 and the newline is at 1, so the column is 2.
  const std::size_t column = lineStart == std::string::npos ? at + 1 : at - lineStart;
  return "unexpected byte 0x00 at line " + std::to_string(line) + ", column " +
         std::to_string(column);
}

bool QueryText(const std::string& argument, bool raw, std::string& sql, std::string& error) {
  std::string text = argument;
  // Noted before `text` is replaced, because only a stream or a file has its byte order mark
  // dropped, not a typed argument.
  const bool stream = argument == "-" || (!argument.empty() && argument[0] == '@');
  if (argument == "-") {
    if (!ReadBounded(std::cin, text)) {
      error = "standard input holds more than " + Mebibytes(kMaxSqlTextBytes) +
              ", the most an SQL text may have";
      return false;
    }
  } else if (argument == "@") {
    error = "give the SQL file after @: vantorel query @FILE (or - for standard input)";
    return false;
  } else if (stream) {
    const std::string shown = argument.substr(1);
    std::string native;
    if (!NativePath(shown, native)) {
      error = "the SQL file " + shown + " cannot be named in the system's code page";
      return false;
    }
    // A FIFO, a device or a directory is not opened: it could block, or
    // never end.
    std::error_code failure;
    // A missing file passes this check and is reported when opening it fails.
    const std::filesystem::file_status status = std::filesystem::status(native, failure);
    if (std::filesystem::exists(status) && !std::filesystem::is_regular_file(status)) {
      error = "the SQL file " + shown +
              " is not a regular file; give a file, or - for standard "
              "input";
      return false;
    }
    std::ifstream in(native, std::ios::binary);
    if (!in) {
      error =
          "cannot read the SQL file " + shown + "; give an SQL text, - for standard input or @FILE";
      return false;
    }
    if (!ReadBounded(in, text)) {
      error = "the SQL file " + shown + " holds more than " + Mebibytes(kMaxSqlTextBytes) +
              ", the most an SQL text may have";
      return false;
    }
  }
  if (stream && !raw && text.compare(0, 3, "\xEF\xBB\xBF") == 0) text.erase(0, 3);
  if (!InputText(text, raw, sql, error)) {
    error = "the SQL text: " + error;
    return false;
  }
  return true;
}
