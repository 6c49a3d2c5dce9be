// Values of the engine: the three column types, how their texts are read and
// written, and how two values compare under the engine's rules.
//
//   Value number;
//   if (ParseNumber("9007199254740993", number)) { /* number.integer, exact */ }
//   std::string text;
//   AppendText(text, number);  // "9007199254740993"
//
// Text is compared byte for byte (code page 1252 bytes are never folded);
// a number with a text by value when the text is a decimal; a logical as 0/1,
// also against 'true'/'false' in any case. A missing value makes a
// comparison unknown.
//
// A number is held exactly when it is a whole number within 64 bits (an
// integer written without fraction or exponent is read so, digit for digit,
// whatever its size), otherwise as the double its text reads as; numbers
// compare by their exact values, so 9007199254740993 is greater than
// 9007199254740992 although both have the same nearest double.
#ifndef VANTOREL_TABLES_VALUE_H_
#define VANTOREL_TABLES_VALUE_H_

#include <cstdint>
#include <cstring>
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
  // Number and Logical: whether the value is the whole number `whole`
  // (every whole number within 64 bits is held so: one value, one form).
  bool integer = false;
  std::int64_t whole = 0;
  double number = 0;      // Number: the value, or the double nearest `whole`; 0 or 1 for Logical
  std::string_view text;  // Text

  // A number value: from a double (exact as a whole number when it is one
  // within 64 bits), and from a whole number.
  static Value Number(double number);
  static Value Integer(std::int64_t whole);
};

// Reads a decimal as ParseDecimal does, into a number value: an integer
// written as digits alone (with an optional sign) that fits 64 bits is held
// exactly, any other text as its double (itself held exactly when it is a
// whole number within 64 bits). False (value unchanged) when ParseDecimal
// refuses the text.
bool ParseNumber(std::string_view text, Value& value);

// The outcome of comparing two values. Unknown: one of them is missing.
// Incomparable: a text that is not a number (or logical word) against a
// number or logical; equal to nothing, different from everything.
enum class Ordering : std::uint8_t { Less, Equal, Greater, Unknown, Incomparable };

Ordering Compare(const Value& a, const Value& b);

// Three-way comparison of two number (or logical) values by their exact
// values.
int CompareNumbers(const Value& a, const Value& b);

// Equality of two number (or logical) values, and the word that stands for
// one in a hash: equal values give equal words. Both rest on the one form
// of each value (Value::Number, Value::Integer).
inline bool SameNumber(const Value& a, const Value& b) {
  return a.integer == b.integer && (a.integer ? a.whole == b.whole : a.number == b.number);
}
inline std::uint64_t NumberWord(const Value& value) {
  if (value.integer) return static_cast<std::uint64_t>(value.whole);
  std::uint64_t bits = 0;
  std::memcpy(&bits, &value.number, sizeof bits);
  return bits;
}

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

// A value as text: text as is, whole numbers in their digits, other numbers
// by AppendNumber, logicals as true/false, a missing value as "".
void AppendText(std::string& out, const Value& value);

}  // namespace kelbd48f

#endif  // VANTOREL_TABLES_VALUE_H_
