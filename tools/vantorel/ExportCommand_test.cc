// Runs `vantorel export` (SqliteExport_test.cc reads every table back).
#if defined(VANTOREL_WITH_SQLITE)
#include <sqlite3.h>
#endif

#include <filesystem>

#include "ToolTest.h"

namespace fs = std::filesystem;

namespace {

// A folder for the SQLite file, removed afterwards.
class ExportFolder {
 public:
  ExportFolder() : path_(TemporaryPath("vantorel-export")) { fs::create_directory(path_); }
  ~ExportFolder() {
    std::error_code ignored;
    // The overload with an error_code reports a failure there instead of throwing, which in a
    // destructor would end the test program.
    fs::remove_all(path_, ignored);
  }
  ExportFolder(const ExportFolder&) = delete;
  ExportFolder& operator=(const ExportFolder&) = delete;

  std::string file() const { return (fs::path(path_) / "engine.sqlite").string(); }
  // Sees more than a missing engine.sqlite: a temporary file left beside it also makes this false.
  bool empty() const { return fs::is_empty(path_); }

 private:
  std::string path_;
};

using ExportCommandTest = VantorelToolTest;

#if defined(VANTOREL_WITH_SQLITE)

TEST_F(ExportCommandTest, UsageErrors) {
  const std::pair<std::vector<std::string>, const char*> cases[] = {
      {{"export"}, "export --sqlite FILE"},
      {{"export", "--sqlite", "x.sqlite", "more"}, "takes no argument"},
      {{"--json", "export", "--sqlite", "x.sqlite"}, "--json does nothing for export"},
  };
  for (const auto& [args, message] : cases) {
    const ProcessResult r = OnSample(args);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err.find(message), std::string::npos) << r.err;
  }
}

TEST_F(ExportCommandTest, WritesTheSampleDatabaseWithUtf8Texts) {
  const ExportFolder folder;
  const ProcessResult r = OnSample({"--utf8", "export", "--sqlite", folder.file()});
  EXPECT_EQ(r.status, 0) << r.err;
  // rfind from position 0 finds the text just at the very start, so this tests a prefix and leaves
  // the row count open.
  EXPECT_EQ(r.out.rfind("wrote 25 tables, ", 0), 0u) << r.out;
  EXPECT_EQ(r.err, "");
  sqlite3* db = nullptr;
  // Read-only and without the create flag, so a file that was not written fails here instead of
  // being made anew, empty.
  ASSERT_EQ(sqlite3_open_v2(folder.file().c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
  sqlite3_stmt* statement = nullptr;
  ASSERT_EQ(sqlite3_prepare_v2(db,
                               "SELECT DESCRIPT FROM DESCTLCH WHERE VEHICULE = 'A71' AND FSAV = "
                               "'F71INJ' AND EDITION = '07' AND REFLOG = '0712'",
                               -1, &statement, nullptr),
            SQLITE_OK);
  ASSERT_EQ(sqlite3_step(statement), SQLITE_ROW);
  // In code page 1252 the é is the single byte E9; the pair C3 A9 shows that --utf8 converted the
  // text. The std::string copies it while the statement still owns the buffer.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0))),
            "Injection : d\xC3\xA9marrage \xC3\xA0 froid am\xC3\xA9lior\xC3\xA9");
  // The statement goes first: sqlite3_close refuses to close a connection that still has one open.
  sqlite3_finalize(statement);
  sqlite3_close(db);
}

TEST_F(ExportCommandTest, ATableTheEngineRefusesWritesNothing) {
  // The first case spoils a value inside a table, the second adds a directory that is a table by
  // its name alone. Either must stop the whole export, though the other tables can be read.
  const std::pair<void (*)(const SampleCopy&), const char*> cases[] = {
      {[](const SampleCopy& copy) { copy.Edit("COMPAT.csv", ",3,", ",three,"); }, "COMPAT.csv:"},
      {[](const SampleCopy& copy) { fs::create_directory(copy.file("X.csv")); },
       "X.csv: not a regular file"},
  };
  for (const auto& [prepare, fault] : cases) {
    SCOPED_TRACE(fault);
    // A new copy for each case, so that the edit of the first cannot cause the failure expected of
    // the second.
    const SampleCopy copy;
    prepare(copy);
    const ExportFolder folder;
    const ProcessResult r = Vantorel({"--db", copy.path(), "export", "--sqlite", folder.file()});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err.find("vantorel: nothing written: "), std::string::npos) << r.err;
    EXPECT_NE(r.err.find(fault), std::string::npos) << r.err;
    EXPECT_TRUE(folder.empty());
  }
}

#else

// The refusal is a usage error, status 2, and the command's help has to say the same.
TEST_F(ExportCommandTest, ThisBuildSaysItCannotExport) {
  const ExportFolder folder;
  const ProcessResult r = OnSample({"export", "--sqlite", folder.file()});
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.err, "vantorel: this build of the tool has no SQLite: it cannot export\n");
  EXPECT_TRUE(folder.empty());
  EXPECT_NE(Vantorel({"help", "export"}).out.find("cannot export"), std::string::npos);
}

#endif

}  // namespace
