// Table files as the store keeps them: the cache that outlives handles and
// its budget, rewrites in every form, files that are no tables, the contents
// of table files (blank lines, numbers too small for a double), and the
// observer's removal.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "EngineHarness.h"
#include "EngineRows.h"

#if !defined(_WIN32)
#include <sys/stat.h>
#endif

namespace {

namespace fs = std::filesystem;
using Rows = std::vector<std::string>;

// Only the directory is made canonical. For a link such as OUT.csv the result still names the
// link, as the error messages do, and not its target.
std::string FileOf(const TestDatabase& db, const std::string& name) {
  return (fs::canonical(db.path()) / (name + ".csv")).string();
}

// The stream is a temporary, closed at the end of the statement, so the bytes are in the file when
// this returns.
void WriteFile(const fs::path& file, const std::string& bytes) {
  std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
}

// `rows` rows "kN,VALUE", every version of one size.
std::string Rows1(int rows, char value) {
  std::string csv = "K,V\n";
  // Rows1(2, 'x') gives "K,V\nk0,x\nk1,x\n". Another value changes a byte in every row but never
  // the length.
  for (int row = 0; row < rows; ++row) csv += "k" + std::to_string(row) + "," + value + "\n";
  return csv;
}

// Sets the budget for one scope. Nested scopes undo themselves in reverse order, so the outermost
// restores the budget the test began with.
class ScopedBudget {
 public:
  explicit ScopedBudget(std::size_t bytes) : previous_(KelBD48F_TableCacheBudget()) {
    KelBD48F_SetTableCacheBudget(bytes);
  }
  ~ScopedBudget() { KelBD48F_SetTableCacheBudget(previous_); }
  // A copy would put the old budget back a second time, when it goes out of scope.
  ScopedBudget(const ScopedBudget&) = delete;
  ScopedBudget& operator=(const ScopedBudget&) = delete;

