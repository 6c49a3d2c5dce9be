// How the tool writes values: converted from code page 1252 to UTF-8 (or as
// raw bytes), quoted for the plain output, as JSON, and the four forms of a
// table of rows (a query result, the tables and columns of a database).
//
//   out << name << ": " << Quoted(Shown(value, raw)) << "\n";   // p_sNomVeh: "Arvela"
//   WriteRows(out, result, {RowForm::Tsv, /*header=*/false, /*raw=*/false});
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

// A JSON string literal of a UTF-8 text, always valid UTF-8: control
// characters as \n, \r, \t or \u00XX, and each byte that is not part of a
// UTF-8 character as \u00XX, XX being the byte.
std::string JsonString(const std::string& utf8);
// A JSON string literal of a code page 1252 value: its UTF-8 text, or with
// `raw` its bytes, each byte from 0x80 on written \u00XX (XX the byte), so
// that the bytes can be read back exactly.
std::string JsonValue(const std::string& value, bool raw);
// A JSON array of JsonValue literals.
std::string JsonValues(const std::vector<std::string>& values, bool raw);
// A value of a result column as JSON: a number or logical as a JSON number
// or boolean, a text as JsonValue, no value as null.
std::string JsonCell(const QueryColumn& column, const QueryCell& cell, bool raw);

enum class RowForm { Aligned, Csv, Tsv, Json };

struct RowStyle {
  RowForm form = RowForm::Aligned;
  bool header = true;  // the column names first (and, aligned, a rule and the row count)
  bool raw = false;    // values as bytes, unconverted
};

// Writes the rows in one of four forms; values are converted unless raw.
// Aligned: one column per result column, left aligned (numbers right
// aligned), a header and a rule, then "(N rows)"; no blanks end a line.
// CSV (RFC 4180, LF line ends): a header of column names, then one record
// per row; no value is an empty field.
// TSV: fields separated by a tab, tab, CR, LF and backslash in a value
// written \t, \r, \n and \\; no value is an empty field.
// JSON: {"columns": [{"name": ..., "type": ...}, ...], "rows": [[...], ...]}
// with numbers and logicals as JSON numbers and booleans and no value as
// null; `database`, when not empty, comes first as "database".
void WriteRows(std::ostream& out, const QueryResult& result, const RowStyle& style,
               const std::string& database = "");

#endif  // VANTOREL_TOOLS_VANTOREL_OUTPUT_H_
