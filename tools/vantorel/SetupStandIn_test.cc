// The tool's own set-up: what LoadSetupPath reads while stand-ins exist.
#include "SetupStandIn.h"

#include "Keldial.h"
#include "TestHarness.h"

namespace {

std::string ConfiguredPath() {
  std::string path;
  LoadSetupPath("PathBdDMoteur=", "none", path);
  return path;
}

// Two stand-ins at once, as `diff` keeps one per version: each names its
// directory when used, and the set-up in force before comes back after.
TEST(SetupStandInTest, EachNamesItsDirectoryWhenUsedAndTheFormerSetUpComesBack) {
  const SetupFile original("PathBdDMoteur=/original\nSCHEMNET=YES\n");
  {
    SetupStandIn before, after;
    std::string error;
    ASSERT_TRUE(before.Install("/old", error)) << error;
    EXPECT_EQ(ConfiguredPath(), "/old");
    ASSERT_TRUE(after.Install("/new", error)) << error;
    EXPECT_EQ(ConfiguredPath(), "/new");
    before.Use();
    EXPECT_EQ(ConfiguredPath(), "/old");
    std::string schematics;
    LoadSetupPath("SCHEMNET=", "NO", schematics);
    EXPECT_EQ(schematics, "YES");
    after.Use();
    EXPECT_EQ(ConfiguredPath(), "/new");
  }
  EXPECT_EQ(ConfiguredPath(), "/original");
}

}  // namespace
