// Loading tables when memory runs out, as in a 32-bit process whose address
// space other tables fill: the bytes alive in the process are limited
// (FailingAllocator's LimitLiveBytes), and the engine is used as the
// library uses it, a handle and a query object per query.
//
// A load that runs out of memory lets the other tables go and tries again;
// one that still cannot be made is refused with the table's name and size,
// and remembered until the file changes; an index build that runs out of
// memory lets them go too, and one that still fails names the index.
// The tables are small enough that
// their rows are allocated with operator new, not mapped (Memory.h). The
// same counts bound what a long SQL text takes.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <new>
#include <ostream>
#include <string>
#include <thread>

#include "EngineHarness.h"
#include "FailingAllocator.h"
#include "KelBD48F.h"

namespace {

// The live bytes limited for the scope.
class LiveBytesLimit {
 public:
  explicit LiveBytesLimit(long long bytes) { LimitLiveBytes(bytes); }
  ~LiveBytesLimit() { LimitLiveBytes(0); }
  LiveBytesLimit(const LiveBytesLimit&) = delete;
  LiveBytesLimit& operator=(const LiveBytesLimit&) = delete;
};

struct Answer {
  int ran = 0;
  int count = -1;
  std::string error;
};

// One query on a handle of its own, both released before returning (so
// that only the store keeps the table). Made without exceptions: an
// allocation of the test's own may fail under a limit too.
Answer Query(const std::string& directory, const char* sql) {
  Answer answer;
  std::unique_ptr<CDatabase_48F> base(new (std::nothrow) CDatabase_48F("", "", nullptr));
  if (!base || base->SetChemin(directory.c_str()) != 1) return answer;
  std::unique_ptr<CTable_48F> table(new (std::nothrow) CTable_48F(*base, ""));
  if (!table) return answer;
  answer.ran = table->ExecQuery(sql);
  answer.count = table->GetRecordCount();
  answer.error = table->GetErrorText();
  return answer;
}

// Rows of a key and a text of 100 bytes: about 100 bytes of the table per
// row, in the file and loaded.
std::string TableOf(int rows) {
  std::string csv = "K,V\n";
  const std::string text(100, 'v');
  for (int row = 0; row < rows; ++row) csv += "k" + std::to_string(row) + "," + text + "\n";
  return csv;
}

// Lets every cached table go.
void EmptyTheCache() {
  const std::size_t budget = KelBD48F_TableCacheBudget();
  KelBD48F_SetTableCacheBudget(0);
  KelBD48F_SetTableCacheBudget(budget);
}

class TableMemoryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!AllocationReachesLibraries()) GTEST_SKIP() << "each DLL has its own operator new";
    EmptyTheCache();
  }
  void TearDown() override { EmptyTheCache(); }

  // What loading `table` of `directory` takes at its peak, and keeps.
  static void Measure(const std::string& directory, const char* sql, long long& peak,
                      long long& kept) {
    EmptyTheCache();
    const long long before = LiveBytes();
    ResetPeakBytes();
    ASSERT_EQ(Query(directory, sql).ran, 1);
    peak = PeakBytes() - before;
    kept = LiveBytes() - before;
    EmptyTheCache();
  }
};

struct LoadCase {
  const char* condition;  // after the table's name
  int rows;
};
void PrintTo(const LoadCase& load, std::ostream* out) {
  *out << '"' << load.condition << '"';
}

class LoadOutOfMemoryTest : public TableMemoryTest,
                            public ::testing::WithParamInterface<LoadCase> {};

TEST_P(LoadOutOfMemoryTest, LetsTheOtherTablesGoAndTriesAgain) {
  // The handle of each query takes over what the one before held of the
  // directory, A among it: A must go all the same.
  const std::string a = std::string("SELECT V FROM A") + GetParam().condition;
  const std::string b = std::string("SELECT V FROM B") + GetParam().condition;
  TestDatabase db({{"A", TableOf(5000)}, {"B", TableOf(5000)}});
  long long peak = 0;
  long long kept = 0;
  Measure(db.path(), b.c_str(), peak, kept);
  ASSERT_GT(kept, 400000);
  ASSERT_EQ(Query(db.path(), a.c_str()).count, GetParam().rows);
  const long long loads = KelBD48F_TableLoads();
  {
    // Room for B once A has gone, not beside it.
    LiveBytesLimit limit(LiveBytes() + peak - kept / 2);
    const Answer answer = Query(db.path(), b.c_str());
    EXPECT_EQ(answer.ran, 1) << answer.error;
    EXPECT_EQ(answer.count, GetParam().rows);
  }
  EXPECT_EQ(KelBD48F_TableLoads(), loads + 1);
  // A went to make room: asked again, it is read again.
  EXPECT_EQ(Query(db.path(), a.c_str()).count, GetParam().rows);
  EXPECT_EQ(KelBD48F_TableLoads(), loads + 2);
}

// With a key, the load and then the index may run out of memory; without a
// condition no index is built, and the load alone does.
INSTANTIATE_TEST_SUITE_P(KeyAndScan, LoadOutOfMemoryTest,
                         ::testing::Values(LoadCase{" WHERE K = 'k1'", 1}, LoadCase{"", 5000}));

