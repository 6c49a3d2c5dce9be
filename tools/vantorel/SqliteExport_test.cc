// Exports engine databases into SQLite files and reads every table back,
// row for row, through SQLite.
#include "SqliteExport.h"

#include <sqlite3.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "CodePage1252.h"
#include "Console.h"
#include "EngineQuery.h"
#include "TestHarness.h"

namespace fs = std::filesystem;

namespace {

const std::string kSample = VANTOREL_SOURCE_SAMPLE_DATABASE;

// A path for an SQLite file, removed (with whatever was left beside it)
// afterwards.
class ExportTarget {
 public:
  // Each target has a folder of its own, so that entries() shows whatever an export leaves beside
  // the database.
  ExportTarget() : folder_(TemporaryPath("vantorel-export")) { fs::create_directory(folder_); }
  ~ExportTarget() {
    // The error code overload does not throw on a file system error, which a destructor must not
    // let out.
    std::error_code ignored;
    fs::remove_all(folder_, ignored);
  }
  ExportTarget(const ExportTarget&) = delete;
  ExportTarget& operator=(const ExportTarget&) = delete;

  std::string path() const { return (fs::path(folder_) / "engine.sqlite").string(); }
  // Every name in the folder.
  std::vector<std::string> entries() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder_)) {
      names.push_back(entry.path().filename().string());
    }
    // A directory is listed in no set order; sorting lets the tests compare whole lists.
    std::sort(names.begin(), names.end());
    return names;
  }

 private:
  std::string folder_;
};

