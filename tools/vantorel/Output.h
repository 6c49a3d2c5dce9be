// How the tool writes values: converted from code page 1252 to UTF-8 (or as
// raw bytes), quoted for the plain output, as JSON and CSV, and the three
// forms of a query result.
//
//   out << name << ": " << Quoted(Shown(value, raw)) << "\n";   // p_sNomVeh: "Arvela"
#ifndef VANTOREL_TOOLS_VANTOREL_OUTPUT_H_
#define VANTOREL_TOOLS_VANTOREL_OUTPUT_H_

#include <ostream>
#include <string>
#include <vector>

#include "EngineQuery.h"

// A code page 1252 value as written: UTF-8, or the bytes unchanged when `raw`.
std::string Shown(const std::string& value, bool raw);

// Control characters and backslashes written as C escapes (\n, \r, \t, \\,
// \x1B), everything else unchanged.
std::string Escaped(const std::string& text);
// Between double quotes, escaped as above and with \" for a double quote.
std::string Quoted(const std::string& text);
// A JSON string literal (control characters as \u00XX); bytes from 0x80 on
// are written unchanged.
std::string JsonString(const std::string& text);
// A JSON array of string literals.
std::string JsonStrings(const std::vector<std::string>& texts);

// The three forms of `vantorel query`. Values are converted unless `raw`.
// Table: one column per result column, left aligned (numbers right
// aligned), a header and a rule, then "(N rows)"; no blanks end a line.
void WriteAlignedTable(std::ostream& out, const QueryResult& result, bool raw);
// CSV (RFC 4180, LF line ends): a header of column names, then one record
// per row; no value is an empty field.
void WriteCsv(std::ostream& out, const QueryResult& result, bool raw);
// {"columns": [{"name": ..., "type": ...}, ...], "rows": [[...], ...]} with
// numbers and logicals as JSON numbers and booleans and no value as null.
void WriteJson(std::ostream& out, const QueryResult& result, bool raw);

#endif  // VANTOREL_TOOLS_VANTOREL_OUTPUT_H_
