// The allocation-failure sweep: each call below runs again and again with
// its N-th allocation failing, for N = 1, 2, ... until a run reaches no
// failure. Every run must end without an exception and either give the
// clean run's answer or answer as a call that did not run; it must leave no
// engine object alive; and the clean call made right after it must give the
// right answer, the process holding as many allocated blocks as before.
//
// A lookup that did not run is told exactly, traces and out-parameters
// included: its run must be the clean run, or the run in which one of its
// queries did not run (KelBD48F_FailNthQuery), or the run in which one of
// its query objects or database handles could not be made
// (KelBD48F_FailNextAllocations), each of them made once beforehand.
//
// The calls: every lookup of the tool's table on the sample database, by
// its class and through the C interface, the engine's queries (including
// the load of a table and faulty queries) and the set-up reader.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "CLookupTable.h"
#include "FailingAllocator.h"
#include "Keldial.h"
#include "LookupSamples.h"
#include "LookupTable.h"
#include "TestHarness.h"

namespace {

// A call with most of its failure points swept in well under a second; a
// call making more allocations has its first ones swept.
constexpr long kMaxFailurePoint = 4000;

// What a call sends and makes while it runs, recorded without allocating
// (an armed failure would hit the recording): its trace messages, and in
// their order the engine calls that make and release its query objects and
// handles (as "<TableCreated>" and so on; not its queries: a text that could
// not be joined is not sent). It can make one of them fail as well:
// the n-th query, or the n-th query object or handle, whose failure it arms
// from the observer once the ones before it were made. Takes the trace sink
// and the engine observer while it exists.
class CallWatch {
 public:
  enum class Failing { Nothing, Query, QueryObject, Handle };

  CallWatch() {
    Vantorel_SetTraceSink(&CallWatch::OnTrace, this);
    KelBD48F_SetObserver(&CallWatch::OnEvent, this);
  }
  ~CallWatch() {
    Vantorel_SetTraceSink(nullptr, nullptr);
    KelBD48F_SetObserver(nullptr, nullptr);
    Disarm();
  }
  CallWatch(const CallWatch&) = delete;
  CallWatch& operator=(const CallWatch&) = delete;

  // Starts a recording, with `failing` number `nth` (from 1) to fail.
  void Start(Failing failing = Failing::Nothing, int nth = 0) {
    used_ = 0;
    messages_ = 0;
    overflow_ = false;
    queries_ = tables_ = databases_ = 0;
    failing_ = failing;
    nth_ = nth;
    if (failing == Failing::Query) KelBD48F_FailNthQuery(nth);
    if (nth == 1) ArmAllocation();
  }
  // Clears a failure that the call did not reach.
  static void Disarm() {
    KelBD48F_FailNthQuery(0);
    KelBD48F_FailNextAllocations(0, 0);
  }

  std::vector<std::string> Messages() const {
    std::vector<std::string> messages;
    std::size_t start = 0;
    for (std::size_t m = 0; m < messages_; ++m) {
      messages.emplace_back(text_ + start, ends_[m] - start);
      start = ends_[m];
    }
    if (overflow_) messages.emplace_back("(more messages than the recording holds)");
    return messages;
  }
  int queries() const { return queries_; }
  int queryObjects() const { return tables_; }
  int handles() const { return databases_; }

