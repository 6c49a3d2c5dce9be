/*
 * Puts a test's outside state in place in constructors and takes it back in destructors: files on
 * disk, environment variables, and the engine's observer and allocation failures. TestDatabase and
 * SetupFile both get their names from TemporaryPath and their bytes through WriteFile, which
 * throws on failure, while their clean-up ignores file errors because a destructor must not throw.
 * Engine calls reach KelEventCapture through the static Receive, which appends to the list that
 * texts filters.
 */
#include "EngineHarness.h"

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace fs = std::filesystem;

namespace {

void WriteFile(const fs::path& file, const std::string& bytes) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // A failed open shows up here too, as writing to such a stream leaves it failed.
  if (!out) throw std::runtime_error("cannot write " + file.string());
}

void SetEnvironment(const std::string& name, const std::optional<std::string>& value) {
#if defined(_WIN32)
  // An empty value removes the variable on Windows.
  _putenv_s(name.c_str(), value ? value->c_str() : "");
#else
  if (value) {
    // The 1 replaces an existing value; with 0 setenv would keep the old one.
    setenv(name.c_str(), value->c_str(), 1);
  } else {
    unsetenv(name.c_str());
  }
#endif
}

}  // namespace

std::string TemporaryPath(const std::string& stem) {
  static std::atomic<unsigned> counter{0};
  // The clock keeps names apart across processes that reuse a process id.
  const auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
  for (;;) {
    fs::path candidate = fs::temp_directory_path() /
                         (stem + "-" + std::to_string(stamp) + "-" + std::to_string(counter++));
    // A retry keeps the stamp and takes a new counter value, so a taken "x-5-0" can be followed by
    // "x-5-1".
    if (!fs::exists(candidate)) return candidate.string();
  }
}

TestDatabase::TestDatabase(std::initializer_list<std::pair<std::string, std::string>> tables)
    : path_(TemporaryPath("vantorel-db")) {
  fs::create_directories(path_);
  for (const auto& [name, csv] : tables) writeTable(name, csv);
}

TestDatabase::~TestDatabase() {
  std::error_code ignored;
  fs::remove_all(path_, ignored);
}

void TestDatabase::writeTable(const std::string& name, const std::string& csv) const {
  WriteFile(fs::path(path_) / (name + ".csv"), csv);
}

bool operator==(const KelCall& a, const KelCall& b) {
  return a.event == b.event && a.text == b.text;
}

const char* KelEventName(KelEvent event) {
  switch (event) {
    case KelEvent::DatabaseCreated:
      return "DatabaseCreated";
    case KelEvent::DatabaseDestroyed:
      return "DatabaseDestroyed";
    case KelEvent::SetChemin:
      return "SetChemin";
    case KelEvent::SetCheminPrive:
      return "SetCheminPrive";
    case KelEvent::TableCreated:
      return "TableCreated";
    case KelEvent::TableDestroyed:
      return "TableDestroyed";
    case KelEvent::ExecQuery:
      return "ExecQuery";
  }
  // Reached only by a value that matches none of the cases above.
  return "?";
}

std::string ToString(const KelCall& call) {
  return std::string(KelEventName(call.event)) + "(" + call.text + ")";
}

std::ostream& operator<<(std::ostream& out, const KelCall& call) {
  return out << ToString(call);
}
void PrintTo(const KelCall& call, std::ostream* out) {
  *out << ToString(call);
}

KelEventCapture::KelEventCapture() {
  KelBD48F_SetObserver(&KelEventCapture::Receive, this);
}
KelEventCapture::~KelEventCapture() {
  KelBD48F_SetObserver(nullptr, nullptr);
}

void KelEventCapture::Receive(KelEvent event, const char* text, void* context) {
  // The context is the capture passed at registration. The text is copied and null becomes "", so
  // entries do not depend on the engine's pointer.
  static_cast<KelEventCapture*>(context)->events_.push_back({event, text ? text : ""});
}

std::vector<std::string> KelEventCapture::texts(KelEvent event) const {
  std::vector<std::string> result;
  for (const KelCall& call : events_) {
    if (call.event == event) result.push_back(call.text);
  }
  return result;
}

AllocationFailure::AllocationFailure(int databases, int tables) {
  KelBD48F_FailNextAllocations(databases, tables);
}
AllocationFailure::~AllocationFailure() {
  KelBD48F_FailNextAllocations(0, 0);
}

ScopedEnvironmentVariable::ScopedEnvironmentVariable(const std::string& name,
                                                     const std::optional<std::string>& value)
    : name_(name) {
  // Copied before the change, as setenv may invalidate the pointer from getenv. An unset variable
  // leaves previous_ empty, which makes the destructor remove it again.
  if (const char* old = std::getenv(name.c_str())) previous_ = old;
  SetEnvironment(name_, value);
}
ScopedEnvironmentVariable::~ScopedEnvironmentVariable() {
  SetEnvironment(name_, previous_);
}

SetupFile::SetupFile(const std::string& content)
    : path_(TemporaryPath("vantorel-setup")), variable_("VANTOREL_SETUP", path_) {
  // path_ is declared before variable_, so the variable gets a finished path. If this throws,
  // variable_ is already built and its destructor restores the environment.
  write(content);
}

SetupFile::~SetupFile() {
  std::error_code ignored;
  fs::remove(path_, ignored);
}

void SetupFile::write(const std::string& content) const {
  WriteFile(path_, content);
}
