// Values of the engine: the three column types, how their texts are read and
// written, and how two values compare under the engine's rules.
//
//   double number;
//   if (ParseDecimal("2.50", number)) { /* number == 2.5 */ }
//   std::string text;
//   AppendNumber(text, 2.5);  // "2.5"
//
// Text is compared byte for byte (code page 1252 bytes are never folded);
// a number with a text by value when the text is a decimal; a logical as 0/1,
// also against 'true'/'false' in any case. A missing value makes a
// comparison unknown.
#ifndef VANTOREL_TABLES_VALUE_H_
#define VANTOREL_TABLES_VALUE_H_

#include <cstdint>
#include <string>
#include <string_view>

namespace kelbd48f {

enum class ColumnType : std::uint8_t { Text, Number, Logical };

// "text", "number" or "logical".
const char* ColumnTypeName(ColumnType type);

// Reads a decimal: an optional sign, digits with an optional fraction (at
// least one digit in all), an optional exponent; nothing else, no blanks.
// False (value unchanged) for any other text or a value too large for a
// double; one too small reads as the nearest double (a subnormal or zero),
// as strtod reads it. A negative zero reads as zero.
bool ParseDecimal(std::string_view text, double& value);

// Reads "true" or "false" in any case. False (value unchanged) otherwise.
bool ParseLogical(std::string_view text, bool& value);

// Appends the shortest text that reads back as exactly `value`: plain digits
// (2, 2.5, -1, 0.001), an exponent only beyond 1e21 or below 1e-6.
void AppendNumber(std::string& out, double value);

// One value as the evaluator sees it. Text views point into the table or the
// statement, which outlive the value.
struct Value {
  ColumnType type = ColumnType::Text;
  bool null = false;
  double number = 0;      // Number; 0 or 1 for Logical
  std::string_view text;  // Text
};

// The outcome of comparing two values. Unknown: one of them is missing.
// Incomparable: a text that is not a number (or logical word) against a
// number or logical; equal to nothing, different from everything.
enum class Ordering : std::uint8_t { Less, Equal, Greater, Unknown, Incomparable };

Ordering Compare(const Value& a, const Value& b);

// Byte-wise three-way comparison of two texts (bytes as unsigned).
int CompareBytes(std::string_view a, std::string_view b);

// ASCII case-insensitive equality, as names (of columns, tables and
// keywords) are matched.
bool SameNameFolded(std::string_view a, std::string_view b);
inline bool SameName(std::string_view a, std::string_view b) {
  // Names differ in length or agree in case far more often than not.
  if (a.size() != b.size()) return false;
  return a == b || SameNameFolded(a, b);
}

// A value as text: text as is, numbers by AppendNumber, logicals as
// true/false, a missing value as "".
void AppendText(std::string& out, const Value& value);

}  // namespace kelbd48f

#endif  // VANTOREL_TABLES_VALUE_H_