 private:
  static void OnTrace(const char* message, void* context) {
    static_cast<CallWatch*>(context)->Record(message, "");
  }
  static void OnEvent(KelEvent event, const char*, void* context) {
    auto& watch = *static_cast<CallWatch*>(context);
    if (event == KelEvent::ExecQuery) {
      ++watch.queries_;
      return;
    }
    watch.Record("<", KelEventName(event), ">");
    int made = 0;
    if (event == KelEvent::TableCreated) {
      made = ++watch.tables_;
      if (watch.failing_ != Failing::QueryObject) return;
    } else if (event == KelEvent::DatabaseCreated) {
      made = ++watch.databases_;
      if (watch.failing_ != Failing::Handle) return;
    } else {
      return;
    }
    if (made == watch.nth_ - 1) watch.ArmAllocation();
  }
  // One message of the pieces joined.
  template <class... Pieces>
  void Record(const Pieces*... pieces) {
    const std::size_t length = (std::strlen(pieces) + ...);
    if (messages_ == kMessages || used_ + length > sizeof text_) {
      overflow_ = true;
      return;
    }
    for (const char* piece : {pieces...}) {
      const std::size_t size = std::strlen(piece);
      std::memcpy(text_ + used_, piece, size);
      used_ += size;
    }
    ends_[messages_++] = used_;
  }
  void ArmAllocation() const {
    if (failing_ == Failing::QueryObject) KelBD48F_FailNextAllocations(0, 1);
    if (failing_ == Failing::Handle) KelBD48F_FailNextAllocations(1, 0);
  }

  static constexpr std::size_t kMessages = 4096;
  char text_[1 << 16];
  std::size_t used_ = 0;
  std::size_t ends_[kMessages];
  std::size_t messages_ = 0;
  bool overflow_ = false;
  int queries_ = 0;
  int tables_ = 0;
  int databases_ = 0;
  Failing failing_ = Failing::Nothing;
  int nth_ = 0;
};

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
  // Learns, with allocations working, what else than `expected` a run that
  // met a failure may give.
  virtual void Learn(CallWatch&, const std::string& /*expected*/) {}
  // Whether a run that met a failure gave an acceptable answer with these
  // trace messages: by default the clean answer or one of a call that did
  // not run, whatever the traces.
  virtual bool Accepts(const std::string& answer, const std::vector<std::string>& /*traces*/,
                       const std::string& expected) const {
    return DidNotRun() || answer == expected;
  }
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
  char answer[2048] = {};  // the answer and its traces, when they were wrong
};

// The traces of a run, one quoted message after the other, for a fault text.
std::string TraceText(const std::vector<std::string>& traces) {
  std::string text;
  for (const std::string& message : traces) text += " \"" + message + "\"";
  return text;
}

