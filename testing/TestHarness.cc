#include "TestHarness.h"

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
  if (!out) throw std::runtime_error("cannot write " + file.string());
}

void SetEnvironment(const std::string& name, const std::optional<std::string>& value) {
#if defined(_WIN32)
  // An empty value removes the variable on Windows.
  _putenv_s(name.c_str(), value ? value->c_str() : "");
#else
  if (value) {
    setenv(name.c_str(), value->c_str(), 1);
  } else {
    unsetenv(name.c_str());
  }
#endif
  // The library reads VANTOREL_TRACE once; tell it, as an application that
  // changes the variable at run time does.
  if (name == "VANTOREL_TRACE") Vantorel_ReloadTraceSettings();
}

}  // namespace

std::string TemporaryPath(const std::string& stem) {
  static std::atomic<unsigned> counter{0};
  // The clock keeps names apart across processes that reuse a process id.
  const auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
  for (;;) {
    fs::path candidate = fs::temp_directory_path() /
                         (stem + "-" + std::to_string(stamp) + "-" + std::to_string(counter++));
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

TraceCapture::TraceCapture() {
  Vantorel_SetTraceSink(&TraceCapture::Receive, this);
}
TraceCapture::~TraceCapture() {
  Vantorel_SetTraceSink(nullptr, nullptr);
}

void TraceCapture::Receive(const char* message, void* context) {
  static_cast<TraceCapture*>(context)->messages_.push_back(message);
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
  static_cast<KelEventCapture*>(context)->events_.push_back({event, text ? text : ""});
}

StringArray KelEventCapture::texts(KelEvent event) const {
  StringArray result;
  for (const KelCall& call : events_) {
    if (call.event == event) result.push_back(call.text);
  }
  return result;
}

CallLog::CallLog() {
  Vantorel_SetTraceSink(&CallLog::ReceiveTrace, this);
  KelBD48F_SetObserver(&CallLog::ReceiveCall, this);
}
CallLog::~CallLog() {
  Vantorel_SetTraceSink(nullptr, nullptr);
  KelBD48F_SetObserver(nullptr, nullptr);
}

void CallLog::ReceiveTrace(const char* message, void* context) {
  static_cast<CallLog*>(context)->lines_.push_back(message);
}
void CallLog::ReceiveCall(KelEvent event, const char* text, void* context) {
  static_cast<CallLog*>(context)->lines_.push_back(ToString({event, text ? text : ""}));
}

AllocationFailure::AllocationFailure(int databases, int tables) {
  KelBD48F_FailNextAllocations(databases, tables);
}
AllocationFailure::~AllocationFailure() {
  KelBD48F_FailNextAllocations(0, 0);
}

ScopedEnvironment::ScopedEnvironment(const std::string& name,
                                     const std::optional<std::string>& value)
    : name_(name) {
  if (const char* old = std::getenv(name.c_str())) previous_ = old;
  SetEnvironment(name_, value);
}
ScopedEnvironment::~ScopedEnvironment() {
  SetEnvironment(name_, previous_);
}

SetupFile::SetupFile(const std::string& content)
    : path_(TemporaryPath("vantorel-setup")), variable_("VANTOREL_SETUP", path_) {
  write(content);
}

SetupFile::~SetupFile() {
  std::error_code ignored;
  fs::remove(path_, ignored);
}

void SetupFile::write(const std::string& content) const {
  WriteFile(path_, content);
}

::testing::AssertionResult NoQueryObjectLeft(const Requete_BdD& instance) {
  const int live = KelBD48F_LiveTables();
  if (instance.m_pctTable == nullptr && live == 0) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "m_pctTable is " << (instance.m_pctTable ? "set" : "null")
                                       << ", " << live << " query object(s) alive";
}
