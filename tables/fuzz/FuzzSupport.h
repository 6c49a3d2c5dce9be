// Support of the engine's fuzz targets: invariant checks that stop the run,
// and a query run straight through parser, planner and executor on a table
// loaded in memory.
//
//   std::string error;
//   std::shared_ptr<const Table> table = ReadCsvTable(bytes, "T.csv", error);
//   std::vector<RowId> rows;
//   if (table) RunOnTable("SELECT * FROM T ORDER BY 1", table, rows, error);
//
// Each target defines LLVMFuzzerTestOneInput; libFuzzer drives it, or
// ReplayMain.cc feeds it the files of a corpus.
#ifndef VANTOREL_TABLES_FUZZ_FUZZSUPPORT_H_
#define VANTOREL_TABLES_FUZZ_FUZZSUPPORT_H_

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "Table.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace kelbd48f::fuzz {

// Prints `what` and aborts when `holds` is false: a broken rule of the
// engine, which the fuzzer then reports with the input.
void Check(bool holds, const std::string& what);

// Runs `sql` on `table`, whatever table the text names, reads every value
// of the result and checks what a result must be: true with the rows of
// the result in `rows`; false with `error` set (never empty) and `rows`
// emptied when the text is refused.
bool RunOnTable(std::string_view sql, const std::shared_ptr<const Table>& table,
                std::vector<RowId>& rows, std::string& error);

}  // namespace kelbd48f::fuzz

#endif  // VANTOREL_TABLES_FUZZ_FUZZSUPPORT_H_
