// The allocation-failure sweep: each call below runs again and again with
// its N-th allocation failing, for N = 1, 2, ... until a run reaches no
// failure. Every run must end without an exception and either give the
// clean run's answer or answer as a call that did not run; it must leave no
// engine object alive; and the clean call made right after it must give the
// right answer, the process holding as many allocated blocks as before.
//
// The calls: every lookup of the tool's table on the sample database, the
// engine's queries (including the load of a table and faulty queries) and
// the set-up reader.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "FailingAllocator.h"
#include "Keldial.h"
#include "LookupSamples.h"
#include "LookupTable.h"
#include "TestHarness.h"

namespace {

// A call with most of its failure points swept in well under a second; a
// call making more allocations has its first ones swept.
constexpr long kMaxFailurePoint = 4000;

// One call under test. Prepare and Release run with allocations working;
// Call runs with the armed failure and may not make the test's own
// allocations, which would fail too.
class Subject {
 public:
  virtual ~Subject() = default;
  virtual void Prepare() {}
  virtual void Call() = 0;
  // What the call answered, as one text.
  virtual std::string Answer() const = 0;
  // Whether the answer is one of a call that did not run.
  virtual bool DidNotRun() const = 0;
  virtual void Release() {}
};

struct SweepResult {
  long points = 0;         // failure points tried
  bool completed = false;  // a run reached no failure before kMaxFailurePoint
  long allocations = 0;    // allocations of a clean call
  std::vector<std::string> faults;
};

// What one failure point showed, in plain values, so that it is taken
// before the test's own allocations (fault texts).
struct Observation {
  bool hit = false;  // the armed allocation was reached
  bool threw = false;
  bool answeredRight = false;  // the clean answer, or one of a call that did not run
  bool objectsLeft = false;
  bool recoveredRight = false;
  long blocksLeft = 0;
  char answer[512] = {};  // the answer, when it was wrong
};

// The failing call, then a clean one, observed.
Observation RunPoint(Subject& subject, long n, const std::string& expected) {
  Observation seen;
  const int databases = KelBD48F_LiveDatabases();
  const int tables = KelBD48F_LiveTables();
  subject.Prepare();
  FailNthAllocation(n);
  try {
    subject.Call();
  } catch (...) {
    seen.threw = true;
  }
  seen.hit = StopFailingAllocations();
  seen.objectsLeft = KelBD48F_LiveDatabases() != databases || KelBD48F_LiveTables() != tables;
  if (!seen.threw) {
    const std::string answer = subject.Answer();
    seen.answeredRight = subject.DidNotRun() || answer == expected;
    if (!seen.answeredRight) answer.copy(seen.answer, sizeof seen.answer - 1);
  }
  subject.Release();
  subject.Prepare();
  subject.Call();
  seen.recoveredRight = subject.Answer() == expected;
  subject.Release();
  return seen;
}

// RunPoint twice, counting the blocks left each time: a block that the
// first round leaves may be room kept for later (a buffer grown for a long
// error text, say), while a leak leaves blocks at every round.
Observation RunPointTwice(Subject& subject, long n, const std::string& expected) {
  const long before = LiveAllocations();
  Observation seen = RunPoint(subject, n, expected);
  const long between = LiveAllocations();
  RunPoint(subject, n, expected);
  seen.blocksLeft = std::min(between - before, LiveAllocations() - between);
  return seen;
}

SweepResult Sweep(Subject& subject) {
  SweepResult result;
  // Twice clean first: the first run fills the caches that stay.
  for (int i = 0; i < 2; ++i) {
    subject.Prepare();
    const long before = AllocationCount();
    subject.Call();
    result.allocations = AllocationCount() - before;
    subject.Release();
  }
  subject.Prepare();
  subject.Call();
  const std::string expected = subject.Answer();
  subject.Release();

  for (long n = 1; n <= kMaxFailurePoint; ++n) {
    const Observation seen = RunPointTwice(subject, n, expected);
    result.points = n;
    const std::string at = "allocation " + std::to_string(n) + " failing: ";
    if (seen.threw) result.faults.push_back(at + "an exception left the call");
    if (!seen.threw && !seen.answeredRight) {
      result.faults.push_back(at + "a wrong answer: " + seen.answer);
    }
    if (seen.objectsLeft) result.faults.push_back(at + "engine objects left alive");
    if (!seen.recoveredRight) result.faults.push_back(at + "the next clean call answered wrong");
    if (seen.blocksLeft != 0) {
      result.faults.push_back(at + std::to_string(seen.blocksLeft) + " blocks left allocated");
    }
    if (!seen.hit) {
      result.completed = true;
      break;
    }
  }
  return result;
}

// The result of a sweep as a GoogleTest assertion: every fault listed.
::testing::AssertionResult Clean(const SweepResult& result) {
  if (result.faults.empty()) return ::testing::AssertionSuccess();
  auto failure = ::testing::AssertionFailure();
  failure << result.faults.size() << " faults over " << result.points << " failure points:";
  for (const std::string& fault : result.faults) failure << "\n  " << fault;
  return failure;
}

std::string ValueText(const ParameterInfo& parameter, const Value& value) {
  switch (parameter.type) {
    case ValueType::Text:
      return value.text;
    case ValueType::Number:
      return std::to_string(parameter.role == Role::In ? value.number : value.flag);
    case ValueType::List: {
      std::string joined = "[";
      for (const std::string& element : value.list) joined += element + "|";
      return joined + "]";
    }
  }
  return "";
}

// A lookup of the tool's table on the sample database, with its sample
// inputs.
class LookupSubject : public Subject {
 public:
  LookupSubject(const LookupEntry& entry, std::vector<Value> inputs)
      : entry_(entry), inputs_(std::move(inputs)) {}

