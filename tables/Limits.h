// Limits: every bound that the engine sets on what it is given, in one
// place (the README's table of limits lists them); those on a table file
// come from the engine's interface, which tools read them from.
//
// SQL texts and table files come from outside the application. Each limit
// below is refused with an error text that names it, never with a crash;
// each lies well above what the lookups need (their longest text is an OR
// of one equality per family asked for; their widest select list has four
// columns, their one ORDER BY one key). Whatever stays unbounded costs time
// and memory linear in its size.
//
// What the table store remembers about names that lead nowhere (missing
// tables, directories) is bounded the same way, by forgetting the least
// recently used: no error, only a listing looked up again.
#ifndef VANTOREL_TABLES_LIMITS_H_
#define VANTOREL_TABLES_LIMITS_H_

#include <cstddef>

#include "KelBD48FLimits.h"

namespace kelbd48f {

// An SQL text, in bytes.
constexpr std::size_t kMaxSqlBytes = 1000000;
// Terms of a condition: comparisons, BETWEEN, IN, IS NULL and LIKE.
constexpr std::size_t kMaxTerms = 10000;
// Parentheses and NOTs inside one another (the parser recurses on them).
constexpr int kMaxDepth = 200;
// Values (literals, or columns) of the IN lists of one statement, all
// lists together.
constexpr std::size_t kMaxInLiterals = 10000;
// Keys of an ORDER BY.
constexpr std::size_t kMaxOrderKeys = 100;
// Columns of a select list.
constexpr std::size_t kMaxSelectedColumns = 1000;

// The limits on a table file are part of the engine's interface
// (KelBD48FLimits.h), so that tools checking a database apply the same ones.
// Columns of a table: reading a value skips the fields before it in its
// row, so a wider table would make a query on it cost the square of its
// width.
constexpr std::size_t kMaxColumns = KelBD48F_kMaxColumns;
// One field of a table file, and one record, in bytes of the file.
constexpr std::size_t kMaxFieldBytes = KelBD48F_kMaxFieldBytes;
constexpr std::size_t kMaxRecordBytes = KelBD48F_kMaxRecordBytes;

// Names a database directory remembers (found tables, each in the
// spellings it was asked by, and missing ones), and directories the table
// store remembers (each spelling of a path its own).
constexpr std::size_t kMaxRememberedNames = 1000;
constexpr std::size_t kMaxRememberedDirectories = 100;
// Files whose refusal the table store keeps (they break the rules, or a
// load of them ran out of memory), so as not to read them again.
constexpr std::size_t kMaxRememberedRefusals = 1000;

}  // namespace kelbd48f

#endif  // VANTOREL_TABLES_LIMITS_H_