TEST_F(TableMemoryTest, ATableThatCannotLoadSaysSoAndIsNotReadAgainUntilItChanges) {
  TestDatabase db({{"B", TableOf(5000)}});
  long long peak = 0;
  long long kept = 0;
  Measure(db.path(), "SELECT V FROM B WHERE K = 'k1'", peak, kept);
  const std::string file = (std::filesystem::canonical(db.path()) / "B.csv").string();
  const std::string refused = file + ": out of memory loading the table (a file of " +
                              std::to_string(std::filesystem::file_size(file)) + " bytes)";
  {
    LiveBytesLimit limit(LiveBytes() + peak / 2);
    const Answer first = Query(db.path(), "SELECT V FROM B WHERE K = 'k1'");
    EXPECT_EQ(first.ran, 0);
    EXPECT_EQ(first.error, refused);
    // Asked again, the file is not read (a read takes a block of the
    // file's size at least): the refusal is remembered.
    const long long before = LiveBytes();
    ResetPeakBytes();
    EXPECT_EQ(Query(db.path(), "SELECT V FROM B WHERE K = 'k2'").error, refused);
    EXPECT_LT(PeakBytes() - before, 100000);
  }
  // Until the file changes, even with memory enough.
  EXPECT_EQ(Query(db.path(), "SELECT V FROM B WHERE K = 'k1'").error, refused);
  db.writeTable("B", TableOf(5001));
  EXPECT_EQ(Query(db.path(), "SELECT V FROM B WHERE K = 'k5000'").count, 1);
}

// Rows of a key alone, so that the index of K takes more memory than
// anything else a query on them asks for.
std::string KeysOf(int rows) {
  std::string csv = "K\n";
  for (int row = 0; row < rows; ++row) csv += "k" + std::to_string(row) + "\n";
  return csv;
}

// Waits until files written just now are past the tick of their last
// change (50 ms at most on a clock that keeps fractions of a second), so
// that their tables, once loaded, are not read again to be sure of them.
void Settle() {
  std::this_thread::sleep_for(std::chrono::milliseconds(60));
}

// What the first query on K of table B (loaded, no index yet) takes at its
// peak: its index, mostly.
long long IndexPeak(const std::string& directory) {
  Settle();
  EXPECT_EQ(Query(directory, "SELECT COUNT(*) FROM B").ran, 1);
  const long long before = LiveBytes();
  ResetPeakBytes();
  EXPECT_EQ(Query(directory, "SELECT K FROM B WHERE K = 'k1'").count, 1);
  EmptyTheCache();
  return PeakBytes() - before;
}

TEST_F(TableMemoryTest, AnIndexBuildOutOfMemoryLetsTheOtherTablesGoAndTriesAgain) {
  TestDatabase db({{"A", TableOf(5000)}, {"B", KeysOf(15000)}});
  const long long peak = IndexPeak(db.path());
  ASSERT_GT(peak, 100000);
  ASSERT_EQ(Query(db.path(), "SELECT V FROM A WHERE K = 'k1'").count, 1);
  ASSERT_EQ(Query(db.path(), "SELECT COUNT(*) FROM B").ran, 1);
  const long long loads = KelBD48F_TableLoads();
  {
    // Room for the index once A has gone, not beside it.
    LiveBytesLimit limit(LiveBytes() + peak / 2);
    const Answer b = Query(db.path(), "SELECT K FROM B WHERE K = 'k1'");
    EXPECT_EQ(b.ran, 1) << b.error;
    EXPECT_EQ(b.count, 1);
  }
  // B stayed; A went to make room, and is read again.
  EXPECT_EQ(KelBD48F_TableLoads(), loads);
  EXPECT_EQ(Query(db.path(), "SELECT V FROM A WHERE K = 'k1'").count, 1);
  EXPECT_EQ(KelBD48F_TableLoads(), loads + 1);
}

TEST_F(TableMemoryTest, AnIndexThatCannotBeBuiltNamesItselfAndIsBuiltByALaterQuery) {
  TestDatabase db({{"B", KeysOf(15000)}});
  const long long peak = IndexPeak(db.path());
  ASSERT_EQ(Query(db.path(), "SELECT COUNT(*) FROM B").ran, 1);
  const long long loads = KelBD48F_TableLoads();
  const std::string file = (std::filesystem::canonical(db.path()) / "B.csv").string();
  {
    LiveBytesLimit limit(LiveBytes() + peak / 2);
    const Answer b = Query(db.path(), "SELECT K FROM B WHERE K = 'k1'");
    EXPECT_EQ(b.ran, 0);
    EXPECT_EQ(b.error, file + ": out of memory building the index of column K (15000 rows)");
  }
  EXPECT_EQ(Query(db.path(), "SELECT K FROM B WHERE K = 'k1'").count, 1);
  EXPECT_EQ(KelBD48F_TableLoads(), loads);
}

// An SQL text is tokenized whole before the parser refuses what it says:
// its tokens take a few bytes for each byte of the text, and a handle lets
// their room go once the text is refused or run.
TEST_F(TableMemoryTest, ALongSqlTextTakesAFewBytesPerByteAndTheHandleKeepsNone) {
  TestDatabase db({{"A", TableOf(10)}});
  const std::string head = "SELECT V FROM A WHERE ";
  std::string in_list = head + "K IN ('k1'";
  while (in_list.size() < 999990) in_list += ",1";
  const std::string cases[][2] = {
      {std::string(head) + std::string(1000000 - head.size(), '('),
       "condition nested too deeply at line 1, column 224: the limit is 200"},
      {in_list + ")", "too many values in IN lists at line 1, column 20032: the limit is 10000"}};
  std::unique_ptr<CDatabase_48F> base(new CDatabase_48F("", "", nullptr));
  base->SetChemin(db.path().c_str());
  for (const auto& [sql, error] : cases) {
    std::unique_ptr<CTable_48F> table(new CTable_48F(*base, ""));
    const long long before = LiveBytes();
    ResetPeakBytes();
    EXPECT_EQ(table->ExecQuery(sql.c_str()), 0);
    EXPECT_EQ(table->GetErrorText(), error);
    EXPECT_LT(PeakBytes() - before, 32 * static_cast<long long>(sql.size()));
    EXPECT_LT(LiveBytes() - before, 100000);
  }
}

}  // namespace