// An SQLite file opened read-only.
class SqliteReader {
 public:
  explicit SqliteReader(const std::string& path) {
    // The read-only flag also means that a missing database is an error here and not a new empty
    // one.
    EXPECT_EQ(sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
  }
  ~SqliteReader() { sqlite3_close(db_); }
  SqliteReader(const SqliteReader&) = delete;
  SqliteReader& operator=(const SqliteReader&) = delete;

  // Every row of `sql`, each value as "TYPE:text" (TYPE as typeof() names it).
  std::vector<std::vector<std::string>> Rows(const std::string& sql) const {
    std::vector<std::vector<std::string>> rows;
    sqlite3_stmt* statement = nullptr;
    EXPECT_EQ(sqlite3_prepare_v2(db_, sql.c_str(), -1, &statement, nullptr), SQLITE_OK)
        << sql << ": " << sqlite3_errmsg(db_);
    // The statement stays null when the prepare failed. The loop is then skipped, finalizing null
    // does nothing, and the caller compares an empty list.
    while (statement && sqlite3_step(statement) == SQLITE_ROW) {
      std::vector<std::string>& row = rows.emplace_back();
      for (int c = 0; c < sqlite3_column_count(statement); ++c) row.push_back(Cell(statement, c));
    }
    sqlite3_finalize(statement);
    return rows;
  }

 private:
  static std::string Cell(sqlite3_stmt* statement, int c) {
    switch (sqlite3_column_type(statement, c)) {
      case SQLITE_NULL:
        return "null";
      case SQLITE_INTEGER:
        return "integer:" + std::to_string(sqlite3_column_int64(statement, c));
      case SQLITE_FLOAT: {
        std::ostringstream text;
        // 17 significant digits tell any two doubles apart, so a value that lost precision on the
        // way shows up. Expected prints with the same precision.
        text.precision(17);
        text << sqlite3_column_double(statement, c);
        return "real:" + text.str();
      }
      default: {
        // Read as a blob to get the stored bytes without conversion, as they need not be UTF-8.
        // The pointer is null for an empty value, hence the "" below.
        const auto* bytes = static_cast<const char*>(sqlite3_column_blob(statement, c));
        return "text:" + std::string(bytes ? bytes : "",
                                     static_cast<std::size_t>(sqlite3_column_bytes(statement, c)));
      }
    }
  }

  sqlite3* db_ = nullptr;
};

// `name` between two `quote`s, each one inside it doubled: an SQLite
// identifier with '"', a string literal with '\''.
std::string Quote(const std::string& name, char quote) {
  // With '"', we"ird becomes "we""ird"; with '\'', it's becomes 'it''s'.
  std::string quoted(1, quote);
  for (char c : name) quoted += c == quote ? std::string(2, c) : std::string(1, c);
  return quoted + quote;
}

// A value of the engine as the export must store it: "TYPE:text".
std::string Expected(const QueryColumn& column, const QueryCell& cell, bool utf8) {
  if (cell.null) return "null";
  if (column.type == "logical") return cell.text == "true" ? "integer:1" : "integer:0";
  if (column.type == "number") {
    // Cleared first, so that ERANGE afterwards can only come from this strtoll.
    errno = 0;
    const long long whole = std::strtoll(cell.text.c_str(), nullptr, 10);
    // strtoll stops at the first character it cannot use: 1e30 would give 1 without an error. The
    // search for a point or an exponent sends such texts to the real branch, and errno sends whole
    // numbers beyond 64 bits there.
    if (cell.text.find_first_of(".eE") == std::string::npos && errno == 0) {
      return "integer:" + std::to_string(whole);
    }
    std::ostringstream text;
    text.precision(17);
    text << std::strtod(cell.text.c_str(), nullptr);
    return "real:" + text.str();
  }
  return "text:" + (utf8 ? Utf8FromCp1252(cell.text) : cell.text);
}

// Every table of `files` in the SQLite file is the engine's table, with its
// column names and declared types, row for row in file order.
void ExpectSameTables(const std::string& directory, const std::vector<std::string>& files,
                      const std::string& sqlite, bool utf8) {
  const SqliteReader reader(sqlite);
  const auto name = [&](const std::string& text) { return utf8 ? Utf8FromCp1252(text) : text; };
  std::vector<std::vector<std::string>> tables;
  for (const std::string& file : files) {
    SCOPED_TRACE(file);
    const std::string table = name(file.substr(0, file.size() - 4));
    // Shaped like a row of Rows(), for the comparison with the full list of tables at the end.
    tables.push_back({"text:" + table});
    QueryResult result;
    std::string error;
    // The engine is asked for the same table again, so the expected rows come from it and not from
    // the export. The ASSERT leaves only this function; the calling test goes on.
    ASSERT_TRUE(RunEngineQuery(directory, WholeTableSql(file), result, error)) << error;
    std::vector<std::vector<std::string>> columns;
    for (const QueryColumn& column : result.columns) {
      columns.push_back({"text:" + name(column.name), "text:" + column.type});
    }
    // SQLite writes the type "text" in capitals.
    EXPECT_EQ(
        reader.Rows("SELECT name, lower(type) FROM pragma_table_info(" + Quote(table, '\'') + ")"),
        columns);
    std::vector<std::vector<std::string>> rows;
    for (const auto& row : result.rows) {
      std::vector<std::string>& expected = rows.emplace_back();
      for (std::size_t c = 0; c < row.size(); ++c) {
        expected.push_back(Expected(result.columns[c], row[c], utf8));
      }
    }
    // Rowids rise in the order of insertion, so this checks the order of the rows as well as their
    // values.
    EXPECT_EQ(reader.Rows("SELECT * FROM " + Quote(table, '"') + " ORDER BY rowid"), rows);
  }
  // `files` need not be in name order, while the query sorts by name; both sorts compare bytes.
  // Comparing the whole list also catches a table that should not be there.
  std::sort(tables.begin(), tables.end());
  EXPECT_EQ(reader.Rows("SELECT name FROM sqlite_schema WHERE type = 'table' ORDER BY name"),
            tables);
}

std::vector<std::string> TableFilesOf(const std::string& directory) {
  std::vector<std::string> files;
  for (const auto& entry : fs::directory_iterator(directory)) {
    const std::string name = entry.path().filename().string();
    // The name must be longer than the ending, so a file called just ".csv" is left out and every
    // table has a name.
    if (name.size() > 4 && name.compare(name.size() - 4, 4, ".csv") == 0) files.push_back(name);
  }
  std::sort(files.begin(), files.end());
  return files;
}

TEST(SqliteExportTest, EveryTableOfTheSampleDatabaseReadsBackRowForRow) {
  const ExportTarget target;
  const std::vector<std::string> files = TableFilesOf(kSample);
  // Stops a wrong or nearly empty sample folder from passing with little or nothing compared.
  ASSERT_GT(files.size(), 20u);
  ExportSummary summary;
  std::string error;
  ASSERT_EQ(ExportToSqlite(kSample, files, target.path(), false, summary, error),
            ExportOutcome::Written)
      << error;
  EXPECT_EQ(summary.tables, files.size());
  ExpectSameTables(kSample, files, target.path(), false);
  // The temporary file must be gone under its own name once it has been renamed.
  EXPECT_EQ(target.entries(), std::vector<std::string>{"engine.sqlite"});
}

// Values of every type and their edges, names that need quoting as SQLite
// identifiers, and code page 1252 bytes kept or converted.
TEST(SqliteExportTest, ValuesKeepTheirTypesAndBytesAndNamesAreQuoted) {
  // VALUES is an SQL keyword, and the second table has both kinds of quote in its name. The rows
  // hold a quote, a comma and a line break inside values, a row with only its code, and a table
  // without rows. The amounts lie on both sides of the 64-bit limit: 9223372036854775808 is one
  // too large for an integer, -9223372036854775808 is the smallest that fits.
  const TestDatabase db({
      {"VALUES",
       "CODE,LABEL:text,AMOUNT:number,OK:logical\n"
       "A,caf\xE9,12,true\n"
       "\"q\"\"uote, comma\",\"two\nlines\",-3.25,FALSE\n"
       "B,,,\n"
       "C,\x80 \x81,9223372036854775808,\n"
       "D,x,1e30,True\n"
       "E,y,-9223372036854775808,false\n"},
      {"we\"ird'name", "\"na\"\"me\",a b\n1,2\n"},
      {"EMPTY", "ONLY:number\n"},
  });
  const std::vector<std::string> files = {"EMPTY.csv", "VALUES.csv", "we\"ird'name.csv"};
  // Each round has a fresh target, so the second cannot pass on what the first wrote.
  for (const bool utf8 : {false, true}) {
    SCOPED_TRACE(utf8 ? "--utf8" : "bytes");
    const ExportTarget target;
    ExportSummary summary;
    std::string error;
    ASSERT_EQ(ExportToSqlite(db.path(), files, target.path(), utf8, summary, error),
              ExportOutcome::Written)
        << error;
    EXPECT_EQ(summary.tables, 3u);
    // Six rows in VALUES, one in the table with quotes in its name and none in EMPTY make 7; the
    // line break inside a quoted label starts no new row.
    EXPECT_EQ(summary.rows, 7u);
    ExpectSameTables(db.path(), files, target.path(), utf8);
    // The same, written out, so that a fault shared by the export and the
    // comparison above still shows.
    const SqliteReader reader(target.path());
    // Byte 0x80 is the euro sign in code page 1252, three bytes in UTF-8. Byte 0x81 has no
    // character there and is expected as U+0081. The empty OK of row C must come back as null, not
    // as false.
    EXPECT_EQ(reader.Rows("SELECT LABEL, AMOUNT, OK FROM \"VALUES\" WHERE CODE IN ('A', 'C')"),
              (std::vector<std::vector<std::string>>{
                  {utf8 ? "text:caf\xC3\xA9" : "text:caf\xE9", "integer:12", "integer:1"},
                  {utf8 ? "text:\xE2\x82\xAC \xC2\x81" : "text:\x80 \x81",
                   "real:9.2233720368547758e+18", "null"}}));
  }
}

TEST(SqliteExportTest, AFaultyTableLeavesNothingAndKeepsTheFileThatWasThere) {
  const TestDatabase db({
      {"BUR_VEH", "CODE_VEH,NOMVEH\n0A,Arvela\n"},
      {"COMPAT", "VEHICULE,GROUPE:number\nA71,3\nA71,three\n"},
      {"bur_veh", "CODE_VEH\n0B\n"},
  });
  struct Case {
    const char* name;
    std::vector<std::string> files;
    std::string error;
  };
  // In the first case BUR_VEH is already written when COMPAT is reached, so a partly filled file
  // has to go. The second is refused before any file is made.
  const Case cases[] = {
      {"a value the engine refuses", {"BUR_VEH.csv", "COMPAT.csv"}, "COMPAT.csv:3"},
      {"two files, one table", {"BUR_VEH.csv", "bur_veh.csv"}, "name one table"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ExportTarget target;
    // The stream is a temporary, closed at the end of this statement, so the bytes are on disk
    // before the export starts.
    std::ofstream(target.path(), std::ios::binary) << "kept";
    ExportSummary summary;
    std::string error;
    EXPECT_EQ(ExportToSqlite(db.path(), c.files, target.path(), false, summary, error),
              ExportOutcome::TablesUnreadable);
    EXPECT_NE(error.find(c.error), std::string::npos) << error;
    // Only the old file may remain: a second name would be a temporary file left behind.
    EXPECT_EQ(target.entries(), std::vector<std::string>{"engine.sqlite"});
    std::ifstream in(target.path(), std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "kept");
  }
}

TEST(SqliteExportTest, ADirectoryOrAMissingFolderIsNoFileToWrite) {
  const TestDatabase db({{"BUR_VEH", "CODE_VEH\n0A\n"}});
  const ExportTarget target;
  const fs::path folder = fs::path(target.path()).parent_path();
  // The first target is refused by the directory check. The second passes it, but no temporary
  // file can be made beside it, as its folder does not exist.
  const std::pair<std::string, const char*> cases[] = {
      {folder.string(), "is a directory"},
      {(folder / "missing" / "engine.sqlite").string(), "cannot create a file in its folder"},
  };
  for (const auto& [path, message] : cases) {
    ExportSummary summary;
    std::string error;
    EXPECT_EQ(ExportToSqlite(db.path(), {"BUR_VEH.csv"}, path, false, summary, error),
              ExportOutcome::FileUnwritable);
    EXPECT_NE(error.find(message), std::string::npos) << error;
  }
  // Neither failure may leave a file, nor create the missing folder.
  EXPECT_TRUE(target.entries().empty());
}

}  // namespace
