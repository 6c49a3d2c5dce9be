// The table store from inside: how often it lists a directory, and that
// what it remembers stays bounded whatever is asked of it.
#include "TableStore.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "EngineHarness.h"
#include "Limits.h"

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

}  // namespace
