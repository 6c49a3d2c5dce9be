// NumberText: the decimal forms in which numbers enter SQL texts and trace
// messages. One formatter per form, so that a lookup never writes its own.
//
//   SqlText("DAM_MIN <= ", decimal(-5L))              // "DAM_MIN <= -5"
//   Trace("groupe commun =", integerPart(12.7f), "\n") // "12": a float's integer part
//   SqlText("IDGRPIEA = '", twoDecimals(3.0f), "'")   // "3.00", as "%.2f" in the C locale
//
// None of them depends on the process locale, so a host application that
// sets one cannot put a decimal comma into an SQL text.
#ifndef VANTOREL_CONNECTION_NUMBERTEXT_H_
#define VANTOREL_CONNECTION_NUMBERTEXT_H_

#include <cstddef>

// Base-10 digits with a leading "-" when negative; LONG_MIN included.
struct DecimalNumber {
  long number;
};
// The integer part of a float (truncated toward zero) in base 10, written in
// full however large; -0.5 gives "0".
struct IntegerPart {
  float number;
};
// A float with two decimals, rounded as printf's "%.2f" does in the C locale;
// written in full however large.
struct TwoDecimals {
  float number;
};

inline DecimalNumber decimal(long number) {
  return {number};
}
inline IntegerPart integerPart(float number) {
  return {number};
}
inline TwoDecimals twoDecimals(float number) {
  return {number};
}

// Room for the longest of these texts (39 digits of a float, a sign, a point
// and two decimals) and its NUL byte, for writing one without an allocation.
struct NumberChars {
  char data[49];
};
// The texts written into `text`, not ended by a NUL byte; each gives its
// length.
std::size_t WriteNumber(DecimalNumber number, NumberChars& text);
std::size_t WriteNumber(IntegerPart number, NumberChars& text);
std::size_t WriteNumber(TwoDecimals number, NumberChars& text);

// A number as a trace message of its own, in Trace(...) as any message
// (Trace.h): its text is made only where a message is listened to, so that
// a lookup that traces numbers costs no formatting when nobody listens.
void TraceMessage(DecimalNumber number);
void TraceMessage(IntegerPart number);
void TraceMessage(TwoDecimals number);

#endif  // VANTOREL_CONNECTION_NUMBERTEXT_H_
