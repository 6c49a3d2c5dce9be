// Fuzz target: any bytes as the set-up file, read with LoadSetupPath.
//
// The input is the key, a NUL byte, then the file; an input without NUL is
// the file alone, read with the key "PathBdDMoteur=". Whatever the file
// holds, the answer is the one of a reading of the rules written from
// scratch here: the rest of the first line that begins with the key (a
// UTF-8 byte order mark at the top of the file being skipped),
// without its LF or CR LF; the default value (and 0) when no line begins
// with it or that line's value is over 1 MiB. An empty file has no line. A
// null key gives the default.
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

#include "Keldial.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace {

const std::string kDefault = "default value";
constexpr std::size_t kMaxValueBytes = 1 << 20;

void Check(bool holds, const char* what) {
  if (holds) return;
  std::fprintf(stderr, "broken rule: %s\n", what);
  std::abort();
}

// The set-up file of this process, named by VANTOREL_SETUP, removed at exit.
const std::string& SetupFile() {
  static const std::string name = [] {
    const auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
    const std::string file =
        (std::filesystem::temp_directory_path() / ("vantorel-setup-fuzz-" + std::to_string(stamp)))
            .string();
#if defined(_WIN32)
    _putenv_s("VANTOREL_SETUP", file.c_str());
#else
    setenv("VANTOREL_SETUP", file.c_str(), 1);
#endif
    std::atexit([] { std::remove(SetupFile().c_str()); });
    return file;
  }();
  return name;
}

// The reference reading: true with the value, or false for the default.
bool Expected(std::string_view file, std::string_view key, std::string& value) {
  while (!file.empty()) {
    const std::size_t end = file.find('\n');
    std::string_view line = file.substr(0, end);
    if (line.substr(0, key.size()) == key) {
      std::string_view rest = line.substr(key.size());
      if (end != std::string_view::npos && !rest.empty() && rest.back() == '\r') {
        rest.remove_suffix(1);
      }
      if (rest.size() > kMaxValueBytes) return false;
      value = rest;
      return true;
    }
    if (end == std::string_view::npos) break;
    file.remove_prefix(end + 1);
  }
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const std::size_t nul = input.find('\0');
  const std::string key(nul == std::string_view::npos ? "PathBdDMoteur=" : input.substr(0, nul));
  const std::string_view file = nul == std::string_view::npos ? input : input.substr(nul + 1);

  if (std::FILE* out = std::fopen(SetupFile().c_str(), "wb")) {
    Check(std::fwrite(file.data(), 1, file.size(), out) == file.size(), "the file is written");
    std::fclose(out);
  }

  std::string value = "before";
  const int result = LoadSetupPath(key.c_str(), kDefault, value);
  // A UTF-8 byte order mark at the top is no part of the first line.
  const std::string_view lines = file.substr(0, 3) == "\xEF\xBB\xBF" ? file.substr(3) : file;
  std::string expected;
  const bool found = Expected(lines, key, expected);
  Check(result == (found ? 1 : 0), "1 exactly when a line begins with the key");
  Check(value == (found ? expected : kDefault), "the rest of the line, or the default");

  value = "before";
  Check(LoadSetupPath(nullptr, kDefault, value) == 0 && value == kDefault,
        "a null key gives the default");
  return 0;
}
