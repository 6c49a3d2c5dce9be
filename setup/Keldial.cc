#include "Keldial.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#if defined(_WIN32)
#include <windows.h>
#endif

namespace {

// A value longer than this is no directory name or flag of any platform; such
// a line counts as unreadable rather than making the reader hold it all.
constexpr std::size_t kMaxValueBytes = 1 << 20;

// The environment variable's text, or "" when it is unset.
std::string Environment(const char* name) {
  const char* text = std::getenv(name);
  return text != nullptr ? text : "";
}

// The set-up file to read: VANTOREL_SETUP, or the default location; "" when
// there is none.
std::string SetupFileName() {
  std::string named = Environment("VANTOREL_SETUP");
  if (!named.empty()) return named;
#if defined(_WIN32)
  // "Vantorel.ini" beside the running program.
  std::string program(32768, '\0');
  DWORD length = GetModuleFileNameA(nullptr, &program[0], static_cast<DWORD>(program.size()));
  if (length == 0 || length >= program.size()) return "";
  program.resize(length);
  return program.substr(0, program.find_last_of("\\/") + 1) + "Vantorel.ini";
#else
  std::string config = Environment("XDG_CONFIG_HOME");
  if (config.empty()) {
    std::string home = Environment("HOME");
    if (home.empty()) return "";
    config = home + "/.config";
  }
  return config + "/vantorel/setup.ini";
#endif
}

// The bytes of a file, read in blocks, so that a file of any size or content
// costs one block of memory.
class FileBytes {
 public:
  explicit FileBytes(const std::string& name) : file_(std::fopen(name.c_str(), "rb")) {}
  ~FileBytes() {
    if (file_ != nullptr) std::fclose(file_);
  }
  FileBytes(const FileBytes&) = delete;
  FileBytes& operator=(const FileBytes&) = delete;

  // The next byte, or EOF at the end of the file or after a read error.
  int next() {
    if (position_ == size_) {
      size_ = file_ != nullptr ? std::fread(block_, 1, sizeof block_, file_) : 0;
      position_ = 0;
      if (size_ == 0) return EOF;
    }
    return static_cast<unsigned char>(block_[position_++]);
  }
  // True when the file could not be opened or a read failed.
  bool failed() const { return file_ == nullptr || std::ferror(file_) != 0; }

 private:
  std::FILE* file_;
  char block_[16384];
  std::size_t position_ = 0;
  std::size_t size_ = 0;
};

// Finds the first line that begins with `key` and puts the rest of it,
// without LF or CR LF, into `value`. Lines are compared as they stream by:
// a line that does not begin with the key is skipped without being kept.
bool FindValue(FileBytes& in, const std::string& key, std::string& value) {
  for (;;) {
    std::size_t matched = 0;
    int c = 0;
    while (matched < key.size() && (c = in.next()) != EOF && c != '\n' &&
           c == static_cast<unsigned char>(key[matched])) {
      ++matched;
    }
    if (matched == key.size()) {
      std::string rest;
      while ((c = in.next()) != EOF && c != '\n') {
        if (rest.size() == kMaxValueBytes) return false;
        rest += static_cast<char>(c);
      }
      if (in.failed()) return false;
      if (c == '\n' && !rest.empty() && rest.back() == '\r') rest.pop_back();
      value = std::move(rest);
      return true;
    }
    while (c != EOF && c != '\n') c = in.next();
    if (c == EOF) return false;
  }
}

}  // namespace

// No exception leaves it (on Windows it could not cross the module's
// boundary): running out of memory reads as no set-up line.
int LoadSetupPath(const char* key, const std::string& defaultValue, std::string& value) {
  try {
    const std::string name = SetupFileName();
    if (key != nullptr && !name.empty()) {
      FileBytes in(name);
      std::string found;
      if (!in.failed() && FindValue(in, key, found)) {
        value = std::move(found);
        return 1;
      }
    }
    value = defaultValue;
  } catch (...) {
    try {
      value = defaultValue;
    } catch (...) {
      value.clear();
    }
  }
  return 0;
}
