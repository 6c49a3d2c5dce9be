#include "Value.h"

#include <charconv>
#include <cmath>
#include <cstring>

namespace kelbd48f {

const char* ColumnTypeName(ColumnType type) {
  switch (type) {
    case ColumnType::Number:
      return "number";
    case ColumnType::Logical:
      return "logical";
    case ColumnType::Text:
      break;
  }
  return "text";
}

namespace {

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

// Length of the run of digits at text[at...].
std::size_t DigitRun(std::string_view text, std::size_t at) {
  std::size_t end = at;
  while (end < text.size() && IsDigit(text[end])) ++end;
  return end - at;
}

// Whether a decimal that from_chars found out of range is too small
// (rather than too large) for a double: its first significant digit stands
// below the units, counting the exponent.
bool BelowOne(std::string_view text, std::size_t body, std::size_t integer_digits,
              std::size_t exponent_at) {
  long long place = 0;  // of the first significant digit: 0 for the units
  std::size_t at = body;
  for (; at < body + integer_digits && text[at] == '0'; ++at) {
  }
  if (at < body + integer_digits) {
    place = static_cast<long long>(body + integer_digits - at) - 1;
  } else {
    place = -1;
    for (at = body + integer_digits + 1; at < text.size() && text[at] == '0'; ++at) --place;
  }
  // The exponent's digits all count, up to a size that no count of leading
  // zeros can make up for (more zeros than that are more bytes than there
  // is memory): a large exponent after many zeros is large, not small.
  constexpr long long kHugeExponent = 100000000000000000LL;
  long long exponent = 0;
  if (exponent_at < text.size()) {
    std::size_t digit = exponent_at + 1;
    const bool negative = text[digit] == '-';
    if (text[digit] == '+' || text[digit] == '-') ++digit;
    for (; digit < text.size() && exponent < kHugeExponent; ++digit) {
      exponent = exponent * 10 + (text[digit] - '0');
    }
    if (negative) exponent = -exponent;
  }
  return place + exponent < 0;
}

}  // namespace

bool ParseDecimal(std::string_view text, double& value) {
  std::size_t at = 0;
  bool negative = false;
  if (at < text.size() && (text[at] == '+' || text[at] == '-')) {
    negative = text[at] == '-';
    ++at;
  }
  const std::size_t body = at;
  const std::size_t integer_digits = DigitRun(text, at);
  at += integer_digits;
  std::size_t fraction_digits = 0;
  if (at < text.size() && text[at] == '.') {
    fraction_digits = DigitRun(text, at + 1);
    at += 1 + fraction_digits;
  }
  if (integer_digits + fraction_digits == 0) return false;
  const std::size_t exponent_at = at;
  if (at < text.size() && (text[at] == 'e' || text[at] == 'E')) {
    std::size_t exponent = at + 1;
    if (exponent < text.size() && (text[exponent] == '+' || text[exponent] == '-')) ++exponent;
    const std::size_t exponent_digits = DigitRun(text, exponent);
    if (exponent_digits == 0) return false;
    at = exponent + exponent_digits;
  }
  if (at != text.size()) return false;

  double result = 0;
  if (at == body + integer_digits && integer_digits <= 15) {
    // Plain integers of up to 15 digits are exact in a double: the common
    // case of table files, read without the general conversion.
    std::int64_t whole = 0;
    for (std::size_t i = body; i < at; ++i) whole = whole * 10 + (text[i] - '0');
    result = static_cast<double>(whole);
  } else {
    // from_chars takes no '+' and, unlike strtod, ignores the C locale.
    const char* first = text.data() + body;
    const char* last = text.data() + text.size();
    const auto parsed = std::from_chars(first, last, result, std::chars_format::general);
    if (parsed.ec == std::errc::result_out_of_range && parsed.ptr == last &&
        BelowOne(text, body, integer_digits, exponent_at)) {
      // Too small for a double: the nearest one is zero, as strtod reads it.
      result = 0;
    } else if (parsed.ec != std::errc() || parsed.ptr != last || !std::isfinite(result)) {
      return false;
    }
  }
  if (negative) result = -result;
  value = result == 0 ? 0.0 : result;
  return true;
}

Value Value::Number(double number) {
  Value value;
  value.type = ColumnType::Number;
  // Every double from -2^63 up to (not including) 2^63 that has no fraction
  // is a 64-bit integer exactly.
  constexpr double kTwoTo63 = 9223372036854775808.0;
  if (number >= -kTwoTo63 && number < kTwoTo63 && number == std::trunc(number)) {
    value.integer = true;
    value.whole = static_cast<std::int64_t>(number);
    value.number = number == 0 ? 0.0 : number;  // no negative zero
  } else {
    value.number = number;
  }
  return value;
}

Value Value::Integer(std::int64_t whole) {
  Value value;
  value.type = ColumnType::Number;
  value.integer = true;
  value.whole = whole;
  value.number = static_cast<double>(whole);
  return value;
}

bool ParseNumber(std::string_view text, Value& value) {
  // Digits alone, with an optional sign, read as an integer, digit for
  // digit: a double has no room for every such integer beyond 2^53.
  const bool negative = !text.empty() && text[0] == '-';
  const std::size_t first = !text.empty() && (text[0] == '-' || text[0] == '+') ? 1 : 0;
  if (first < text.size() && DigitRun(text, first) == text.size() - first) {
    constexpr std::uint64_t kLargest = 9223372036854775807ULL;  // its negative, one more
    std::uint64_t magnitude = 0;
    bool fits = true;
    for (std::size_t i = first; i < text.size() && fits; ++i) {
      const unsigned digit = static_cast<unsigned>(text[i] - '0');
      fits = magnitude <= (kLargest + 1 - digit) / 10;
      magnitude = magnitude * 10 + digit;
    }
    if (fits && (negative || magnitude <= kLargest)) {
      value = Value::Integer(negative ? static_cast<std::int64_t>(0 - magnitude)
                                      : static_cast<std::int64_t>(magnitude));
      return true;
    }
  }
  double number = 0;
  if (!ParseDecimal(text, number)) return false;
  value = Value::Number(number);
  return true;
}

bool ParseLogical(std::string_view text, bool& value) {
  auto equals = [&](const char* word) {
    const std::size_t length = std::strlen(word);
    if (text.size() != length) return false;
    for (std::size_t i = 0; i < length; ++i) {
      char c = text[i];
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
      if (c != word[i]) return false;
    }
    return true;
  };
  if (equals("true")) {
    value = true;
    return true;
  }
  if (equals("false")) {
    value = false;
    return true;
  }
  return false;
}

void AppendNumber(std::string& out, double value) {
  char buffer[400];
  std::to_chars_result written;
  const double magnitude = std::fabs(value);
  if (value == 0) {
    out += '0';
    return;
  }
  if (magnitude < 1e15 && value == std::trunc(value)) {
    written = std::to_chars(buffer, buffer + sizeof buffer, static_cast<std::int64_t>(value));
  } else if (magnitude >= 1e21 || magnitude < 1e-6) {
    written = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific);
  } else {
    written = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
  }
  out.append(buffer, written.ptr);
}

