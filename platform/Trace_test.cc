#include "Trace.h"

#include <gtest/gtest.h>

namespace {

TEST(TraceLineTest, EscapesLikeCBetweenDoubleQuotes) {
  struct Case {
    std::string message;
    std::string line;
  };
  const Case cases[] = {
      {"", "\"\"\n"},
      {"resultat :", "\"resultat :\"\n"},
      {"Requete KO\n", "\"Requete KO\\n\"\n"},
      {"a\r\nb\tc", "\"a\\r\\nb\\tc\"\n"},
      {"C:\\PELKARO", "\"C:\\\\PELKARO\"\n"},
      {"say \"hi\" 'x'", "\"say \\\"hi\\\" 'x'\"\n"},
      {" ~", "\" ~\"\n"},
      // Other bytes outside printable ASCII: three octal digits, so that a
      // following digit is never read as part of the escape.
      {"\x01"
       "2",
       "\"\\0012\"\n"},
      {"\x1b", "\"\\033\"\n"},
      {"\x7f", "\"\\177\"\n"},
      {"caf\xe9", "\"caf\\351\"\n"},
      {"\xff", "\"\\377\"\n"},
      {std::string("a\0b", 3), "\"a\\000b\"\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(TraceLine(c.message), c.line);
  }
}

}  // namespace
