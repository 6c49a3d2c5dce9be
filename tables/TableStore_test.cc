// The table store from inside: how often it lists a directory.
#include "TableStore.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "EngineHarness.h"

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

}  // namespace
