// A query object reads every table at one version for its life: once it
// has read a table, its later queries read that same version, whatever a
// writer does to the file meanwhile and however the later SQL spells the
// table's name; a new query object reads the current version. Writers are
// refused only where the system refuses them: on Linux never; on Windows a
// table is open only while a load reads it, so that a rename over it
// (MoveFileEx with MOVEFILE_REPLACE_EXISTING) meets no handle but a read's.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "EngineHarness.h"

#if defined(_WIN32)
#include <windows.h>
#endif

namespace fs = std::filesystem;

namespace {

// Version `version` (100 to 999) of table T: the group of S1 and S2 is the
// version, the group of S3 and S4 (1000 or more) is no version's. A lookup
// that reads S1's group and then the members of that group finds S1 and S2
// when both queries read one version, and nothing when they read two. Every
// version has the same size, so that it can be written in place.
std::string Version(int version) {
  const int other = 1999 - version;
  return "IEA,G:number\nS1," + std::to_string(version) + "\nS2," + std::to_string(version) +
         "\nS3," + std::to_string(other) + "\nS4," + std::to_string(other) + "\n";
}

// What a rename over the table met.
struct RenameOutcome {
  bool done = false;
  // A file of the engine was open when the rename was tried, or opened while
  // it was (or right after a rename that was done).
  bool met_open_file = false;
};

// Replaces the table with a new file, as an updater does: written beside it,
// then moved over it while readers may have it open.
RenameOutcome RenameOver(const fs::path& table, const std::string& csv) {
  RenameOutcome outcome;
  const fs::path written = table.string() + ".new";
  {
    std::ofstream out(written, std::ios::binary | std::ios::trunc);
    out << csv;
    if (!out) return outcome;
  }
  const KelBD48F_Hooks& engine = KelBD48F_TestHooks();
  const long long opened = engine.filesOpened();
  const bool open = engine.filesOpen() > 0;
#if defined(_WIN32)
  outcome.done = MoveFileExW(written.c_str(), table.c_str(), MOVEFILE_REPLACE_EXISTING) != 0;
#else
  outcome.done = std::rename(written.c_str(), table.c_str()) == 0;
#endif
  outcome.met_open_file = open || engine.filesOpened() != opened;
  return outcome;
}

// Writes the table's bytes over the old ones, in place. False when refused.
bool RewriteInPlace(const fs::path& table, const std::string& csv) {
  std::fstream out(table, std::ios::binary | std::ios::in | std::ios::out);
  out.write(csv.data(), static_cast<std::streamsize>(csv.size()));
  return static_cast<bool>(out.flush());
}

// The group of S1, then its members joined with "|"; "not run" when a query
// did not run. `spelling` names the table in the second query.
std::string GroupOfS1(CTable_48F& query, const char* spelling) {
  std::string group;
  if (query.ExecQuery("SELECT G FROM T WHERE IEA = 'S1'") != 1) return "not run";
  if (query.GetRecordCount() != 1) return "";
  query.GetStringValueAt(group, "G");
  const std::string members =
      std::string("SELECT IEA FROM ") + spelling + " WHERE G = '" + group + "'";
  if (query.ExecQuery(members.c_str()) != 1) return "not run";
  std::string joined;
  for (int row = 0; row < query.GetRecordCount(); ++row) {
    std::string iea;
    query.GetStringValueAt(iea, "IEA");
    joined += iea + "|";
    query.MoveNext();
  }
  return joined;
}

// The file changes between the two queries of one object, in each way a
// writer changes it and under each spelling of the table; the object's
// second query still reads the version its first one read, and a new
// object reads the new version.
TEST(QueryVersionTest, LaterQueriesOfAQueryObjectReadTheVersionItsFirstOneRead) {
  struct Case {
    const char* spelling;
    bool in_place;
  };
  const Case cases[] = {{"T", false}, {"T", true}, {"t", false}, {"'T.csv'", true}};
  int version = 100;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.spelling) + (c.in_place ? " in place" : " renamed over"));
    TestDatabase db({{"T", Version(version)}});
    const fs::path table = fs::path(db.path()) / "T.csv";
    CDatabase_48F base("", "", nullptr);
    base.SetChemin(db.path().c_str());
    CTable_48F query(base, "");
    ASSERT_EQ(query.ExecQuery("SELECT G FROM T WHERE IEA = 'S1'"), 1);
    std::string group;
    query.GetStringValueAt(group, "G");
    EXPECT_EQ(group, std::to_string(version));

    ++version;
    ASSERT_TRUE(c.in_place ? RewriteInPlace(table, Version(version))
                           : RenameOver(table, Version(version)).done);
    const std::string members =
        std::string("SELECT IEA FROM ") + c.spelling + " WHERE G = '" + group + "'";
    ASSERT_EQ(query.ExecQuery(members.c_str()), 1) << query.GetErrorText();
    EXPECT_EQ(query.GetRecordCount(), 2);

    CTable_48F fresh(base, "");
    EXPECT_EQ(GroupOfS1(fresh, c.spelling), "S1|S2|");
    ASSERT_EQ(fresh.ExecQuery("SELECT G FROM T WHERE IEA = 'S1'"), 1);
    fresh.GetStringValueAt(group, "G");
    EXPECT_EQ(group, std::to_string(version));
  }
}

