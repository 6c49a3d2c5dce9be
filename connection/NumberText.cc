#include "NumberText.h"

#include <charconv>
#include <cmath>

namespace {

// Room for the longest fixed-point text of a float (39 digits, a sign, a
// point and two decimals) and of a long.
constexpr int kTextSize = 48;

std::string FixedText(float value, int decimals) {
  char text[kTextSize];
  const std::to_chars_result written =
      std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, decimals);
  return std::string(text, written.ptr);
}

}  // namespace

std::string DecimalText(long number) {
  char text[kTextSize];
  const std::to_chars_result written = std::to_chars(text, text + sizeof text, number);
  return std::string(text, written.ptr);
}

std::string IntegerPartText(float value) {
  const float whole = std::trunc(value);
  if (whole == 0) return "0";  // -0.5 truncates to -0, which is written 0
  return FixedText(whole, 0);
}

std::string TwoDecimalsText(float value) {
  return FixedText(value, 2);
}