// The failing call, then a clean one, observed.
Observation RunPoint(Subject& subject, CallWatch& watch, long n, const std::string& expected) {
  Observation seen;
  const int databases = KelBD48F_LiveDatabases();
  const int tables = KelBD48F_LiveTables();
  subject.Prepare();
  watch.Start();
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
    const std::vector<std::string> traces = watch.Messages();
    seen.answeredRight = subject.Accepts(answer, traces, expected);
    if (!seen.answeredRight) {
      (answer + ", traces" + TraceText(traces)).copy(seen.answer, sizeof seen.answer - 1);
    }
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
// error text, say), while a leak leaves blocks at every round. A round may
// also give back room kept from before (the state of a destroyed handle,
// taken over by a handle on another path, lets go of its tables), which
// leaves fewer blocks, no leak.
Observation RunPointTwice(Subject& subject, CallWatch& watch, long n, const std::string& expected) {
  const long before = LiveAllocations();
  Observation seen = RunPoint(subject, watch, n, expected);
  const long between = LiveAllocations();
  RunPoint(subject, watch, n, expected);
  seen.blocksLeft = std::min(between - before, LiveAllocations() - between);
  return seen;
}

SweepResult Sweep(Subject& subject) {
  SweepResult result;
  const auto watch = std::make_unique<CallWatch>();
  // Only the call's own tables cached: a load that runs out of memory lets
  // the other cached tables go to make room, which the clean call after it
  // would not load again.
  const std::size_t budget = KelBD48F_TableCacheBudget();
  KelBD48F_SetTableCacheBudget(0);
  KelBD48F_SetTableCacheBudget(budget);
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
  subject.Learn(*watch, expected);

  for (long n = 1; n <= kMaxFailurePoint; ++n) {
    const Observation seen = RunPointTwice(subject, *watch, n, expected);
    result.points = n;
    const std::string at = "allocation " + std::to_string(n) + " failing: ";
    if (seen.threw) result.faults.push_back(at + "an exception left the call");
    if (!seen.threw && !seen.answeredRight) {
      result.faults.push_back(at + "a wrong answer: " + seen.answer);
    }
    if (seen.objectsLeft) result.faults.push_back(at + "engine objects left alive");
    if (!seen.recoveredRight) result.faults.push_back(at + "the next clean call answered wrong");
    if (seen.blocksLeft > 0) {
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

// The lookups whose answer to an allocation failure is that of a call that
// could not run (result 0, out-parameters "" and 0), not of one whose query
// did not run: the compatibility check, whose verdict would rest on queries
// that did not run. Their traces are then those of a run above up to where
// the failure stopped them, followed by the release of what they had made.
const char* const kRefusedOnAllocationFailure[] = {"BdD_Compatibilite::checkCompatibility"};

// A lookup of the tool's table on the sample database, with its sample
// inputs. Its out-parameters start with values that no run gives, with
// room enough for what a run writes into its texts, so that a value left
// unchanged shows, and writing a value needs no allocation of the caller's.
//
// Through the C interface (`throughC`) two answers more are right, each
// after traces that a run above begins with: the interface's own answer to
// a failure inside it (result 0, every string output "" and every list
// empty), and the end of a call whose caller ran out of memory (its
// strings and lists are its own, see CLookupTable.h).
class LookupSubject : public Subject {
 public:
  LookupSubject(const LookupEntry& entry, std::vector<Value> inputs, bool throughC)
      : entry_(entry), inputs_(std::move(inputs)), throughC_(throughC) {
    for (const char* name : kRefusedOnAllocationFailure) {
      if (name == std::string(entry.name)) refusedOnFailure_ = true;
    }
  }

  void Prepare() override {
    values_ = inputs_;
    for (std::size_t p = 0; p < entry_.parameters.size(); ++p) {
      if (entry_.parameters[p].role != Role::Out) continue;
      values_[p].text.reserve(256);
      values_[p].text = "(unchanged)";
      values_[p].flag = -99;
    }
    outcome_ = CallOutcome();
  }
  void Call() override { outcome_ = entry_.call(database_, values_); }
  std::string Answer() const override { return AnswerText(outcome_, values_); }
  bool DidNotRun() const override {
    return !outcome_.opened ||
           (entry_.result == ResultType::Status ? outcome_.status == 0 : outcome_.text.empty());
  }
  void Release() override {
    std::vector<Value>().swap(values_);
    outcome_ = CallOutcome();
  }

  // The runs in which one query, query object or handle of the clean run
  // failed.
  void Learn(CallWatch& watch, const std::string& expected) override {
    Prepare();
    watch.Start();
    Call();
    const Counts clean = CopyCounts(watch);
    references_ = {{expected, watch.Messages()}};
    Release();
    const std::pair<CallWatch::Failing, int> failings[] = {
        {CallWatch::Failing::Query, clean.queries},
        {CallWatch::Failing::QueryObject, clean.queryObjects},
        {CallWatch::Failing::Handle, clean.handles}};
    for (const auto& [failing, count] : failings) {
      for (int nth = 1; nth <= count; ++nth) {
        Prepare();
        watch.Start(failing, nth);
        Call();
        CallWatch::Disarm();
        references_.push_back({Answer(), watch.Messages()});
        Release();
      }
    }
    std::vector<Value> refused = inputs_;
    CallOutcome nothing;
    nothing.opened = true;
    refusedAnswer_ = AnswerText(nothing, refused);
    for (std::size_t p = 0; p < entry_.parameters.size(); ++p) {
      if (entry_.parameters[p].role == Role::Out) refused[p].flag = -99;
    }
    interfaceRefusal_ = AnswerText(nothing, refused);
  }

  bool Accepts(const std::string& answer, const std::vector<std::string>& traces,
               const std::string&) const override {
    for (const Reference& reference : references_) {
      if (answer == reference.answer && traces == reference.traces) return true;
    }
    const bool refused = refusedOnFailure_ && answer == refusedAnswer_;
    const bool interfaceFailed =
        throughC_ && (answer == interfaceRefusal_ || CallerOutOfMemory(outcome_));
    if (!refused && !interfaceFailed) return false;
    auto end = traces.end();
    while (end != traces.begin() &&
           (end[-1] == "<TableDestroyed>" || end[-1] == "<DatabaseDestroyed>")) {
      --end;
    }
    const auto before = static_cast<std::size_t>(end - traces.begin());
    return std::any_of(references_.begin(), references_.end(), [&](const Reference& reference) {
      return before <= reference.traces.size() &&
             std::equal(traces.begin(), end, reference.traces.begin());
    });
  }

 private:
  struct Reference {
    std::string answer;
    std::vector<std::string> traces;
  };
  struct Counts {
    int queries;
    int queryObjects;
    int handles;
  };
  static Counts CopyCounts(const CallWatch& watch) {
    return {watch.queries(), watch.queryObjects(), watch.handles()};
  }

  std::string AnswerText(const CallOutcome& outcome, const std::vector<Value>& values) const {
    std::string answer = "opened " + std::to_string(outcome.opened) + ", result " +
                         (entry_.result == ResultType::Status ? std::to_string(outcome.status)
                                                              : "\"" + outcome.text + "\"");
    for (std::size_t p = 0; p < entry_.parameters.size(); ++p) {
      if (entry_.parameters[p].role == Role::Out) {
        answer += ", " + std::string(entry_.parameters[p].name) + " " +
                  ValueText(entry_.parameters[p], values[p]);
      }
    }
    return answer;
  }

  const LookupEntry& entry_;
  const std::vector<Value> inputs_;
  const std::string database_ = SampleDatabase();
  const bool throughC_;
  bool refusedOnFailure_ = false;
  std::vector<Value> values_;
  CallOutcome outcome_;
  std::vector<Reference> references_;
  std::string refusedAnswer_;
  std::string interfaceRefusal_;
};

// Sweeps every lookup of the tool's table, called as `through` gives it
// (through the C interface: `throughC`).
template <class Through>
void SweepEveryLookup(bool throughC, Through&& through) {
  for (const LookupEntry& entry : LookupTable()) {
    SCOPED_TRACE(entry.name);
    std::vector<Value> inputs;
    std::string error;
    ASSERT_TRUE(SampleInputs(entry, inputs, error)) << error;
    const LookupEntry swept = through(entry);
    LookupSubject subject(swept, inputs, throughC);
    const SweepResult result = Sweep(subject);
    EXPECT_TRUE(Clean(result));
    EXPECT_TRUE(result.completed) << result.allocations << " allocations, " << kMaxFailurePoint
                                  << " swept";
  }
}

TEST(AllocationSweepTest, EveryLookupOfTheToolsTable) {
  if (!AllocationReachesLibraries()) GTEST_SKIP() << "each DLL has its own operator new";
  SweepEveryLookup(false, [](const LookupEntry& entry) { return entry; });
}

// The same lookups through their functions of the C interface: a failure
// inside the library answers as by the class, one inside the interface as
// VantorelC.h says.
TEST(AllocationSweepTest, EveryLookupThroughTheCInterface) {
  if (!AllocationReachesLibraries()) GTEST_SKIP() << "each DLL has its own operator new";
  SweepEveryLookup(true, [](const LookupEntry& entry) {
    LookupEntry throughC = entry;
    const CLookup* lookup = FindCLookup(entry.name);
    EXPECT_NE(lookup, nullptr) << "no functions of the C interface";
    if (lookup != nullptr) throughC.call = lookup->call;
    return throughC;
  });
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
