// EngineRows: the rows of a query object's result as texts, for the engine's
// tests.
//
//   table.ExecQuery("SELECT A, B FROM T");
//   EXPECT_EQ(ReadRows(table), (std::vector<std::string>{"a1|b1", "a2|b2"}));
#ifndef VANTOREL_TESTING_ENGINEROWS_H_
#define VANTOREL_TESTING_ENGINEROWS_H_

#include <string>
#include <vector>

#include "KelBD48F.h"

// What one ExecQuery on a fresh query object gave: its result, the record
// count, every row (as ReadRows gives them) and the error text.
struct QueryOutcome {
  int ran = 0;
  int count = 0;
  std::vector<std::string> rows;
  std::string error;
};
QueryOutcome RunQuery(CDatabase_48F& base, const std::string& sql);

// The same on a handle of its own set to `path`, made and destroyed around
// the query, as the lookups use the engine.
QueryOutcome RunQueryAt(const std::string& path, const std::string& sql);

// Every row from the first, each row's values read as text by column name
// and joined by "|" in select-list order. Leaves the last row current.
std::vector<std::string> ReadRows(CTable_48F& table);

#endif  // VANTOREL_TESTING_ENGINEROWS_H_
