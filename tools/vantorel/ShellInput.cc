#include "ShellInput.h"

#include <cstdio>
#include <cstdlib>
#include <iostream>

#if defined(_WIN32)
#include <io.h>
#include <windows.h>
#else
#include <unistd.h>
#endif

#if defined(VANTOREL_WITH_LIBEDIT)
#include <editline/readline.h>
#endif

namespace {

bool ReadPlainLine(std::string& line) {
  if (!std::getline(std::cin, line)) return false;
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return true;
}

#if defined(VANTOREL_WITH_LIBEDIT)

// The most lines the history keeps.
constexpr int kHistoryLines = 2000;

// The history file: the one that VANTOREL_HISTORY names, else
// .vantorel_history in the home directory; "" when there is neither.
std::string HistoryFile() {
  if (const char* named = std::getenv("VANTOREL_HISTORY")) return named;
  const char* home = std::getenv("HOME");
  if (home == nullptr || *home == '\0') return "";
  const std::string folder = home;
  return folder + (folder.back() == '/' ? "" : "/") + ".vantorel_history";
}

#endif

}  // namespace

bool StandardInputIsTerminal() {
#if defined(_WIN32)
  return _isatty(_fileno(stdin)) != 0;
#else
  return isatty(STDIN_FILENO) == 1;
#endif
}

#if defined(VANTOREL_WITH_LIBEDIT)

ShellInput::ShellInput(bool interactive, bool, std::ostream& out)
    : interactive_(interactive), out_(out) {
  if (!interactive_) return;
  history_ = HistoryFile();
  stifle_history(kHistoryLines);
  if (!history_.empty()) read_history(history_.c_str());
}

ShellInput::~ShellInput() {
  if (!history_.empty()) write_history(history_.c_str());
}

bool ShellInput::ReadLine(const char* prompt, std::string& line) {
  if (!interactive_) return ReadPlainLine(line);
  // What the commands wrote comes before the prompt that libedit writes.
  out_.flush();
  char* read = readline(prompt);
  if (read == nullptr) return false;
  line = read;
  std::free(read);
  if (line.find_first_not_of(" \t") != std::string::npos) add_history(line.c_str());
  return true;
}

#else  // Windows, which has no libedit

ShellInput::ShellInput(bool interactive, bool raw, std::ostream& out)
    : interactive_(interactive), out_(out), raw_(raw) {}

ShellInput::~ShellInput() = default;

// A console line as the console's own characters, read as UTF-16 whatever
// the console's input code page, written as UTF-8 (with `raw`, in the ANSI
// code page, as the tool takes raw arguments on Windows).
bool ReadConsoleLine(bool raw, std::string& line) {
  const HANDLE console = GetStdHandle(STD_INPUT_HANDLE);
  std::wstring wide;
  for (;;) {
    wchar_t c = 0;
    DWORD read = 0;
    if (!ReadConsoleW(console, &c, 1, &read, nullptr) || read == 0) {
      if (wide.empty()) return false;
      break;
    }
    // Ctrl-Z at the start of a line ends the input, as it does for cmd.
    if (c == L'\x1A' && wide.empty()) return false;
    if (c == L'\n') break;
    if (c != L'\r') wide += c;
  }
  const UINT codePage = raw ? CP_ACP : CP_UTF8;
  const int length = static_cast<int>(wide.size());
  const int size =
      WideCharToMultiByte(codePage, 0, wide.data(), length, nullptr, 0, nullptr, nullptr);
  line.assign(static_cast<std::size_t>(size > 0 ? size : 0), '\0');
  if (size > 0)
    WideCharToMultiByte(codePage, 0, wide.data(), length, &line[0], size, nullptr, nullptr);
  return true;
}

bool ShellInput::ReadLine(const char* prompt, std::string& line) {
  if (!interactive_) return ReadPlainLine(line);
  out_ << prompt << std::flush;
  return ReadConsoleLine(raw_, line);
}

#endif