  void Prepare() override {
    values_ = inputs_;
    outcome_ = CallOutcome();
  }
  void Call() override { outcome_ = entry_.call(database_, values_); }
  std::string Answer() const override {
    std::string answer = "opened " + std::to_string(outcome_.opened) + ", result " +
                         (entry_.result == ResultType::Status ? std::to_string(outcome_.status)
                                                              : "\"" + outcome_.text + "\"");
    for (std::size_t p = 0; p < entry_.parameters.size(); ++p) {
      if (entry_.parameters[p].role == Role::Out) {
        answer += ", " + std::string(entry_.parameters[p].name) + " " +
                  ValueText(entry_.parameters[p], values_[p]);
      }
    }
    return answer;
  }
  bool DidNotRun() const override {
    return !outcome_.opened ||
           (entry_.result == ResultType::Status ? outcome_.status == 0 : outcome_.text.empty());
  }
  void Release() override {
    std::vector<Value>().swap(values_);
    outcome_ = CallOutcome();
  }

 private:
  const LookupEntry& entry_;
  const std::vector<Value> inputs_;
  const std::string database_ = SampleDatabase();
  std::vector<Value> values_;
  CallOutcome outcome_;
};

TEST(AllocationSweepTest, EveryLookupOfTheToolsTable) {
  if (!AllocationReachesLibraries()) GTEST_SKIP() << "each DLL has its own operator new";
  for (const LookupEntry& entry : LookupTable()) {
    SCOPED_TRACE(entry.name);
    std::vector<Value> inputs;
    std::string error;
    ASSERT_TRUE(SampleInputs(entry, inputs, error)) << error;
    LookupSubject subject(entry, inputs);
    const SweepResult result = Sweep(subject);
    EXPECT_TRUE(Clean(result));
    EXPECT_TRUE(result.completed) << result.allocations << " allocations, " << kMaxFailurePoint
                                  << " swept";
  }
}

// A query on the engine as the library makes it: a handle and a query object
// made with new (std::nothrow), every value of every row read as text.
class QuerySubject : public Subject {
 public:
  QuerySubject(const TestDatabase& database, std::string sql)
      : database_(database), sql_(std::move(sql)) {}

  void Prepare() override {
    // Room enough that the transcript and the values read never allocate
    // while the failure is armed.
    transcript_.clear();
    transcript_.reserve(1 << 16);
    value_.reserve(1 << 12);
    failed_ = false;
  }
  void Call() override {
    std::unique_ptr<CDatabase_48F> base(new (std::nothrow) CDatabase_48F("", "", nullptr));
    if (base == nullptr || base->SetChemin(database_.path().c_str()) != 1) {
      failed_ = true;
      return;
    }
    std::unique_ptr<CTable_48F> table(new (std::nothrow) CTable_48F(*base, ""));
    if (table == nullptr) {
      failed_ = true;
      return;
    }
    const int ran = table->ExecQuery(sql_.c_str());
    Append(ran == 1 ? "ran" : "refused: ");
    if (ran != 1) {
      failed_ = std::string_view(table->GetErrorText()) == "out of memory";
      Append(table->GetErrorText());
      return;
    }
    const int rows = table->GetRecordCount();
    const int columns = table->GetColumnCount();
    for (int row = 0; row < rows; ++row) {
      Append(row == 0 ? "\n" : "|\n");
      if (row > 0) table->MoveNext();
      for (int column = 0; column < columns; ++column) {
        if (table->GetStringValueAt(value_, table->GetColumnName(column)) != 1) failed_ = true;
        Append(column > 0 ? "," : "");
        Append(value_.c_str());
      }
    }
  }
  std::string Answer() const override { return transcript_; }
  bool DidNotRun() const override { return failed_; }
  void Release() override {
    std::string().swap(transcript_);
    std::string().swap(value_);
  }

