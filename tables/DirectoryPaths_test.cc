// How a database directory may be spelt: every spelling that the system
// takes for the directory finds its tables (on Windows letter case, a
// trailing dot or blank, forward slashes, the \\?\ and \\.\ prefixes, and
// paths longer than MAX_PATH), and each table is loaded once whatever the
// spelling; a path that the system cannot use says what failed.
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "EngineHarness.h"
#include "EngineRows.h"

#if defined(_WIN32)
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

namespace fs = std::filesystem;
using Rows = std::vector<std::string>;

#if defined(_WIN32)
const char kSeparator = '\\';
#else
const char kSeparator = '/';
#endif

#if defined(_WIN32)
std::string Cased(std::string text, int (*change)(int)) {
  for (char& c : text) c = static_cast<char>(change(static_cast<unsigned char>(c)));
  return text;
}
#endif

// A directory inside `root` whose path is longer than MAX_PATH (260).
std::string LongDirectory(const std::string& root) {
  std::string path = root;
  while (path.size() <= 300) path += kSeparator + std::string(60, 'd');
  fs::create_directories(path);
  return path;
}

struct Spelling {
  const char* name;
  std::string path;
  bool finds;  // else: "does not exist"
};

std::vector<Spelling> SpellingsOf(const std::string& dir) {
  const std::string sep(1, kSeparator);
  std::vector<Spelling> spellings = {
    {"as made", dir, true},
    {"a trailing separator", dir + sep, true},
    {"dot segments", dir + sep + "." + sep + ".", true},
#if defined(_WIN32)
    // Windows drops blanks and dots at the end of a path, as an untrimmed
    // line of a set-up file may leave them.
    {"a trailing blank", dir + " ", true},
    {"a trailing dot", dir + ".", true},
    {"upper case", Cased(dir, std::toupper), true},
    {"lower case", Cased(dir, std::tolower), true},
    {"forward slashes",
     [&] {
       std::string slashed = dir;
       for (char& c : slashed) c = c == '\\' ? '/' : c;
       return slashed;
     }(),
     true},
    {"\\\\?\\", "\\\\?\\" + dir, true},
    {"\\\\.\\", "\\\\.\\" + dir, true},
#else
    // Elsewhere a blank is part of a name.
    {"a trailing blank", dir + " ", false},
#endif
  };
  return spellings;
}

TEST(DirectoryPaths, EverySpellingFindsTheTablesAndLoadsEachOnce) {
  TestDatabase root;
  const std::string short_dir = root.path() + kSeparator + "db";
  fs::create_directories(short_dir);
  for (const std::string& dir : {short_dir, LongDirectory(root.path())}) {
    SCOPED_TRACE(std::to_string(dir.size()) + " characters");
    std::ofstream(fs::path(dir) / "T.csv", std::ios::binary) << "K\nv\n";
    const long long loads = KelBD48F_TableLoads();
    for (const Spelling& spelling : SpellingsOf(dir)) {
      SCOPED_TRACE(spelling.name);
      const QueryOutcome outcome = RunQueryAt(spelling.path, "SELECT K FROM T");
      if (spelling.finds) {
        EXPECT_EQ(outcome.ran, 1) << outcome.error;
        EXPECT_EQ(outcome.rows, Rows{"v"});
      } else {
        EXPECT_EQ(outcome.error, "database directory " + spelling.path + " does not exist");
      }
    }
    EXPECT_EQ(KelBD48F_TableLoads(), loads + 1);
  }
}

// A handle takes over what a destroyed handle found for the same fully
// qualified path; a relative one is found again from the current directory,
// whichever the earlier handle read.
TEST(DirectoryPaths, ARelativePathFollowsTheCurrentDirectory) {
  TestDatabase first({{"T", "K\nfirst\n"}});
  TestDatabase second({{"T", "K\nsecond\n"}});
  const fs::path previous = fs::current_path();
  for (const std::string& relative : {std::string("."), std::string(".") + kSeparator}) {
    SCOPED_TRACE(relative);
    for (const auto& [db, rows] :
         {std::pair(&first, Rows{"first"}), std::pair(&second, Rows{"second"}),
          std::pair(&first, Rows{"first"})}) {
      fs::current_path(db->path());
      const QueryOutcome outcome = RunQueryAt(relative, "SELECT K FROM T");
      EXPECT_EQ(outcome.rows, rows) << outcome.error;
    }
  }
  fs::current_path(previous);
}

