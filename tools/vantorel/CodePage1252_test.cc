/*
 * Tests the conversion in both directions: a round trip over all 256 byte values, single
 * characters with their expected UTF-8, and texts that must be refused. The refused texts pin down
 * the exact wording of the messages, so a change of wording in Cp1252FromUtf8 has to be made here
 * too.
 */
#include "CodePage1252.h"

#include <gtest/gtest.h>

namespace {

TEST(CodePage1252Test, EveryByteGoesToUtf8AndBackUnchanged) {
  std::string all;
  // Appending byte by byte keeps the zero byte, at which a string literal would end.
  for (int byte = 0; byte < 256; ++byte) all += static_cast<char>(byte);
  std::string back, error;
  ASSERT_TRUE(Cp1252FromUtf8(Utf8FromCp1252(all), back, error)) << error;
  EXPECT_EQ(back, all);
  // Each byte stands for one character, whatever number of UTF-8 bytes it takes.
  EXPECT_EQ(Utf8Length(Utf8FromCp1252(all)), 256u);
}

TEST(CodePage1252Test, BytesHaveTheirWindowsCharacters) {
  struct Case {
    const char* cp1252;
    const char* utf8;
  };
  // The last case is split into two literals because a hex escape takes in every hex digit after
  // it: the "a" of "ais" would become part of \xE7.
  const Case cases[] = {
      {"A", "A"},
      {"\x80", "\xE2\x82\xAC"},  // euro sign
      {"\x81", "\xC2\x81"},      // undefined: the control character of the same number
      {"\x8D", "\xC2\x8D"},
      {"\x8F", "\xC2\x8F"},
      {"\x90", "\xC2\x90"},
      {"\x9D", "\xC2\x9D"},
      {"\x8A", "\xC5\xA0"},      // S with caron
      {"\x92", "\xE2\x80\x99"},  // right single quotation mark
      {"\x99", "\xE2\x84\xA2"},  // trade mark sign
      {"\x9F", "\xC5\xB8"},      // Y with diaeresis
      {"\xA0", "\xC2\xA0"},
      {"\xE9", "\xC3\xA9"},  // e acute
      {"\xFF", "\xC3\xBF"},
      {"Fran\xE7"
       "ais",
       "Fran\xC3\xA7"
       "ais"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.utf8);
    EXPECT_EQ(Utf8FromCp1252(c.cp1252), c.utf8);
    std::string bytes, error;
    EXPECT_TRUE(Cp1252FromUtf8(c.utf8, bytes, error)) << error;
    EXPECT_EQ(bytes, c.cp1252);
  }
}

TEST(CodePage1252Test, TextThatCannotBeConvertedIsRefusedWithItsPlace) {
  struct Case {
    const char* utf8;
    const char* error;
  };
  // Offsets count from 1 and name the start of the faulty sequence: "ok" with a truncated sequence
  // reports byte 3, not the end of the text.
  const Case cases[] = {
      {"ab\xE4\xB8\xAD", "character U+4E2D at byte 3 has no code page 1252 form"},
      {"\xC4\x80", "character U+0100 at byte 1 has no code page 1252 form"},
      {"\xF0\x9F\x98\x80", "character U+1F600 at byte 1 has no code page 1252 form"},
      {"a\x80", "byte 2 is not valid UTF-8"},             // stray continuation byte
      {"\xE9t\xE9", "byte 1 is not valid UTF-8"},         // code page 1252 bytes given as UTF-8
      {"\xC0\xAF", "byte 1 is not valid UTF-8"},          // overlong
      {"\xED\xA0\x80", "byte 1 is not valid UTF-8"},      // surrogate
      {"ok\xE2\x82", "byte 3 is not valid UTF-8"},        // truncated
      {"\xF4\x90\x80\x80", "byte 1 is not valid UTF-8"},  // beyond U+10FFFF
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.utf8);
    // The preset value shows that a failed conversion leaves the output alone.
    std::string bytes = "unchanged", error;
    EXPECT_FALSE(Cp1252FromUtf8(c.utf8, bytes, error));
    EXPECT_EQ(error, c.error);
    EXPECT_EQ(bytes, "unchanged");
  }
}

}  // namespace
