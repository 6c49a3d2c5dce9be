// The table store from inside: how often it lists a directory, and that
// what it remembers stays bounded whatever is asked of it.
#include "TableStore.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "EngineHarness.h"
#include "Limits.h"
#include "ProcessMemory.h"

namespace {

using kelbd48f::TableStore;

TEST(TableStore, AMissingTableIsRememberedUntilTheDirectoryChanges) {
  TestDatabase db({{"T", "K\nt\n"}});
  // Past the tick of the directory's last change, whose listing is sure.
  std::this_thread::sleep_for(std::chrono::milliseconds(60));
  TableStore& store = TableStore::Instance();
  const auto directory = store.Directory(db.path());
  std::string error;
  EXPECT_EQ(directory->Open("U", false, error), nullptr);
  EXPECT_EQ(error, "no table U in " + db.path());
  const long long scans = store.scans();
  for (int query = 0; query < 3; ++query) {
    EXPECT_EQ(directory->Open("U", false, error), nullptr);
    EXPECT_NE(directory->Open("T", false, error), nullptr);
  }
  EXPECT_EQ(store.scans(), scans);
  db.writeTable("U", "K\nu\n");
  EXPECT_NE(directory->Open("U", false, error), nullptr) << error;
  EXPECT_EQ(store.scans(), scans + 1);
}

TEST(TableStore, MissingNamesAreForgottenLeastRecentlyUsedFirst) {
  TestDatabase db({{"T", "K\nt\n"}});
  std::this_thread::sleep_for(std::chrono::milliseconds(60));
  TableStore& store = TableStore::Instance();
  const auto directory = store.Directory(db.path());
  std::string error;
  ASSERT_NE(directory->Open("T", false, error), nullptr) << error;
  const long long scans = store.scans();
  for (int name = 0; name < 5000; ++name) {
    const std::string missing = "MISSING" + std::to_string(name);
    EXPECT_EQ(directory->Open(missing, false, error), nullptr);
    EXPECT_EQ(error, "no table " + missing + " in " + db.path());
    // The table asked for all along stays among the names remembered.
    if (name % 100 == 0) {
      EXPECT_NE(directory->Open("T", false, error), nullptr) << error;
    }
  }
  EXPECT_LE(directory->remembered_names(), kelbd48f::kMaxRememberedNames);
  // Forgotten names are looked up in the listing again, not listed again.
  EXPECT_EQ(directory->Open("MISSING0", false, error), nullptr);
  EXPECT_EQ(store.scans(), scans);
}

TEST(TableStore, DirectoriesAndTheirSpellingsAreForgottenLeastRecentlyUsedFirst) {
  TestDatabase db({{"T", "K\nt\n"}});
  TableStore& store = TableStore::Instance();
  const long long loads = store.loads();
  std::string error;
  // Spellings of one directory, and directories that do not exist.
  for (int spelling = 0; spelling < 1000; ++spelling) {
    std::string path = db.path();
    for (int dot = 0; dot < spelling % 50; ++dot) path += "/.";
    path += std::string(static_cast<std::size_t>(spelling / 50 + 1), '/');
    EXPECT_NE(store.Directory(path)->Open("T", false, error), nullptr) << path << ": " << error;
    const std::string missing = db.path() + "/missing" + std::to_string(spelling);
    EXPECT_EQ(store.Directory(missing)->Open("T", false, error), nullptr);
    EXPECT_EQ(error, "database directory " + missing + " does not exist");
  }
  const TableStore::Remembered remembered = store.remembered();
  EXPECT_LE(remembered.directories, kelbd48f::kMaxRememberedDirectories);
  EXPECT_LE(remembered.names, kelbd48f::kMaxRememberedDirectories * kelbd48f::kMaxRememberedNames);
  // One file, read once, whatever the spelling of its directory.
  EXPECT_EQ(store.loads(), loads + 1);
}

TEST(TableStore, AFileEntryGoesWithItsTableAndItsNames) {
  // Tables of many databases under a budget of one table: the store keeps
  // the files of the directories it remembers, and evicting costs the
  // tables cached, not the tables ever read.
  const std::size_t budget = KelBD48F_TableCacheBudget();
  TableStore& store = TableStore::Instance();
  store.SetBudget(1);
  std::string error;
  for (int database = 0; database < 300; ++database) {
    TestDatabase db({{"T", "K\n" + std::to_string(database) + "\n"}});
    ASSERT_NE(store.Directory(db.path())->Open("T", false, error), nullptr) << error;
    const TableStore::Remembered remembered = store.remembered();
    EXPECT_LE(remembered.cached, 1u);
    EXPECT_LE(remembered.files, kelbd48f::kMaxRememberedDirectories + 1);
  }
  store.SetBudget(budget);
}

TEST(TableStore, ADirectoryKnowsWhetherTheStoreStillHasIt) {
  // What a handle keeps of a destroyed one's directory is used only while
  // the store would give the same entry for the path.
  TestDatabase db({{"T", "K\nt\n"}});
  TableStore& store = TableStore::Instance();
  const std::shared_ptr<kelbd48f::DatabaseDirectory> kept = store.Directory(db.path());
  EXPECT_TRUE(kept->remembered());
  EXPECT_EQ(store.Directory(db.path()), kept);
  // More directories than are remembered, all held and used later, so
  // that this one, the oldest, goes.
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  std::vector<std::shared_ptr<kelbd48f::DatabaseDirectory>> others;
  for (std::size_t i = 0; i <= kelbd48f::kMaxRememberedDirectories; ++i) {
    others.push_back(store.Directory(db.path() + "/missing" + std::to_string(i)));
  }
  EXPECT_FALSE(kept->remembered());
  const std::shared_ptr<kelbd48f::DatabaseDirectory> again = store.Directory(db.path());
  EXPECT_NE(again, kept);
  EXPECT_TRUE(again->remembered());
}

TEST(TableStore, ForgottenDirectoriesAndFilesKeepNoMemory) {
  // The entry of a directory and that of a table file each have their own
  // lock, whose state the thread library may allocate on first use: once
  // forgotten, an entry must give back all it held, or a process that goes
  // through directories grows for as long as it runs.
  if (!AllocationsCounted()) GTEST_SKIP() << "the sanitizer's allocator keeps the counts";
  const std::size_t budget = KelBD48F_TableCacheBudget();
  TableStore& store = TableStore::Instance();
  store.SetBudget(1);
  // Each database comes back after more directories than are remembered,
  // so that its entry and its file's entry are made again, and the file
  // read again, every time.
  constexpr int kDatabases = 4;
  constexpr int kDatabaseEvery = 60;
  std::vector<std::unique_ptr<TestDatabase>> databases;
  for (int database = 0; database < kDatabases; ++database) {
    databases.push_back(std::make_unique<TestDatabase>(
        std::initializer_list<std::pair<std::string, std::string>>{{"T", "K\nt\n"}}));
  }
  std::string error;
  long long reads = 0;
  const auto churn = [&](int from, int to) {
    for (int step = from; step < to; ++step) {
      // Of one length, so that the directories' texts take the same room.
      char missing[16];
      std::snprintf(missing, sizeof missing, "/missing%06d", step);
      const std::string path = databases[0]->path() + missing;
      EXPECT_EQ(store.Directory(path)->Open("T", false, error), nullptr);
      if (step % kDatabaseEvery == 0) {
        const TestDatabase& db = *databases[step / kDatabaseEvery % kDatabases];
        EXPECT_NE(store.Directory(db.path())->Open("T", false, error), nullptr) << error;
        ++reads;
      }
    }
  };
  const long long loads = store.loads();
  churn(0, 500);
  const HeldMemory before = MemoryHeld();
  constexpr int kSteps = 2000;
  churn(500, 500 + kSteps);
  const HeldMemory after = MemoryHeld();
  EXPECT_EQ(store.loads(), loads + reads);
  // The room of the store's maps comes and goes by some KiB, as entries
  // wait for the sweep and the maps grow their buckets; a leak of 32 bytes
  // a directory exceeds it (the lock of each kept 276 bytes under Wine).
  EXPECT_LE(after.allocated, before.allocated + 64 * 1024)
      << kSteps << " directories and " << kSteps / kDatabaseEvery << " files forgotten kept "
      << static_cast<long long>(after.allocated - before.allocated) << " bytes";
  store.SetBudget(budget);
}

}  // namespace
