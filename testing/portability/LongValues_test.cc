// long is 64 bits on Linux x86-64 and 32 bits on 32-bit Windows; a DAM number
// or an error code given as a long must reach SQL texts and traces with every
// digit on both.
#include <climits>

#include <gtest/gtest.h>

#include "NumberText.h"
#include "SqlText.h"
#include "Trace.h"
#include "VantorelApi.h"

namespace {

struct LongCase {
  long number;
  const char* text;
};

// The extremes of this target's long, and the values next to them, written
// out rather than computed, so that a conversion that loses a digit or
// overflows on negation shows.
const LongCase kCases[] = {
    {0, "0"},
    {1, "1"},
    {-1, "-1"},
#if LONG_MAX == 2147483647L
    {LONG_MAX, "2147483647"},
    {LONG_MAX - 1, "2147483646"},
    {LONG_MIN, "-2147483648"},
    {LONG_MIN + 1, "-2147483647"},
#else
    {LONG_MAX, "9223372036854775807"},
    {LONG_MIN, "-9223372036854775808"},
    {LONG_MIN + 1, "-9223372036854775807"},
    // Beyond 32 bits.
    {2147483648L, "2147483648"},
    {-2147483649L, "-2147483649"},
#endif
};

TEST(LongValuesTest, SqlTextWritesEveryDigit) {
  for (const LongCase& c : kCases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(SqlText("WHERE DAM = ", decimal(c.number), " AND"),
              std::string("WHERE DAM = ") + c.text + " AND");
  }
}

TEST(LongValuesTest, TraceTextWritesEveryDigit) {
  std::string traced;
  Vantorel_SetTraceSink(
      [](const char* message, void* context) { *static_cast<std::string*>(context) = message; },
      &traced);
  for (const LongCase& c : kCases) {
    SCOPED_TRACE(c.text);
    TraceMessage(decimal(c.number));
    EXPECT_EQ(traced, c.text);
  }
  Vantorel_SetTraceSink(nullptr, nullptr);
}

}  // namespace
