/*
 * Wraps the operating system services the tool needs, once for Windows and once for POSIX systems,
 * with the same functions in both halves. On Windows, text crosses between UTF-8, UTF-16 and the
 * ANSI code page, and Utf8FromWide is the shared last step towards UTF-8. Elsewhere paths and
 * arguments pass through as plain bytes. Failures come back as false, an empty string or a width
 * of 0, not as exceptions of the functions' own.
 */
#include "Console.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#if defined(_WIN32)
#include <fcntl.h>
#include <io.h>
#include <windows.h>
#else
#include <dirent.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#if defined(_WIN32)

namespace {

std::string Utf8FromWide(const wchar_t* wide) {
  // A length of -1 makes the call count the closing NUL, so one e acute gives 3: two bytes and the
  // NUL. A size of 1 is an empty text and 0 a failure; both return "". The NUL is cut off after
  // the conversion.
  const int size = WideCharToMultiByte(CP_UTF8, 0, wide, -1, nullptr, 0, nullptr, nullptr);
  if (size <= 1) return "";
  std::string text(static_cast<std::size_t>(size), '\0');
  WideCharToMultiByte(CP_UTF8, 0, wide, -1, &text[0], size, nullptr, nullptr);
  text.resize(static_cast<std::size_t>(size - 1));
  return text;
}

}  // namespace

std::vector<std::string> CommandArguments(int argc, char** argv, bool raw) {
  std::vector<std::string> args;
  if (raw) {
    for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
    return args;
  }
  int count = 0;
  // The narrow argv has already gone through the ANSI code page, which may have lost characters,
  // so the wide command line is split afresh. Index 0 is the program name. If the split fails,
  // `wide` is null and the result is empty.
  wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
  for (int i = 1; wide && i < count; ++i) args.push_back(Utf8FromWide(wide[i]));
  // CommandLineToArgvW returns one block for the array and its strings, so a single LocalFree
  // releases both, after the strings have been copied.
  LocalFree(wide);
  return args;
}

void PrepareStandardStreams(bool utf8) {
  // In text mode the C runtime would write each "\n" as "\r\n" and take a Ctrl-Z byte in the input
  // as its end.
  _setmode(_fileno(stdin), _O_BINARY);
  _setmode(_fileno(stdout), _O_BINARY);
  _setmode(_fileno(stderr), _O_BINARY);
  if (utf8) SetConsoleOutputCP(CP_UTF8);
}

std::string ProgramDirectory() {
  std::wstring self(32768, L'\0');
  const DWORD length = GetModuleFileNameW(nullptr, &self[0], static_cast<DWORD>(self.size()));
  // On failure the length is 0, so the path becomes empty, no separator is found and "" is
  // returned.
  self.resize(length);
  const std::string path = Utf8FromWide(self.c_str());
  const std::size_t slash = path.find_last_of("\\/");
  return slash == std::string::npos ? "" : path.substr(0, slash + 1);
}

void SetProcessEnvironment(const std::string& name, const char* value) {
  // _putenv_s keeps the C runtime's copy and the process environment in
  // step; an empty value removes the variable.
  _putenv_s(name.c_str(), value ? value : "");
}

const char kPathSeparator = '\\';

bool MakePrivateDirectory(const std::string& native) {
  return CreateDirectoryA(native.c_str(), nullptr) != 0;
}

bool ListDirectory(const std::string& native, std::vector<std::string>& names,
                   std::string& reason) {
  WIN32_FIND_DATAA entry;
  const HANDLE find = FindFirstFileA((native + "\\*").c_str(), &entry);
  if (find == INVALID_HANDLE_VALUE) {
    // The code is read at once, before another system call can replace it.
    const DWORD code = GetLastError();
    reason = code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND ? "no such directory"
             : code == ERROR_DIRECTORY                                    ? "not a directory"
                                       : "Windows error " + std::to_string(code);
    return false;
  }
  names.clear();
  // FindFirstFileA has already filled in the first entry, so it is handled before the next one is
  // asked for.
  do {
    const std::string name = entry.cFileName;
    if (name != "." && name != "..") names.push_back(name);
  } while (FindNextFileA(find, &entry));
  FindClose(find);
  return true;
}

bool StandardErrorIsTerminal() {
  DWORD mode = 0;
  // GetConsoleMode succeeds only on a console handle; the mode itself is not used.
  return GetConsoleMode(GetStdHandle(STD_ERROR_HANDLE), &mode) != 0;
}