// The current directory's path past every limit: "." still names it.
class LongCurrentDirectory {
 public:
  // Goes `levels` directories of 200-character names down from `root`,
  // each made on the way, and writes `table` into the last one.
  LongCurrentDirectory(const std::string& root, int levels, const std::string& table)
      : levels_(levels) {
#if defined(_WIN32)
    wchar_t previous[32768];
    previous_.assign(previous, GetCurrentDirectoryW(32768, previous));
    std::wstring path = L"\\\\?\\" + fs::path(root).wstring();
    for (int level = 0; level < levels; ++level) path += L"\\" + std::wstring(200, L'd');
    fs::create_directories(path);
    made_ = SetCurrentDirectoryW(path.c_str()) != 0;
#else
    previous_ = ::open(".", O_RDONLY | O_DIRECTORY);
    made_ = ::chdir(root.c_str()) == 0;
    for (int level = 0; made_ && level < levels; ++level) {
      made_ = ::mkdir(kName.c_str(), 0700) == 0 && ::chdir(kName.c_str()) == 0;
    }
#endif
    if (made_) std::ofstream("T.csv", std::ios::binary) << table;
  }
  ~LongCurrentDirectory() {
#if defined(_WIN32)
    SetCurrentDirectoryW(previous_.c_str());
#else
    ::unlink("T.csv");
    for (int level = 0; level < levels_; ++level) {
      if (::chdir("..") != 0) break;
      ::rmdir(kName.c_str());
    }
    if (::fchdir(previous_) == 0) ::close(previous_);
#endif
  }
  LongCurrentDirectory(const LongCurrentDirectory&) = delete;
  LongCurrentDirectory& operator=(const LongCurrentDirectory&) = delete;
  bool made() const {
    return made_;
  }

 private:
  const std::string kName = std::string(200, 'd');
  int levels_;
  bool made_ = false;
#if defined(_WIN32)
  std::wstring previous_;
#else
  int previous_;
#endif
};

TEST(DirectoryPaths, TheCurrentDirectoryPastEveryLimit) {
  TestDatabase root;
#if defined(_WIN32)
  const int levels = 2;  // past MAX_PATH (260)
#else
  const int levels = 25;  // past PATH_MAX (4096)
#endif
  LongCurrentDirectory current(root.path(), levels, "K\nv\n");
  ASSERT_TRUE(current.made());
  const QueryOutcome outcome = RunQueryAt(".", "SELECT K FROM T");
#if defined(_WIN32)
  // Windows makes and uses paths of any length.
  EXPECT_EQ(outcome.ran, 1) << outcome.error;
  EXPECT_EQ(outcome.rows, Rows{"v"});
#else
  // Linux gives no path past PATH_MAX: the query says so, not that the
  // directory does not exist.
  EXPECT_EQ(outcome.ran, 0);
  EXPECT_EQ(outcome.error.rfind("database directory .: ", 0), 0u) << outcome.error;
  EXPECT_NE(outcome.error.find("File name too long"), std::string::npos) << outcome.error;
#endif
}

// A path call that fails for another reason than a missing name says what
// the system said.
TEST(DirectoryPaths, APathTheSystemCannotUseSaysWhy) {
  TestDatabase db({{"T", "K\nv\n"}});
  const std::string sep(1, kSeparator);
  const std::string missing = db.path() + sep + "none";
  EXPECT_EQ(RunQueryAt(missing, "SELECT K FROM T").error,
            "database directory " + missing + " does not exist");
  struct Case {
    const char* name;
    std::string path;
    std::string sql;
    std::string error;  // the start of the error text, the system's words following
  };
  std::vector<Case> cases;
#if defined(_WIN32)
  cases.push_back({"a name Windows refuses", db.path() + sep + "a<b", "SELECT K FROM T",
                   "database directory " + db.path() + sep + "a<b: cannot be examined: "});
#else
  const std::string loop = db.path() + sep + "loop";
  fs::create_directory_symlink(loop, loop);
  fs::create_symlink(db.path() + sep + "L.csv", db.path() + sep + "L.csv");
  cases.push_back({"a loop of links", loop, "SELECT K FROM T",
                   "database directory " + loop + ": cannot be examined: "});
  cases.push_back({"a table that is a loop of links", db.path(), "SELECT K FROM L",
                   fs::canonical(db.path()).string() + sep + "L.csv: cannot be examined: "});
#endif
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const QueryOutcome outcome = RunQueryAt(c.path, c.sql);
    EXPECT_EQ(outcome.ran, 0);
    EXPECT_EQ(outcome.error.rfind(c.error, 0), 0u) << outcome.error;
    EXPECT_GT(outcome.error.size(), c.error.size()) << "no words of the system";
  }
}

}  // namespace
