#include "NumberText.h"

#include <charconv>
#include <cmath>

namespace {

std::size_t WriteFixed(float value, int decimals, NumberChars& text) {
  const std::to_chars_result written = std::to_chars(text.data, text.data + sizeof text.data, value,
                                                     std::chars_format::fixed, decimals);
  return static_cast<std::size_t>(written.ptr - text.data);
}

}  // namespace

std::size_t WriteNumber(DecimalNumber number, NumberChars& text) {
  const std::to_chars_result written =
      std::to_chars(text.data, text.data + sizeof text.data, number.number);
  return static_cast<std::size_t>(written.ptr - text.data);
}

std::size_t WriteNumber(IntegerPart number, NumberChars& text) {
  const float whole = std::trunc(number.number);
  // Within the range of long long the integer is written as one, which is
  // exact (a float is a whole number there once truncated) and spares the
  // floating-point formatter; -0.5 truncates to -0, which is written 0.
  constexpr float kLongLongBound = 9.2e18f;
  if (whole > -kLongLongBound && whole < kLongLongBound) {
    const std::to_chars_result written =
        std::to_chars(text.data, text.data + sizeof text.data, static_cast<long long>(whole));
    return static_cast<std::size_t>(written.ptr - text.data);
  }
  return WriteFixed(whole, 0, text);
}

std::size_t WriteNumber(TwoDecimals number, NumberChars& text) {
  return WriteFixed(number.number, 2, text);
}