 protected:
  const TestDatabase& database_;

 private:
  void Append(const char* text) {
    if (transcript_.size() + std::char_traits<char>::length(text) <= transcript_.capacity()) {
      transcript_ += text;
    }
  }

  const std::string sql_;
  std::string transcript_;
  std::string value_;
  bool failed_ = false;
};

// The query loads its table afresh on each run: the file is rewritten
// before it with an extra row, different each time, that the query leaves
// out.
class LoadingQuerySubject : public QuerySubject {
 public:
  LoadingQuerySubject(const TestDatabase& database, std::string table, std::string csv,
                      std::string sql)
      : QuerySubject(database, std::move(sql)), table_(std::move(table)), csv_(std::move(csv)) {}

  void Prepare() override {
    database_.writeTable(table_, csv_ + "ZZ," + std::to_string(++version_) + ",,\n");
    QuerySubject::Prepare();
  }

 private:
  const std::string table_;
  const std::string csv_;
  long version_ = 0;
};

const char kEngineTable[] =
    "CODE,N:number,OK:logical,NOM\n"
    "A1,1,true,Arvela\n"
    "B2,2.5,false,\"Borrane, \"\"B\"\"\"\n"
    "C3,,,Cintra\n"
    "A1,-7,true,Dupli\xe9\n";

TEST(AllocationSweepTest, EngineQueriesAndTableLoads) {
  if (!AllocationReachesLibraries()) GTEST_SKIP() << "each DLL has its own operator new";
  TestDatabase db({{"T", kEngineTable}, {"BROKEN", "A,B\n1,2\n3\n"}, {"LOADED", ""}});
  const char* const queries[] = {
      "SELECT NOM FROM T WHERE CODE = 'B2'",
      "SELECT CODE, NOM FROM T WHERE CODE = 'A1' AND N = -7",
      "SELECT DISTINCT CODE AS C FROM T ORDER BY C DESC",
      "SELECT * FROM T WHERE N IN (1, 2.5, 3) OR NOM LIKE 'C%' ORDER BY N",
      "SELECT COUNT(*) FROM T WHERE N BETWEEN 0 AND 5 AND OK IS NOT NULL",
      "SELECT CODE FROM 'T.DB' WHERE NOT OK = 1 LIMIT 1",
      "SELECT * FROM MISSING",
      "SELECT * FROM BROKEN",
      "SELECT NOM FROM T WHERE",
      "DELETE FROM T",
  };
  for (const char* sql : queries) {
    SCOPED_TRACE(sql);
    QuerySubject subject(db, sql);
    const SweepResult result = Sweep(subject);
    EXPECT_TRUE(Clean(result));
    EXPECT_TRUE(result.completed);
  }
  SCOPED_TRACE("table load");
  LoadingQuerySubject load(db, "LOADED", kEngineTable,
                           "SELECT CODE, N, OK, NOM FROM LOADED WHERE CODE <> 'ZZ' ORDER BY NOM");
  const SweepResult result = Sweep(load);
  EXPECT_TRUE(Clean(result));
  EXPECT_TRUE(result.completed);
}

class SetupSubject : public Subject {
 public:
  void Prepare() override {
    value_.reserve(256);
    found_ = -1;
  }
  void Call() override { found_ = LoadSetupPath("PathBdDMoteur=", kDefault, value_); }
  std::string Answer() const override { return std::to_string(found_) + " " + value_; }
  bool DidNotRun() const override { return found_ == 0 && value_ == kDefault; }
  void Release() override { std::string().swap(value_); }

 private:
  const std::string kDefault = "C:\\PELKARO";
  std::string value_;
  int found_ = -1;
};

TEST(AllocationSweepTest, SetupReader) {
  if (!AllocationReachesLibraries()) GTEST_SKIP() << "each DLL has its own operator new";
  const char* const contents[] = {
      "Autre=1\r\nPathBdDMoteur=/data/engine-db\r\n",
      "\xEF\xBB\xBFPathBdDMoteur=D:\\BASES",
      "Autre=1\n",
  };
  for (const char* content : contents) {
    SCOPED_TRACE(content);
    SetupFile setup(content);
    SetupSubject subject;
    const SweepResult result = Sweep(subject);
    EXPECT_TRUE(Clean(result));
    EXPECT_TRUE(result.completed);
  }
}

}  // namespace