// Readers run two-query lookups, each on a query object of its own, while a
// writer makes new versions by renaming over the table and by rewriting it
// in place: every lookup that runs finds S1 and S2 (one may fail, with the
// file changing faster than it can be read, but never mixes two versions).
// No update is refused on Linux. Wine refuses to move a file over one that
// any handle has open, whatever its sharing (as Windows does on file
// systems without POSIX rename semantics): there a rename is refused when
// it meets a read of the table (a load, or the reading again of a version
// younger than its stamp can vouch for), and only then, since the
// freshness checks take the file's stamp without opening it.
TEST(QueryVersionTest, TwoQueryLookupsNeverMixVersionsWhileTheTableIsUpdated) {
  constexpr int kReaders = 4;
  constexpr int kVersions = 200;
  TestDatabase db({{"T", Version(100)}});
  const fs::path table = fs::path(db.path()) / "T.csv";
  std::atomic<bool> writing{true};
  std::atomic<int> lookups{0};
  std::atomic<int> mixed{0};
  std::atomic<int> not_run{0};
  std::vector<std::thread> readers;
  for (int i = 0; i < kReaders; ++i) {
    readers.emplace_back([&] {
      CDatabase_48F base("", "", nullptr);
      base.SetChemin(db.path().c_str());
      while (writing.load()) {
        CTable_48F query(base, "");
        const std::string found = GroupOfS1(query, "T");
        if (found == "not run") {
          ++not_run;
        } else if (found != "S1|S2|") {
          ++mixed;
        }
        ++lookups;
      }
    });
  }
  int renames = 0;
  int refused = 0;
  int refused_with_no_file_open = 0;
  int after_pause = 0;
  int refused_after_pause = 0;
  for (int version = 101; version < 101 + kVersions; ++version) {
    // Now and then a pause well past the time a new version is read again
    // at every lookup (50 ms, the racy interval of its stamp): the lookups
    // then open nothing, so the rename that follows is never refused.
    const bool paused = version % 40 == 0;
    if (paused) std::this_thread::sleep_for(std::chrono::milliseconds(200));
    if (version % 2 == 0) {
      const RenameOutcome rename = RenameOver(table, Version(version));
      ++renames;
      after_pause += paused ? 1 : 0;
      if (!rename.done) {
        ++refused;
        refused_with_no_file_open += rename.met_open_file ? 0 : 1;
        refused_after_pause += paused ? 1 : 0;
      }
    } else {
      EXPECT_TRUE(RewriteInPlace(table, Version(version)));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  writing = false;
  for (std::thread& reader : readers) reader.join();
  std::printf("%d of %d renames refused (%d of the %d after a pause)\n", refused, renames,
              refused_after_pause, after_pause);
#if defined(_WIN32)
  EXPECT_EQ(refused_with_no_file_open, 0) << "of " << refused << " refused";
  EXPECT_EQ(refused_after_pause, 0) << "of " << after_pause;
#else
  EXPECT_EQ(refused, 0);
#endif
  EXPECT_EQ(mixed.load(), 0) << "of " << lookups.load() << " lookups";
  EXPECT_LT(not_run.load(), lookups.load());
}

}  // namespace
