// CsvReader: turns the bytes of one table file into a Table.
//
//   std::string error;
//   std::unique_ptr<Table> table = ReadCsvTable(bytes, "/db/BUR_VEH.csv", error);
//   if (!table) {
//     // error: "/db/BUR_VEH.csv:3: record has 2 fields, header has 3: column 3 'DAM' is missing"
//   }
//
// The file is CSV as RFC 4180 (comma separated, fields with a comma, quote,
// CR or LF quoted, inner quotes doubled, records ending in LF or CR LF), an
// optional UTF-8 byte order mark first. The first record is the header, one
// NAME:type per column (text, number or logical; a bare NAME is text), at
// most kMaxColumns of them (the limits of a file are in Limits.h). Bytes are
// kept as they are. Blank lines at the
// end are ignored; one inside a table of several columns is a fault (in a
// table of one column it is an empty value). Any fault rejects the whole
// file.
#ifndef VANTOREL_TABLES_CSVREADER_H_
#define VANTOREL_TABLES_CSVREADER_H_

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "Limits.h"
#include "Table.h"

namespace kelbd48f {

// The table, or nullptr with `error` set to "FILE:LINE: fault" (FILE being
// `file` as given, LINE counted from 1).
std::unique_ptr<Table> ReadCsvTable(std::string_view bytes, const std::string& file,
                                    std::string& error);

// The same for a file read piece by piece, cut anywhere: each whole record
// is loaded as soon as it has arrived, so that the file's bytes are never
// held all at once.
//
//   CsvStream stream("/db/BUR_VEH.csv", size);
//   while (/* bytes come */ && stream.Take(bytes)) {}
//   std::unique_ptr<Table> table = stream.Finish(error);
class CsvStream {
 public:
  // `size`: the file's size, for reserving room.
  CsvStream(std::string file, std::uint64_t size);
  ~CsvStream();
  CsvStream(const CsvStream&) = delete;
  CsvStream& operator=(const CsvStream&) = delete;

  // The next bytes of the file. False once the file breaks the rules (the
  // rest need not be read).
  bool Take(std::string_view bytes);
  // The table, after the last bytes; nullptr with `error` set otherwise.
  std::unique_ptr<Table> Finish(std::string& error);

 private:
  class Loader;
  std::unique_ptr<Loader> loader_;
  std::string pending_;  // bytes after the last whole record
  bool quoted_ = false;  // the end of pending_ is inside a quoted field
};

}  // namespace kelbd48f

#endif  // VANTOREL_TABLES_CSVREADER_H_
