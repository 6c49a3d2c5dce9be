#include "SqlInput.h"

#include <fstream>
#include <iostream>
#include <iterator>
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
  if (std::regex_search(error, match, std::regex("line ([0-9]{1,9}), column ([0-9]{1,9})"))) {
    line = std::stoul(match[1]);
    column = std::stoul(match[2]);
    return line > 0 && column > 0;
  }
  if (!std::regex_search(error, match, std::regex("offset ([0-9]{1,9})"))) return false;
  const std::size_t offset = std::stoul(match[1]);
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
  std::string text = sql.substr(start, sql.find('\n', start) - start);
  if (!text.empty() && text.back() == '\r') text.pop_back();
  if (column > text.size() + 1) return "";
  std::string pad;
  for (std::size_t i = 0; i + 1 < column; ++i) pad += text[i] == '\t' ? '\t' : ' ';
  const std::string shown = Shown(text, raw);
  return "  " + shown + "\n  " + pad + "^\n";
}

bool QueryText(const std::string& argument, bool raw, std::string& sql, std::string& error) {
  std::string text = argument;
  if (argument == "-") {
    text.assign(std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>());
  } else if (argument.size() > 1 && argument[0] == '@') {
    std::string native;
    if (!NativePath(argument.substr(1), native)) {
      error = "the SQL file " + argument.substr(1) + " cannot be named in the system's code page";
      return false;
    }
    std::ifstream in(native, std::ios::binary);
    if (!in) {
      error = "cannot read the SQL file " + argument.substr(1) +
              "; give an SQL text, - for standard input or @FILE";
      return false;
    }
    text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  if (argument != text && !raw && text.compare(0, 3, "\xEF\xBB\xBF") == 0) text.erase(0, 3);
  if (!InputText(text, raw, sql, error)) {
    error = "the SQL text: " + error;
    return false;
  }
  return true;
}
