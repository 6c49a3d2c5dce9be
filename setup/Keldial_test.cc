#include "Keldial.h"

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <thread>
#include <vector>

#if !defined(_WIN32)
#include <sys/stat.h>
#endif

#include "EngineHarness.h"

namespace {

using namespace std::string_literals;

const char kKey[] = "PathBdDMoteur=";
const char kDefault[] = "C:\\PELKARO";

struct Read {
  int result;
  std::string value;
};

Read ReadKey(const char* key = kKey) {
  Read read{-1, "previous"};
  read.result = LoadSetupPath(key, kDefault, read.value);
  return read;
}

void ExpectRead(const Read& read, int result, const std::string& value) {
  EXPECT_EQ(read.result, result);
  EXPECT_EQ(read.value, value);
}

TEST(LoadSetupPathTest, FirstLineBeginningWithTheKeyGivesTheRestOfIt) {
  struct Case {
    const char* name;
    std::string content;
    int result;
    std::string value;
  };
  const std::string longLine(3 << 20, 'x');
  const Case cases[] = {
      {"LF", "SCHEMNET=NO\nPathBdDMoteur=D:\\BASES\n", 1, "D:\\BASES"},
      {"CR LF", "SCHEMNET=NO\r\nPathBdDMoteur=D:\\BASES\r\nX=1\r\n", 1, "D:\\BASES"},
      {"last line without line end", "PathBdDMoteur=D:\\BASES", 1, "D:\\BASES"},
      {"first of two", "PathBdDMoteur=first\nPathBdDMoteur=second\n", 1, "first"},
      {"empty value", "PathBdDMoteur=\nPathBdDMoteur=second\n", 1, ""},
      {"blanks kept", "PathBdDMoteur=  D:\\MY BASES \t\n", 1, "  D:\\MY BASES \t"},
      {"equals sign kept", "PathBdDMoteur==x=y\n", 1, "=x=y"},
      // Only a CR right before the LF belongs to the line end.
      {"lone CR kept", "PathBdDMoteur=a\rb\r\r\n", 1, "a\rb\r"},
      {"CR at end of file kept", "PathBdDMoteur=a\r", 1, "a\r"},
      {"longer key is another key", "PathBdDMoteurPrive=no\nPathBdDMoteur=yes\n", 1, "yes"},
      {"key inside a line", "XPathBdDMoteur=no\n PathBdDMoteur=no\n#PathBdDMoteur=no\n", 0,
       kDefault},
      {"key without its equals sign", "PathBdDMoteur\nPathBdDMoteur D:\\BASES\n", 0, kDefault},
      {"case differs", "PATHBDDMOTEUR=D:\\BASES\n", 0, kDefault},
      {"no such key", "SCHEMNET=NO\n", 0, kDefault},
      {"empty file", "", 0, kDefault},
      // Editors put a byte order mark before the first line of UTF-8 files.
      {"byte order mark", "\xEF\xBB\xBFPathBdDMoteur=D:\\BASES\n", 1, "D:\\BASES"},
      {"byte order mark alone", "\xEF\xBB\xBF", 0, kDefault},
      {"byte order mark not at the top", "X=1\n\xEF\xBB\xBFPathBdDMoteur=no\n", 0, kDefault},
      {"binary bytes", "\0\xff\x01\x80\r\r\n\0PathBdDMoteur=no\nPathBdDMoteur=D:\\\xe9\0B\n"s, 1,
       "D:\\\xe9\0B"s},
      {"binary file without the key",
       "\x7f"
       "ELF\0\0\0\x02\xfe\xff\n\n\0"s,
       0, kDefault},
      {"very long line before", longLine + "PathBdDMoteur=no\nPathBdDMoteur=yes\n", 1, "yes"},
      {"long value", "PathBdDMoteur=" + std::string(100000, 'v') + "\n", 1,
       std::string(100000, 'v')},
      // A value past 1 MiB is no path; the set-up counts as unreadable.
      {"value over the bound", "PathBdDMoteur=" + longLine + "\n", 0, kDefault},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetupFile setup(c.content);
    ExpectRead(ReadKey(), c.result, c.value);
  }
}

TEST(LoadSetupPathTest, MissingOrUnreadableFileGivesTheDefault) {
  {
    ScopedEnvironmentVariable missing("VANTOREL_SETUP", TemporaryPath("vantorel-missing"));
    ExpectRead(ReadKey(), 0, kDefault);
  }
  {
    TestDatabase directory;  // a directory, not a file
    ScopedEnvironmentVariable named("VANTOREL_SETUP", directory.path());
    ExpectRead(ReadKey(), 0, kDefault);
  }
  {
    SetupFile setup("PathBdDMoteur=D:\\BASES\n");
    ExpectRead(ReadKey(nullptr), 0, kDefault);
  }
}

// Every line begins with the empty key: the first line gives its value, and
// an empty file, which has no line, the default.
TEST(LoadSetupPathTest, EmptyKeyGivesTheFirstLine) {
  struct Case {
    std::string content;
    int result;
    std::string value;
  };
  const Case cases[] = {
      {"SCHEMNET=NO\r\nX=1\n", 1, "SCHEMNET=NO"},
      {"\nX=1\n", 1, ""},
      {"", 0, kDefault},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.content);
    SetupFile setup(c.content);
    ExpectRead(ReadKey(""), c.result, c.value);
  }
}

