// CsvReader: turns the bytes of one table file into a Table.
//
//   std::string error;
//   std::unique_ptr<Table> table = ReadCsvTable(bytes, "/db/BUR_VEH.csv", error);
//   if (!table) { /* error: "/db/BUR_VEH.csv:3: record has 2 fields, header has 3" */ }
//
// The file is CSV as RFC 4180 (comma separated, fields with a comma, quote,
// CR or LF quoted, inner quotes doubled, records ending in LF or CR LF), an
// optional UTF-8 byte order mark first. The first record is the header, one
// NAME:type per column (text, number or logical; a bare NAME is text), at
// most kMaxColumns of them. Bytes are kept as they are. Blank lines at the
// end are ignored; one inside a table of several columns is a fault (in a
// table of one column it is an empty value). Any fault rejects the whole
// file.
#ifndef VANTOREL_TABLES_CSVREADER_H_
#define VANTOREL_TABLES_CSVREADER_H_

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#include "Table.h"

namespace kelbd48f {

// Reading a value skips the fields before it in its row, and a name is found
// by comparing it with each column's: a wider table would make a query on it
// cost the square of its width.
constexpr std::size_t kMaxColumns = 1000;

// The table, or nullptr with `error` set to "FILE:LINE: fault" (FILE being
// `file` as given, LINE counted from 1).
std::unique_ptr<Table> ReadCsvTable(std::string_view bytes, const std::string& file,
                                    std::string& error);
// The same, letting go of `bytes` (emptied) as soon as they are read, so
// that they and the spare room of the rows are never held at once.
std::unique_ptr<Table> ReadCsvTable(std::string&& bytes, const std::string& file,
                                    std::string& error);

}  // namespace kelbd48f

#endif  // VANTOREL_TABLES_CSVREADER_H_
