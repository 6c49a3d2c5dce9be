// NumberText: the decimal forms in which numbers enter SQL texts and trace
// messages. One formatter per form, so that a lookup never writes its own.
//
//   DecimalText(-5L)          // "-5"
//   IntegerPartText(12.7f)    // "12"  (a float as the text of its integer part)
//   TwoDecimalsText(3.0f)     // "3.00" (as "%.2f" in the C locale)
//
// None of them depends on the process locale, so a host application that
// sets one cannot put a decimal comma into an SQL text.
#ifndef VANTOREL_CONNECTION_NUMBERTEXT_H_
#define VANTOREL_CONNECTION_NUMBERTEXT_H_

#include <cstddef>
#include <string>

// Base-10 digits with a leading "-" when negative; LONG_MIN included.
std::string DecimalText(long number);
// The integer part of `value` (truncated toward zero) in base 10, written in
// full however large; -0.5 gives "0".
std::string IntegerPartText(float value);
// `value` with two decimals, rounded as printf's "%.2f" does in the C locale;
// written in full however large.
std::string TwoDecimalsText(float value);

// Room for the longest of these texts (39 digits of a float, a sign, a point
// and two decimals), for writing one without an allocation.
struct NumberChars {
  char data[48];
};
// The same texts written into `text`, not ended by a NUL byte; each gives
// its length.
std::size_t WriteDecimal(long number, NumberChars& text);
std::size_t WriteIntegerPart(float value, NumberChars& text);
std::size_t WriteTwoDecimals(float value, NumberChars& text);

#endif  // VANTOREL_CONNECTION_NUMBERTEXT_H_