TEST(LoadSetupPathTest, ReadsTheFileAfreshAtEveryCall) {
  SetupFile setup("PathBdDMoteur=one\n");
  ExpectRead(ReadKey(), 1, "one");
  setup.write("PathBdDMoteur=two\n");
  ExpectRead(ReadKey(), 1, "two");
  setup.write("SCHEMNET=NO\n");
  ExpectRead(ReadKey(), 0, kDefault);
}

// A file at rest (unchanged for two seconds) is kept between reads and
// checked again at most every 50 ms: a change shows within 50 ms, another
// file named by the variable at once.
TEST(LoadSetupPathTest, AFileAtRestIsKeptAndAChangeShowsWithinFiftyMilliseconds) {
  using namespace std::chrono_literals;
  SetupFile other("PathBdDMoteur=other\n");
  SetupFile setup("PathBdDMoteur=one\n");
  std::this_thread::sleep_for(2100ms);
  ExpectRead(ReadKey(), 1, "one");
  {
    ScopedEnvironmentVariable named("VANTOREL_SETUP", other.path());
    ExpectRead(ReadKey(), 1, "other");
  }
  ExpectRead(ReadKey(), 1, "one");
  setup.write("PathBdDMoteur=two\n");
  std::this_thread::sleep_for(60ms);
  ExpectRead(ReadKey(), 1, "two");
  setup.write("SCHEMNET=NO\n");
  ExpectRead(ReadKey(), 0, kDefault);  // changed within two seconds: checked at every read
  std::filesystem::remove(setup.path());
  ExpectRead(ReadKey(), 0, kDefault);
}

// Reads from several threads while the file is renamed over: each gives one
// of the versions, whole. (Not on Windows, where a rename over a file that a
// reader holds open may be refused.)
#if !defined(_WIN32)
TEST(LoadSetupPathTest, ThreadsReadingWhileTheFileChangesGetWholeVersions) {
  const std::string one = "PathBdDMoteur=" + std::string(200, 'a') + "\n";
  const std::string two = "PathBdDMoteur=" + std::string(300, 'b') + "\n";
  SetupFile setup(one);
  std::atomic<bool> torn{false};
  std::vector<std::thread> readers;
  for (int t = 0; t < 4; ++t) {
    readers.emplace_back([&] {
      for (int read = 0; read < 300; ++read) {
        std::string value;
        if (LoadSetupPath(kKey, kDefault, value) != 1 ||
            (value != std::string(200, 'a') && value != std::string(300, 'b'))) {
          torn = true;
        }
      }
    });
  }
  for (int write = 0; write < 20; ++write) {
    const std::string& next = write % 2 == 0 ? two : one;
    // Put in place by rename, as a writer that never shows half a file does.
    const std::string staged = setup.path() + ".new";
    std::ofstream(staged, std::ios::binary) << next;
    std::filesystem::rename(staged, setup.path());
  }
  for (std::thread& reader : readers) reader.join();
  EXPECT_FALSE(torn);
}
#endif

TEST(LoadSetupPathTest, OutputMayBeTheDefaultItself) {
  SetupFile setup("SCHEMNET=NO\n");
  std::string value = "same";
  EXPECT_EQ(LoadSetupPath(kKey, value, value), 0);
  EXPECT_EQ(value, "same");
}

#if !defined(_WIN32)
TEST(LoadSetupPathTest, WhatIsNoRegularFileGivesTheDefaultWithoutBlocking) {
  namespace fs = std::filesystem;
  TestDatabase scratch;
  const fs::path fifo = fs::path(scratch.path()) / "setup.fifo";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const fs::path link = fs::path(scratch.path()) / "setup.ini";
  fs::create_symlink("/dev/zero", link);
  for (const std::string& name : {fifo.string(), link.string(), std::string("/dev/zero"),
                                  std::string("/dev/urandom"), std::string("/dev/null")}) {
    SCOPED_TRACE(name);
    ScopedEnvironmentVariable named("VANTOREL_SETUP", name);
    ExpectRead(ReadKey(), 0, kDefault);
  }
}

TEST(LoadSetupPathTest, DefaultLocationIsUnderTheConfigurationDirectory) {
  namespace fs = std::filesystem;
  TestDatabase home;  // used as a scratch directory
  fs::create_directories(fs::path(home.path()) / "xdg" / "vantorel");
  fs::create_directories(fs::path(home.path()) / ".config" / "vantorel");
  {
    std::ofstream(fs::path(home.path()) / "xdg" / "vantorel" / "setup.ini")
        << "PathBdDMoteur=from xdg\n";
    std::ofstream(fs::path(home.path()) / ".config" / "vantorel" / "setup.ini")
        << "PathBdDMoteur=from home\n";
  }
  struct Case {
    const char* name;
    std::optional<std::string> setup;
    std::optional<std::string> xdg;
    std::string value;
  };
  const Case cases[] = {
      {"XDG_CONFIG_HOME", std::nullopt, home.path() + "/xdg", "from xdg"},
      {"HOME", std::nullopt, std::nullopt, "from home"},
      {"empty XDG_CONFIG_HOME", std::nullopt, "", "from home"},
      {"empty VANTOREL_SETUP", "", home.path() + "/xdg", "from xdg"},
  };
  ScopedEnvironmentVariable homeVariable("HOME", home.path());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScopedEnvironmentVariable setup("VANTOREL_SETUP", c.setup);
    ScopedEnvironmentVariable xdg("XDG_CONFIG_HOME", c.xdg);
    ExpectRead(ReadKey(), 1, c.value);
  }
}
#endif

}  // namespace
