/*
 * Checks the key list, size estimate, fit rules and lookup lists declared in DatabaseCheck.h. The
 * key test walks every entry against the lookup table, and the size test writes a real table and
 * sets the estimate beside the bytes the engine reports once a query has loaded it. The other two
 * pass hand-made reports and plain names, so they need no database directory.
 */
#include "DatabaseCheck.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "EngineQuery.h"
#include "KelBD48F.h"
#include "TestHarness.h"

#include "LookupTable.h"

namespace {

// The keys that check watches name lookups of the tool's table, and columns
// that the schema lists as read by those lookups.
TEST(DatabaseCheckTest, SingleRowKeysNameLookupsAndTheColumnsTheyRead) {
  for (const auto& [table, key] : SingleRowKeys()) {
    SCOPED_TRACE(table);
    std::vector<std::string> lookups;
    for (std::size_t at = 0; at < key.lookups.size();) {
      // The lookups of a key are one text joined by " and ". For "A and B", the first pass ends at
      // 1 and resumes at 6, past the five joining characters; the second finds no joint, so
      // std::min clamps npos to the length 7, and 12 ends the loop.
      const std::size_t end = std::min(key.lookups.find(" and ", at), key.lookups.size());
      lookups.push_back(key.lookups.substr(at, end - at));
      at = end + 5;
    }
    ASSERT_FALSE(lookups.empty());
    for (const std::string& lookup : lookups) {
      EXPECT_NE(FindLookup(lookup), nullptr) << lookup;
      for (const std::string& column : key.columns) {
        EXPECT_NE(LookupsReading(table, column.c_str()).find(lookup), std::string::npos)
            << lookup << " does not read " << column;
      }
    }
  }
}

// The estimate of a table's loaded size is close to what the engine holds
// for it, whatever its columns hold.
TEST(DatabaseCheckTest, TheLoadedSizeIsEstimatedCloseToTheEngines) {
  const std::string directory = TemporaryPath("vantorel-fit");
  std::filesystem::create_directories(directory);
  {
    std::ofstream table(directory + "/T.csv", std::ios::binary);
    table << "K,N:number,D:number,L:logical,T\n";
    // Mixes distinct keys, repeated numbers, fractions, empty logicals and texts of 0 to 399
    // characters: row 401 is "key401,101,401.25,true,x".
    for (int i = 0; i < 30000; ++i) {
      table << "key" << i << "," << i % 300 << "," << i << ".25," << (i % 2 ? "true" : "") << ","
            << std::string(static_cast<std::size_t>(i % 400), 'x') << "\n";
    }
  }
  const TableFileReport report = CheckTableFile(directory + "/T.csv", {}, 20);
  EXPECT_EQ(report.errors, 0u);
  QueryResult count;
  std::string error;
  // The row count itself is not looked at: the query makes the engine load T, so it has to run
  // before the cached bytes are read.
  ASSERT_TRUE(RunEngineQuery(directory, "SELECT COUNT(*) FROM T", count, error)) << error;
  const double held = static_cast<double>(KelBD48F_CachedTableBytes());
  EXPECT_GT(static_cast<double>(report.loadedBytes), held * 0.8);
  EXPECT_LT(static_cast<double>(report.loadedBytes), held * 1.25);
  std::filesystem::remove_all(directory);
}

// A table too large for one block of a 32-bit process is an error; one
// larger than the default table cache, a warning.
TEST(DatabaseCheckTest, ATableMustFitA32BitProcess) {
  TableFileReport report;
  report.rowBytes = report.loadedBytes = std::uint64_t{560} << 20;
  const std::vector<Problem> large = FitProblems("BIG.csv", report);
  ASSERT_EQ(large.size(), 1u);
  EXPECT_EQ(large[0].severity, Severity::Error);
  EXPECT_EQ(large[0].message,
            "about 630 MiB once loaded, its rows in one block: a 32-bit process holds 2 GB in all "
            "and rarely finds more than about 600 MiB in one block, so the 32-bit library cannot "
            "load it");
  // Rows of 500 MiB stay under the one-block error while the whole, 530 MiB, passes the 512 MiB
  // cache, which leaves the warning alone.
  report.rowBytes = std::uint64_t{500} << 20;
  report.loadedBytes = std::uint64_t{530} << 20;
  const std::vector<Problem> cached = FitProblems("BIG.csv", report);
  ASSERT_EQ(cached.size(), 1u);
  EXPECT_EQ(cached[0].severity, Severity::Warning);
  // Compares only the first 75 characters, the length of the expected text, so the rest of the
  // message is free to change.
  EXPECT_EQ(cached[0].message.substr(0, 75),
            "about 530 MiB once loaded, more than the default table cache budget of 512 ");
  report.rowBytes = report.loadedBytes = std::uint64_t{500} << 20;
  EXPECT_TRUE(FitProblems("BIG.csv", report).empty());
}

// Table and column names match in either case, a column narrows the list to the lookups that read
// it, and unknown names give an empty text.
TEST(DatabaseCheckTest, LookupsReadingATableOrAColumn) {
  EXPECT_EQ(LookupsReading("bur_veh"),
            "BdD_Bureau::getVehicule, BdD_Bureau::getNomInterneVehicule");
  EXPECT_EQ(LookupsReading("BUR_VEH", "nomveh"), "BdD_Bureau::getVehicule");
  EXPECT_EQ(LookupsReading("BUR_VEH", "OTHER"), "");
  EXPECT_EQ(LookupsReading("NO_SUCH_TABLE"), "");
}

}  // namespace
