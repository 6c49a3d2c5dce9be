#include "Console.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "TestHarness.h"

#if !defined(_WIN32)
#include <sys/stat.h>
#endif

namespace {

// The tool's private set-up folder: made afresh, for its user only,
// whatever the umask; a name that exists already is refused.
TEST(ConsoleTest, PrivateDirectoryIsForItsUserOnly) {
  const std::string path = TemporaryPath("vantorel-private");
#if !defined(_WIN32)
  const mode_t previous = umask(0);
#endif
  const bool made = MakePrivateDirectory(path);
#if !defined(_WIN32)
  umask(previous);
#endif
  ASSERT_TRUE(made);
#if !defined(_WIN32)
  struct stat status;
  ASSERT_EQ(stat(path.c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 0777, 0700u);
#endif
  EXPECT_FALSE(MakePrivateDirectory(path));
  std::filesystem::remove(path);
}

}  // namespace
