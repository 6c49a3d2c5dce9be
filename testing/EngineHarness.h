// Test harness for the engine and the set-up reader: a temporary database
// made from inline CSV text, capture of the engine's events, allocation
// failure on demand, scoped environment variables and a scoped set-up file.
// It links the two engine libraries only; TestHarness.h adds what tests of
// the lookup library need.
//
//   TestDatabase db({{"BUR_VEH", "CODE_VEH,NOMVEH\n0A,Clio\n"}});
//   KelEventCapture events;
//   CDatabase_48F base("", "", nullptr);
//   base.SetChemin(db.path().c_str());
//
// Every capture and override here is process-wide (the engine observer, the
// allocation failures, the environment), so each object restores the default
// state when it goes out of scope; tests using them must not run in parallel
// threads of one process.
#ifndef VANTOREL_TESTING_ENGINEHARNESS_H_
#define VANTOREL_TESTING_ENGINEHARNESS_H_

#include <gtest/gtest.h>

#include <initializer_list>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "KelBD48F.h"
#include "Keldial.h"

// A fresh directory under the system's temporary directory holding one
// NAME.csv file per table; removed with everything in it on destruction.
class TestDatabase {
 public:
  // Each pair is a table name (without ".csv") and the file's exact bytes.
  TestDatabase(std::initializer_list<std::pair<std::string, std::string>> tables = {});
  ~TestDatabase();
  TestDatabase(const TestDatabase&) = delete;
  TestDatabase& operator=(const TestDatabase&) = delete;

  // Writes (or replaces) NAME.csv with exactly `csv`.
  void writeTable(const std::string& name, const std::string& csv) const;
  // The directory, as open() takes it.
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

// One call on the engine, as the observer reports it: the path for SetChemin
// and SetCheminPrive, the SQL text for ExecQuery, else "".
struct KelCall {
  KelEvent event;
  std::string text;
};
bool operator==(const KelCall& a, const KelCall& b);
inline bool operator!=(const KelCall& a, const KelCall& b) {
  return !(a == b);
}
// The event's name as written in the enum ("TableCreated").
const char* KelEventName(KelEvent event);
// "SetChemin(/tmp/db)", "TableCreated()"; also how GoogleTest prints a KelCall.
std::string ToString(const KelCall& call);
std::ostream& operator<<(std::ostream& out, const KelCall& call);
void PrintTo(const KelCall& call, std::ostream* out);

// Collects every engine call made while it exists (KelBD48F_SetObserver);
// removes the observer on destruction.
class KelEventCapture {
 public:
  KelEventCapture();
  ~KelEventCapture();
  KelEventCapture(const KelEventCapture&) = delete;
  KelEventCapture& operator=(const KelEventCapture&) = delete;

  // Every call so far, in order.
  const std::vector<KelCall>& events() const { return events_; }
  // Only the events of one kind, as their texts (e.g. the SQL of each ExecQuery).
  std::vector<std::string> texts(KelEvent event) const;
  std::vector<std::string> queries() const { return texts(KelEvent::ExecQuery); }
  void clear() { events_.clear(); }

 private:
  static void Receive(KelEvent event, const char* text, void* context);
  std::vector<KelCall> events_;
};

// Makes the next `databases` handle allocations and the next `tables`
// query-object allocations fail (KelBD48F_FailNextAllocations); clears any
// failures still pending on destruction.
class AllocationFailure {
 public:
  AllocationFailure(int databases, int tables);
  ~AllocationFailure();
  AllocationFailure(const AllocationFailure&) = delete;
  AllocationFailure& operator=(const AllocationFailure&) = delete;
};

// Sets (or, with std::nullopt, removes) an environment variable for its scope
// and puts the previous state back on destruction.
class ScopedEnvironmentVariable {
 public:
  ScopedEnvironmentVariable(const std::string& name, const std::optional<std::string>& value);
  ~ScopedEnvironmentVariable();
  ScopedEnvironmentVariable(const ScopedEnvironmentVariable&) = delete;
  ScopedEnvironmentVariable& operator=(const ScopedEnvironmentVariable&) = delete;

 private:
  std::string name_;
  std::optional<std::string> previous_;
};

// A temporary set-up file holding exactly `content`, named by VANTOREL_SETUP
// for the scope; the file is removed and VANTOREL_SETUP restored afterwards.
//
//   SetupFile setup("PathBdDMoteur=" + db.path() + "\n");
class SetupFile {
 public:
  explicit SetupFile(const std::string& content);
  ~SetupFile();
  SetupFile(const SetupFile&) = delete;
  SetupFile& operator=(const SetupFile&) = delete;

  // Replaces the file's content (the next LoadSetupPath call reads it).
  void write(const std::string& content) const;
  const std::string& path() const { return path_; }

 private:
  std::string path_;
  ScopedEnvironmentVariable variable_;
};

// A unique path under the system's temporary directory that does not exist
// yet (nothing is created); `stem` starts its file name.
std::string TemporaryPath(const std::string& stem);

#endif  // VANTOREL_TESTING_ENGINEHARNESS_H_
