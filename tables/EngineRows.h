// EngineRows: the rows of a query object's result as texts, for the engine's
// tests.
//
//   table.ExecQuery("SELECT A, B FROM T");
//   EXPECT_EQ(ReadRows(table), (std::vector<std::string>{"a1|b1", "a2|b2"}));
#ifndef VANTOREL_TABLES_ENGINEROWS_H_
#define VANTOREL_TABLES_ENGINEROWS_H_

#include <string>
#include <vector>

#include "KelBD48F.h"

// Every row from the first, each row's values read as text by column name
// and joined by "|" in select-list order. Leaves the last row current.
std::vector<std::string> ReadRows(CTable_48F& table);

#endif  // VANTOREL_TABLES_ENGINEROWS_H_