 private:
  std::size_t previous_;
};

TEST(TableCache, AnUnchangedTableIsNotLoadedAgainByLaterHandles) {
  TestDatabase db({{"T", "K,V\na,1\n"}});
  EXPECT_EQ(RunQueryAt(db.path(), "SELECT V FROM T WHERE K = 'a'").rows, Rows{"1"});
  // The counter runs on across tests, so only differences from this value mean anything.
  const long long loads = KelBD48F_TableLoads();
  for (int handle = 0; handle < 3; ++handle) {
    EXPECT_EQ(RunQueryAt(db.path(), "SELECT V FROM T WHERE K = 'a'").rows, Rows{"1"});
  }
  EXPECT_EQ(KelBD48F_TableLoads(), loads);
  // The new text has the size of the old one. A file changed less than two seconds ago is not
  // settled, so the next query examines it again without a wait.
  db.writeTable("T", "K,V\na,2\n");
  EXPECT_EQ(RunQueryAt(db.path(), "SELECT V FROM T WHERE K = 'a'").rows, Rows{"2"});
  EXPECT_EQ(KelBD48F_TableLoads(), loads + 1);
}

TEST(TableCache, TheBudgetMakesTheLeastRecentlyUsedTablesGo) {
  const std::string csv = Rows1(2000, 'x');
  TestDatabase db({{"A", csv}, {"B", csv}, {"C", csv}});
  // With a budget of 0 the table just loaded still stays, because eviction after a load spares it.
  // The bytes cached after the first query are therefore those of A alone.
  const ScopedBudget nothing_kept(0);
  ASSERT_EQ(RunQueryAt(db.path(), "SELECT K FROM A").ran, 1);
  const std::size_t one = KelBD48F_CachedTableBytes();
  ASSERT_GT(one, csv.size() / 2);
  // If one table takes 1000 bytes, the budget is 2500: two tables fit (2000), three do not (3000),
  // so loading C must push one out.
  const ScopedBudget two_and_a_half(one * 5 / 2);
  const std::size_t budget = KelBD48F_TableCacheBudget();
  // The order of the queries is what is tested: A is the oldest when C comes in. Tables last used
  // within the same 10 ms are ordered by their load number.
  ASSERT_EQ(RunQueryAt(db.path(), "SELECT K FROM B").ran, 1);
  ASSERT_EQ(RunQueryAt(db.path(), "SELECT K FROM C").ran, 1);
  EXPECT_LE(KelBD48F_CachedTableBytes(), budget);
  const long long loads = KelBD48F_TableLoads();
  ASSERT_EQ(RunQueryAt(db.path(), "SELECT K FROM C").ran, 1);
  ASSERT_EQ(RunQueryAt(db.path(), "SELECT K FROM B").ran, 1);
  EXPECT_EQ(KelBD48F_TableLoads(), loads);
  ASSERT_EQ(RunQueryAt(db.path(), "SELECT K FROM A").ran, 1);  // A went first
  EXPECT_EQ(KelBD48F_TableLoads(), loads + 1);
  EXPECT_LE(KelBD48F_CachedTableBytes(), budget);
}

// Ways of putting a new version of the same size in place.
struct Rewrite {
  const char* name;
  void (*write)(const fs::path& file, const std::string& bytes);
};
// GoogleTest finds this by argument-dependent lookup; without it a failure would show the struct
// as raw bytes.
void PrintTo(const Rewrite& rewrite, std::ostream* out) {
  *out << rewrite.name;
}

// The path comes to name another file in one step, so a reader gets the old version or the new
// one, never a part. The temporary name ends in ".new" and so is not listed as a table.
void ByRename(const fs::path& file, const std::string& bytes) {
  const fs::path temporary = file.string() + ".new";
  WriteFile(temporary, bytes);
  fs::rename(temporary, file);
}
void TruncateAndWrite(const fs::path& file, const std::string& bytes) {
  WriteFile(file, bytes);
}
void InPlace(const fs::path& file, const std::string& bytes) {
  // Opening with both in and out keeps the old contents. The bytes must be as long as the file, or
  // the end of the old version would remain.
  std::fstream out(file, std::ios::binary | std::ios::in | std::ios::out);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}
void InPlaceKeepingTheTime(const fs::path& file, const std::string& bytes) {
  const auto time = fs::last_write_time(file);
  InPlace(file, bytes);
  // The time is put back after InPlace has closed its stream, so no later write can move it. Size
  // and write time are then both those of the old version.
  fs::last_write_time(file, time);
}

class RewriteTest : public ::testing::TestWithParam<Rewrite> {};

TEST_P(RewriteTest, EveryVersionIsSeenWhole) {
  // Over 1 MB, versions of one size: only the content tells them apart.
  const int rows = 120000;
  TestDatabase db({{"T", Rows1(rows, '0')}});
  const fs::path file = fs::path(db.path()) / "T.csv";
  // The last row is asked for here and the first row below: a read that mixed two versions would
  // show different values at the two ends.
  const std::string last = "SELECT V FROM T WHERE K = 'k" + std::to_string(rows - 1) + "'";
  EXPECT_EQ(RunQueryAt(db.path(), last).rows, Rows{"0"});
  for (const char version : {'1', '2', '3'}) {
    GetParam().write(file, Rows1(rows, version));
    EXPECT_EQ(RunQueryAt(db.path(), last).rows, Rows{std::string(1, version)});
    EXPECT_EQ(RunQueryAt(db.path(), "SELECT V FROM T WHERE K = 'k0'").rows,
              Rows{std::string(1, version)});
  }
}

INSTANTIATE_TEST_SUITE_P(Forms, RewriteTest,
                         ::testing::Values(Rewrite{"rename", ByRename},
                                           Rewrite{"truncate_and_write", TruncateAndWrite},
                                           Rewrite{"in_place", InPlace},
                                           Rewrite{"in_place_time_kept", InPlaceKeepingTheTime}),
                         [](const ::testing::TestParamInfo<Rewrite>& info) {
                           // The name becomes part of the test's name, where GoogleTest takes only
                           // letters, digits and underscores.
                           return std::string(info.param.name);
                         });

TEST(TableCache, ChangesToASettledDatabaseShowWithinFiftyMilliseconds) {
  // Files and directories unchanged for 2 seconds are checked every 50 ms.
  TestDatabase db({{"T", "K\nold\n"}});
  const fs::path file = fs::path(db.path()) / "T.csv";
#if !defined(_WIN32)
  TestDatabase other({{"T", "K\nother\n"}});
  const fs::path link = TemporaryPath("vantorel-current");
  fs::create_directory_symlink(db.path(), link);
#endif
  // Just over the 2 seconds, so that the queries below find everything settled and later lookups
  // may rely on the cache.
  std::this_thread::sleep_for(std::chrono::milliseconds(2100));
  EXPECT_EQ(RunQueryAt(db.path(), "SELECT K FROM T").rows, Rows{"old"});
  // The missing name is remembered as well, so this answer too has to give way once U.csv exists.
  EXPECT_EQ(RunQueryAt(db.path(), "SELECT K FROM U").ran, 0);
#if !defined(_WIN32)
  EXPECT_EQ(RunQueryAt(link.string(), "SELECT K FROM T").rows, Rows{"old"});
#endif

  // Old and new text are both 6 bytes and the write time is put back, so neither size nor time
  // gives the change away.
  InPlaceKeepingTheTime(file, "K\nnew\n");
  db.writeTable("U", "K\nu\n");
#if !defined(_WIN32)
  // "current -> release": a new link renamed over the old one.
  const fs::path next = link.string() + ".next";
  fs::create_directory_symlink(other.path(), next);
  // Renaming acts on the link itself, not on the directory it leads to, so the path changes its
  // target in one step.
  fs::rename(next, link);
#endif
  // Longer than the 50 ms between checks, so the next query has to examine files and directories
  // again.
  std::this_thread::sleep_for(std::chrono::milliseconds(60));
  EXPECT_EQ(RunQueryAt(db.path(), "SELECT K FROM T").rows, Rows{"new"});
  EXPECT_EQ(RunQueryAt(db.path(), "SELECT K FROM U").rows, Rows{"u"});
#if !defined(_WIN32)
  EXPECT_EQ(RunQueryAt(link.string(), "SELECT K FROM T").rows, Rows{"other"});
  fs::remove(link);
#endif
}

#if !defined(_WIN32)
TEST(TableFile, OnlyRegularFilesInsideTheDirectoryAreTables) {
  TestDatabase db({{"T", "K\nt\n"}});
  const fs::path dir(db.path());
  const fs::path outside = TemporaryPath("vantorel-outside");
  WriteFile(outside, "secret first line\n");
  // Opening a FIFO for reading blocks until a writer comes, so the refusal must rest on the kind
  // of file, found before any open.
  ASSERT_EQ(::mkfifo((dir / "FIFO.csv").c_str(), 0600), 0);
  fs::create_symlink("/dev/zero", dir / "ZERO.csv");
  fs::create_symlink(outside, dir / "OUT.csv");
  fs::create_directory(dir / "SUB.csv");
  // A relative target is resolved from the link's own directory, so this one stays inside and is
  // read like T itself.
  fs::create_symlink("T.csv", dir / "INSIDE.csv");

  struct Case {
    const char* table;
    const char* fault;
  };
  for (const Case& refused :
       {Case{"FIFO", ": not a regular file"}, Case{"ZERO", ": not a regular file"},
        Case{"SUB", ": not a regular file"},
        Case{"OUT", ": leads outside the database directory"}}) {
    const QueryOutcome outcome =
        RunQueryAt(db.path(), std::string("SELECT * FROM ") + refused.table);
    EXPECT_EQ(outcome.ran, 0) << refused.table;
    // The whole message is compared, so text from the file outside would be noticed if it got into
    // the error.
    EXPECT_EQ(outcome.error, FileOf(db, refused.table) + refused.fault);
  }
  EXPECT_EQ(RunQueryAt(db.path(), "SELECT K FROM INSIDE").rows, Rows{"t"});

  // The listing for tools judges each file as queries do, in their words,
  // without opening any (the FIFO would block).
  std::map<std::string, std::string> listed;
  ASSERT_EQ(KelBD48F_ListTableFiles(
                db.path().c_str(),
                [](const char* file, const char* fault, void* context) {
                  (*static_cast<std::map<std::string, std::string>*>(context))[file] = fault;
                },
                &listed),
            1);
  const std::map<std::string, std::string> judged = {
      {"FIFO.csv", "not a regular file"},
      {"INSIDE.csv", ""},
      {"OUT.csv", "leads outside the database directory"},
      {"SUB.csv", "not a regular file"},
      {"T.csv", ""},
      {"ZERO.csv", "not a regular file"}};
  EXPECT_EQ(listed, judged);
  // The path leads below an empty directory to a name that does not exist: the listing fails with
  // 0, and the null callback is not needed.
  EXPECT_EQ(KelBD48F_ListTableFiles((dir / "SUB.csv" / "none").c_str(), nullptr, nullptr), 0);

  // A link switched from inside to outside is refused from then on.
  fs::remove(dir / "INSIDE.csv");
  fs::create_symlink(outside, dir / "INSIDE.csv");
  const QueryOutcome switched = RunQueryAt(db.path(), "SELECT K FROM INSIDE");
  EXPECT_EQ(switched.error, FileOf(db, "INSIDE") + ": leads outside the database directory");
  fs::remove(outside);
}
#endif

struct ContentCase {
  const char* csv;
  // One string per row, its columns joined by '|'; left empty and not compared when a fault is
  // expected.
  Rows rows;
  const char* error;  // after "FILE:"; "" when the table loads
};
// Printed as a quoted string, so that line ends show as escapes in a failure message.
void PrintTo(const ContentCase& content, std::ostream* out) {
  *out << ::testing::PrintToString(std::string(content.csv));
}

class ContentTest : public ::testing::TestWithParam<ContentCase> {};

TEST_P(ContentTest, ReadsAsWritten) {
  TestDatabase db({{"T", GetParam().csv}});
  const QueryOutcome outcome = RunQueryAt(db.path(), "SELECT * FROM T");
  if (*GetParam().error == '\0') {
    EXPECT_EQ(outcome.ran, 1) << outcome.error;
    EXPECT_EQ(outcome.rows, GetParam().rows);
  } else {
    EXPECT_EQ(outcome.ran, 0);
    EXPECT_EQ(outcome.error, FileOf(db, "T") + ":" + GetParam().error);
  }
}

INSTANTIATE_TEST_SUITE_P(
    BlankLinesAndNumbers, ContentTest,
    ::testing::Values(
        // Blank lines at the end of a file are no rows ...
        ContentCase{"K,V\na,1\n\n\n", {"a|1"}, ""},
        ContentCase{"K,V\r\na,1\r\n\r\n\n", {"a|1"}, ""}, ContentCase{"K,V\n\n", {}, ""},
        ContentCase{"K\na\n\nb\n\n", {"a", "", "b"}, ""},
        // ... one inside a table of several columns is a fault.
        ContentCase{"K,V\na,1\n\nb,2\n", {}, "3: empty line inside the table"},
        ContentCase{"K,V\r\na,1\r\n\r\nb,2\r\n", {}, "3: empty line inside the table"},
        ContentCase{"K,V\n\"a\nb\",1\n\nc,2\n", {}, "4: empty line inside the table"},
        ContentCase{"K,V\na,1\n\n\r", {}, "3: empty line inside the table"},
        // A number too small for a double reads as the nearest one.
        ContentCase{
            "N:number\n1e-400\n-1e-400\n4.9e-324\n0.0000001e-320\n", {"0", "0", "5e-324", "0"}, ""},
        ContentCase{"N:number\n1e400\n", {}, "2: column 1 'N': value '1e400' is not a number"}));

TEST(Observer, RemovalWaitsForTheCallInProgress) {
  struct Slow {
    std::atomic<bool> inside{false};
    std::atomic<bool> done{false};
  } slow;
  TestDatabase db({{"T", "K\nt\n"}});
  KelBD48F_SetObserver(
      [](KelEvent event, const char*, void* context) {
        Slow& slow = *static_cast<Slow*>(context);
        // The exchange lets only the first ExecQuery event through to the sleep; later ones return
        // at once.
        if (event != KelEvent::ExecQuery || slow.inside.exchange(true)) return;
        // Long enough for the main thread to ask for the removal while this call still runs.
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        slow.done = true;
      },
      &slow);
  std::thread query([&] { RunQueryAt(db.path(), "SELECT K FROM T"); });
  while (!slow.inside) std::this_thread::yield();
  // Called only once the observer is known to be inside its call, so the removal has to wait for
  // it.
  KelBD48F_SetObserver(nullptr, nullptr);
  // A removal that returned early would find done still false, with the callback yet to write to
  // slow.
  EXPECT_TRUE(slow.done);
  // The thread uses db by reference, so it must end before the test's locals go.
  query.join();
}

}  // namespace
