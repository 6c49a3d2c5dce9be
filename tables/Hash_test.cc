// The keyed hash of texts: every length read as the encoding describes it
// (the words built here byte by byte, whatever path the hash takes for a
// length), and texts that differ only in their length or in where a key's
// values split hashing apart.
#include "Hash.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace {

using kelbd48f::KeyedHash;

// The words of `text`, one byte at a time: its length (255 and a word of
// its own from 255 on) over its first 7 bytes, then 8 bytes a word, the
// last one padded with zeros.
std::vector<std::uint64_t> WordsOf(const std::string& text) {
  const std::size_t size = text.size();
  const auto byte = [&text](std::size_t i) {
    return static_cast<std::uint64_t>(static_cast<unsigned char>(text[i]));
  };
  std::uint64_t first = static_cast<std::uint64_t>(size < 255 ? size : 255) << 56;
  for (std::size_t i = 0; i < 7 && i < size; ++i) first |= byte(i) << (8 * i);
  std::vector<std::uint64_t> words{first};
  if (size >= 255) words.push_back(size);
  for (std::size_t at = 7; at < size; at += 8) {
    std::uint64_t word = 0;
    for (std::size_t i = 0; i < 8 && at + i < size; ++i) word |= byte(at + i) << (8 * i);
    words.push_back(word);
  }
  return words;
}

std::uint64_t HashOfWords(const std::vector<std::uint64_t>& words) {
  KeyedHash hash;
  for (std::uint64_t word : words) hash.AddWord(word);
  return hash.Finish();
}

// Bytes that tell every place apart, the high bit set in some.
std::string Text(std::size_t size) {
  std::string text;
  for (std::size_t i = 0; i < size; ++i) text += static_cast<char>(0x41 + (i * 37) % 190);
  return text;
}

TEST(KeyedHash, EveryLengthHashesItsWords) {
  std::vector<std::size_t> sizes;
  for (std::size_t size = 0; size <= 40; ++size) sizes.push_back(size);
  for (std::size_t size : {253, 254, 255, 256, 300}) sizes.push_back(size);
  for (std::size_t size : sizes) {
    const std::string text = Text(size);
    // Read out of a larger buffer, so that a load past the text's end
    // would take in bytes of its own.
    const std::string padded = text + "\xff\xff\xff\xff\xff\xff\xff\xff";
    KeyedHash hash;
    hash.AddText(std::string_view(padded.data(), size));
    EXPECT_EQ(hash.Finish(), HashOfWords(WordsOf(text))) << size << " bytes";
  }
}

TEST(KeyedHash, TextsThatDifferOnlyInLengthOrSplitDiffer) {
  const std::string nul(1, '\0');
  struct Case {
    std::vector<std::string> a;
    std::vector<std::string> b;
  };
  const Case cases[] = {
      {{"C000004"}, {"C000004" + nul}},
      {{"C0000042"}, {"C0000042" + nul}},
      {{"C00000420000000"}, {"C00000420000000" + nul}},
      {{"C000004200000000"}, {"C00000420000000"}},
      {{"V00001", "S02"}, {"V00001S", "02"}},
      {{"V0000100", "S02"}, {"V00001", "00S02"}},
      {{""}, {nul}},
  };
  for (const Case& c : cases) {
    KeyedHash a;
    KeyedHash b;
    for (const std::string& text : c.a) a.AddText(text);
    for (const std::string& text : c.b) b.AddText(text);
    EXPECT_NE(a.Finish(), b.Finish()) << c.a[0] << " against " << c.b[0];
  }
}

}  // namespace
