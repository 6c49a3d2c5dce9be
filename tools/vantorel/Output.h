// How the tool writes values: converted from code page 1252 to UTF-8 (or as
// raw bytes), escaped for the eye, as JSON, and the five forms of a table of
// rows (a query result, the tables and columns of a database), written as
// the rows come.
//
//   out << name << ": " << QuotedValue(value, raw) << "\n";   // p_sNomVeh: "Arvela"
//   RowWriter rows(out, {RowForm::Tsv, /*header=*/false, /*raw=*/false});
//   rows.Begin(columns);
//   for (...) rows.Row(cells);
//   rows.End();
#ifndef VANTOREL_TOOLS_VANTOREL_OUTPUT_H_
#define VANTOREL_TOOLS_VANTOREL_OUTPUT_H_

#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "EngineQuery.h"

// A code page 1252 value as written: UTF-8, or the bytes unchanged when `raw`.
std::string Shown(const std::string& value, bool raw);

// A code page 1252 value for the eye: as Shown, with control characters,
// backslashes and the five bytes that code page 1252 leaves undefined
// written as C escapes (\n, \r, \t, \\, \x1B, \x81), so that nothing in it
// moves the terminal's cursor.
std::string Displayed(const std::string& value, bool raw);
// The same between double quotes, with \" for a double quote.
std::string QuotedValue(const std::string& value, bool raw);
// A message in code page 1252 (an engine error text, a problem that check
// found) for the eye: as Displayed, but with backslashes as they are.
std::string DisplayedMessage(const std::string& message, bool raw);

// "1 row", "2 rows": the count and the noun, with an "s" unless the count
// is 1.
std::string Plural(std::size_t count, const char* noun);

// A JSON string literal of a UTF-8 text, always valid UTF-8: control
// characters (those from U+0080 to U+009F too) as \n, \r, \t or \u00XX, and
// each byte that is not part of a UTF-8 character as \u00XX, XX being the
// byte.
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

enum class RowForm { Aligned, Csv, Tsv, Json, Value };

struct RowStyle {
  RowForm form = RowForm::Aligned;
  bool header = true;  // the column names first (and, aligned, a rule and the row count)
  bool raw = false;    // values as bytes, unconverted
  // Aligned: the width of the terminal, which the last column wraps to fit
  // (at blanks after commas where it can); 0 for no bound.
  std::size_t width = 0;
};

// Members of a JSON object: a name and a value already written as JSON.
using JsonMembers = std::vector<std::pair<std::string, std::string>>;

// Writes rows in one of five forms as they come, holding none but the
// first rows of the aligned form. Values are converted unless raw.
// Aligned: one column per result column, left aligned (numbers right
// aligned), values as Displayed, a header and a rule, then "(N rows)"; the
// widths are those of the first kMeasuredRows rows (a wider value later
// widens its own line only); no blanks end a line.
// CSV (RFC 4180, LF line ends): a header of column names, then one record
// per row, values as they are; no value is an empty field.
// TSV: fields separated by a tab, tab, CR, LF, backslash and the bytes that
// code page 1252 leaves undefined in a value written \t, \r, \n, \\, \x81;
// no value is an empty field.
// JSON: {HEAD..., "columns": [{"name": ..., "type": ...}, ...], "rows":
// [[...], ...], TAIL...} with numbers and logicals as JSON numbers and
// booleans and no value as null.
// Value: the first column's values, one a line, as Displayed.
class RowWriter {
 public:
  static constexpr std::size_t kMeasuredRows = 1000;

  RowWriter(std::ostream& out, const RowStyle& style) : out_(out), style_(style) {}
  RowWriter(const RowWriter&) = delete;
  RowWriter& operator=(const RowWriter&) = delete;

  // Before the rows; `head`: JSON members before "columns".
  void Begin(const std::vector<QueryColumn>& columns, const JsonMembers& head = {});
  // One row, a cell per column.
  void Row(const std::vector<QueryCell>& cells);
  // After the last row; `tail`: JSON members after "rows".
  void End(const JsonMembers& tail = {});

 private:
  void Measure();
  void WriteLine(const std::vector<std::string>& line);

  std::ostream& out_;
  const RowStyle style_;
  std::vector<QueryColumn> columns_;
  std::size_t rows_ = 0;
  // Aligned: the rows held until the widths are known.
  std::vector<std::vector<std::string>> held_;
  std::vector<std::size_t> widths_;
  bool measured_ = false;
};

// Writes a whole result; `database`, when not empty, comes first in JSON as
// "database", and `tail` after the rows.
void WriteRows(std::ostream& out, const QueryResult& result, const RowStyle& style,
               const std::string& database = "", const JsonMembers& tail = {});

#endif  // VANTOREL_TOOLS_VANTOREL_OUTPUT_H_
