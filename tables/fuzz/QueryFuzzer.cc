// Fuzz target: any SQL text on any table file.
//
// The input is the SQL text, a NUL byte, then the bytes of the table file;
// the text runs on that table whatever table it names. A text is refused
// with an error text or gives rows that are the table's own, the same through
// the indexes as by reading every row.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "CsvReader.h"
#include "FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const std::size_t split = input.find('\0');
  if (split == std::string_view::npos) return 0;
  std::string error;
  std::shared_ptr<const kelbd48f::Table> table =
      kelbd48f::ReadCsvTable(input.substr(split + 1), "T.csv", error);
  if (!table) return 0;
  std::vector<kelbd48f::RowId> rows;
  kelbd48f::fuzz::RunOnTable(input.substr(0, split), table, rows, error);
  return 0;
}
