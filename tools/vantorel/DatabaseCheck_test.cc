#include "DatabaseCheck.h"

#include <gtest/gtest.h>

#include "LookupTable.h"

namespace {

// The keys that check watches name lookups of the tool's table, and columns
// that the schema lists as read by those lookups.
TEST(DatabaseCheckTest, SingleRowKeysNameLookupsAndTheColumnsTheyRead) {
  for (const auto& [table, key] : SingleRowKeys()) {
    SCOPED_TRACE(table);
    std::vector<std::string> lookups;
    for (std::size_t at = 0; at < key.lookups.size();) {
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

TEST(DatabaseCheckTest, LookupsReadingATableOrAColumn) {
  EXPECT_EQ(LookupsReading("bur_veh"),
            "BdD_Bureau::getVehicule, BdD_Bureau::getNomInterneVehicule");
  EXPECT_EQ(LookupsReading("BUR_VEH", "nomveh"), "BdD_Bureau::getVehicule");
  EXPECT_EQ(LookupsReading("BUR_VEH", "OTHER"), "");
  EXPECT_EQ(LookupsReading("NO_SUCH_TABLE"), "");
}

}  // namespace
