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

std::size_t WriteDecimal(long number, NumberChars& text) {
  const std::to_chars_result written =
      std::to_chars(text.data, text.data + sizeof text.data, number);
  return static_cast<std::size_t>(written.ptr - text.data);
}

std::size_t WriteIntegerPart(float value, NumberChars& text) {
  const float whole = std::trunc(value);
  // -0.5 truncates to -0, which is written 0.
  return WriteFixed(whole == 0 ? 0.0f : whole, 0, text);
}

std::size_t WriteTwoDecimals(float value, NumberChars& text) {
  return WriteFixed(value, 2, text);
}

std::string DecimalText(long number) {
  NumberChars text;
  return std::string(text.data, WriteDecimal(number, text));
}

std::string IntegerPartText(float value) {
  NumberChars text;
  return std::string(text.data, WriteIntegerPart(value, text));
}

std::string TwoDecimalsText(float value) {
  NumberChars text;
  return std::string(text.data, WriteTwoDecimals(value, text));
}