int CompareBytes(std::string_view a, std::string_view b) {
  const std::size_t common = a.size() < b.size() ? a.size() : b.size();
  if (common != 0) {
    const int order = std::memcmp(a.data(), b.data(), common);
    if (order != 0) return order;
  }
  return a.size() < b.size() ? -1 : (a.size() > b.size() ? 1 : 0);
}

namespace {

// The number that `value` stands for when compared with a value of type
// `other`; false when a text reads as no number (nor, against a logical, as
// true/false).
bool NumericReading(const Value& value, ColumnType other, Value& number) {
  if (value.type != ColumnType::Text) {
    number = value;
    return true;
  }
  bool logical = false;
  if (other == ColumnType::Logical && ParseLogical(value.text, logical)) {
    number = Value::Integer(logical ? 1 : 0);
    return true;
  }
  return ParseNumber(value.text, number);
}

// A whole number against a double, exactly.
int CompareWholeToDouble(std::int64_t whole, double number) {
  constexpr double kTwoTo63 = 9223372036854775808.0;
  if (number >= kTwoTo63) return -1;
  if (number < -kTwoTo63) return 1;
  const double floor = std::floor(number);  // within 64 bits: exact
  const std::int64_t below = static_cast<std::int64_t>(floor);
  if (whole != below) return whole < below ? -1 : 1;
  return floor == number ? 0 : -1;  // a fraction above `below`
}

}  // namespace

int CompareNumbers(const Value& a, const Value& b) {
  if (a.integer && b.integer) return a.whole < b.whole ? -1 : (a.whole > b.whole ? 1 : 0);
  if (a.integer) return CompareWholeToDouble(a.whole, b.number);
  if (b.integer) return -CompareWholeToDouble(b.whole, a.number);
  return a.number < b.number ? -1 : (a.number > b.number ? 1 : 0);
}

Ordering Compare(const Value& a, const Value& b) {
  if (a.null || b.null) return Ordering::Unknown;
  if (a.type == ColumnType::Text && b.type == ColumnType::Text) {
    const int order = CompareBytes(a.text, b.text);
    return order < 0 ? Ordering::Less : (order > 0 ? Ordering::Greater : Ordering::Equal);
  }
  Value x;
  Value y;
  if (!NumericReading(a, b.type, x) || !NumericReading(b, a.type, y)) {
    return Ordering::Incomparable;
  }
  const int order = CompareNumbers(x, y);
  return order < 0 ? Ordering::Less : (order > 0 ? Ordering::Greater : Ordering::Equal);
}

bool SameNameFolded(std::string_view a, std::string_view b) {
  for (std::size_t i = 0; i < a.size(); ++i) {
    char x = a[i];
    char y = b[i];
    if (x >= 'a' && x <= 'z') x = static_cast<char>(x - 'a' + 'A');
    if (y >= 'a' && y <= 'z') y = static_cast<char>(y - 'a' + 'A');
    if (x != y) return false;
  }
  return true;
}

void AppendText(std::string& out, const Value& value) {
  if (value.null) return;
  switch (value.type) {
    case ColumnType::Text:
      out.append(value.text.data(), value.text.size());
      break;
    case ColumnType::Number:
      if (value.integer) {
        char digits[24];
        out.append(digits, std::to_chars(digits, digits + sizeof digits, value.whole).ptr);
      } else {
        AppendNumber(out, value.number);
      }
      break;
    case ColumnType::Logical:
      out += value.number != 0 ? "true" : "false";
      break;
  }
}

}  // namespace kelbd48f
