// SQL texts typed by a user: read from an argument, standard input or a
// file, and the place in them that an engine error points at.
//
//   std::string sql, error;
//   if (!QueryText("@query.sql", raw, sql, error)) return Usage(err, error);
//   if (!RunEngineQuery(directory, sql, result, error)) err << error << "\n" << Caret(error, sql,
//   raw);
#ifndef VANTOREL_TOOLS_VANTOREL_SQLINPUT_H_
#define VANTOREL_TOOLS_VANTOREL_SQLINPUT_H_

#include <cstddef>
#include <string>

// The most bytes of an SQL text that the tool reads from standard input or
// a file: far more than any query needs, and a bound, so that an endless
// stream cannot exhaust memory.
constexpr std::size_t kMaxSqlTextBytes = std::size_t{16} << 20;

// The SQL text of `query`: the argument, standard input for "-", the
// regular file FILE for "@FILE" (at most kMaxSqlTextBytes of either),
// converted to code page 1252 unless `raw` (a UTF-8 byte order mark first
// in a stream or file skipped); false with `error` (a usage error) when it
// cannot be read.
bool QueryText(const std::string& argument, bool raw, std::string& sql, std::string& error);

// The engine reads an SQL text up to its first NUL byte: "" when `sql`
// holds none, else the fault as the engine words a byte it cannot read,
// "unexpected byte 0x00 at line L, column C".
std::string NulByteFault(const std::string& sql);

// The line of the SQL text that an error points at ("line L, column C", or
// "offset N" from 0), and a caret under the place (tabs kept, so that the
// caret lines up); "" when it points nowhere.
std::string Caret(const std::string& error, const std::string& sql, bool raw);

#endif  // VANTOREL_TOOLS_VANTOREL_SQLINPUT_H_