std::size_t StandardOutputWidth() {
  CONSOLE_SCREEN_BUFFER_INFO screen;
  if (!GetConsoleScreenBufferInfo(GetStdHandle(STD_OUTPUT_HANDLE), &screen)) return 0;
  // Both edges belong to the window: Left 0 and Right 79 make 80 columns. The visible window is
  // measured, not the buffer behind it, which can be wider.
  return static_cast<std::size_t>(screen.srWindow.Right - screen.srWindow.Left + 1);
}

std::string DisplayPath(const std::string& native) {
  const int wideSize = MultiByteToWideChar(CP_ACP, 0, native.c_str(), -1, nullptr, 0);
  if (wideSize <= 0) return native;
  std::wstring wide(static_cast<std::size_t>(wideSize), L'\0');
  MultiByteToWideChar(CP_ACP, 0, native.c_str(), -1, &wide[0], wideSize);
  return Utf8FromWide(wide.c_str());
}

bool NativePath(const std::string& utf8, std::string& native) {
  const int wideSize =
      MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.c_str(), -1, nullptr, 0);
  // MB_ERR_INVALID_CHARS makes malformed UTF-8 fail here instead of turning into replacement
  // characters that would name another file.
  if (wideSize <= 0) return false;
  std::wstring wide(static_cast<std::size_t>(wideSize), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8.c_str(), -1, &wide[0], wideSize);
  BOOL lossy = FALSE;
  const int size = WideCharToMultiByte(CP_ACP, 0, wide.c_str(), -1, nullptr, 0, nullptr, &lossy);
  // `lossy` is set when a character had to be replaced by the code page's default character; such
  // a path would no longer name the same file. `native` is untouched on each false return.
  if (size <= 0 || lossy) return false;
  native.assign(static_cast<std::size_t>(size), '\0');
  WideCharToMultiByte(CP_ACP, 0, wide.c_str(), -1, &native[0], size, nullptr, nullptr);
  native.resize(static_cast<std::size_t>(size - 1));
  return true;
}

#else

std::vector<std::string> CommandArguments(int argc, char** argv, bool) {
  // With an argc of 0 there is no program name to skip, and starting at argv + 1 would put the
  // start of the range past its end.
  return std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc);
}

void PrepareStandardStreams(bool) {}

std::string ProgramDirectory() {
  std::string self(4096, '\0');
  // readlink adds no NUL and returns the number of bytes written, so the string is cut to that
  // length. The final substr keeps the last "/".
  const ssize_t length = readlink("/proc/self/exe", &self[0], self.size());
  if (length <= 0) return "";
  self.resize(static_cast<std::size_t>(length));
  return self.substr(0, self.find_last_of('/') + 1);
}

void SetProcessEnvironment(const std::string& name, const char* value) {
  if (value) {
    setenv(name.c_str(), value, 1);
  } else {
    unsetenv(name.c_str());
  }
}

const char kPathSeparator = '/';

bool MakePrivateDirectory(const std::string& native) {
  // The umask can only take bits away from 0700, so group and others never gain access. An
  // existing name makes mkdir fail.
  return mkdir(native.c_str(), 0700) == 0;
}

bool ListDirectory(const std::string& native, std::vector<std::string>& names,
                   std::string& reason) {
  DIR* directory = opendir(native.c_str());
  if (!directory) {
    reason = errno == ENOENT ? "no such directory" : std::strerror(errno);
    return false;
  }
  names.clear();
  while (const dirent* entry = readdir(directory)) {
    const std::string name = entry->d_name;
    if (name != "." && name != "..") names.push_back(name);
  }
  closedir(directory);
  return true;
}

bool StandardErrorIsTerminal() {
  return isatty(STDERR_FILENO) == 1;
}

std::size_t StandardOutputWidth() {
  if (isatty(STDOUT_FILENO) != 1) return 0;
  winsize size{};
  // A terminal may report 0 columns when its size is unknown; 80 is then used, because 0 would
  // mean that the output is no terminal.
  if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0) return size.ws_col;
  return 80;
}

std::string DisplayPath(const std::string& native) {
  return native;
}

bool NativePath(const std::string& utf8, std::string& native) {
  native = utf8;
  return true;
}

#endif
