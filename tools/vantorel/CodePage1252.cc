/*
 * Converts between code page 1252 bytes and UTF-8 by way of code points. Towards UTF-8, each byte
 * is looked up and then encoded, which cannot fail. The other way, a strict decoder reads one
 * character at a time and a reverse lookup finds its byte; the first failure ends the conversion
 * with a message that counts bytes from 1. One table of 32 characters serves both directions,
 * which is what makes them exact inverses.
 */
#include "CodePage1252.h"

#include <cstdio>
#include <utility>

namespace {

// Characters of the bytes 0x80 to 0x9F; from 0xA0 on a byte is its own
// character (Latin-1), below 0x80 it is ASCII.
const char16_t kHighControls[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,  // 80-87
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,  // 88-8F
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 90-97
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,  // 98-9F
};

// The table maps the undefined bytes to their own numbers, so 0x81 gives U+0081.
char32_t CharacterOf(unsigned char byte) {
  if (byte >= 0x80 && byte < 0xA0) return kHighControls[byte - 0x80];
  return byte;
}

// The byte of a character, or -1 when code page 1252 has none.
int ByteOf(char32_t character) {
  // Characters U+0080 to U+009F must not pass here. U+0081 is found in the table below as byte
  // 0x81, while U+0080 is not there and gives -1.
  if (character < 0x80 || (character >= 0xA0 && character <= 0xFF)) {
    return static_cast<int>(character);
  }
  for (int i = 0; i < 32; ++i) {
    if (kHighControls[i] == character) return 0x80 + i;
  }
  return -1;
}

// Three bytes are enough, because the highest character that CharacterOf returns is U+2122. The
// euro sign, U+20AC, becomes E2 82 AC.
void AppendUtf8(char32_t c, std::string& out) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

std::string CodePointText(char32_t c) {
  char text[16];
  std::snprintf(text, sizeof text, "U+%04X", static_cast<unsigned>(c));
  return text;
}

// Decodes the character at `at`, moving `at` past it; false for a byte
// sequence that is not UTF-8 (stray continuation byte, truncated or
// overlong sequence, surrogate, beyond U+10FFFF).
bool DecodeUtf8(const std::string& text, std::size_t& at, char32_t& character) {
  // Plain char may be signed, which would spoil the comparisons and shifts below.
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(at);
  int length;
  char32_t minimum;
  if (lead < 0x80) {
    character = lead;
    ++at;
    return true;
  } else if ((lead & 0xE0) == 0xC0) {
    length = 2, minimum = 0x80, character = lead & 0x1F;
  } else if ((lead & 0xF0) == 0xE0) {
    length = 3, minimum = 0x800, character = lead & 0x0F;
  } else if ((lead & 0xF8) == 0xF0) {
    length = 4, minimum = 0x10000, character = lead & 0x07;
  } else {
    return false;
  }
  // This has to precede the loop, which reads up to length - 1 bytes after the lead.
  if (at + length > text.size()) return false;
  for (int i = 1; i < length; ++i) {
    if ((byte(at + i) & 0xC0) != 0x80) return false;
    character = (character << 6) | (byte(at + i) & 0x3F);
  }
  // The minimum catches overlong forms: C0 AF decodes to 0x2F, below the 0x80 that a two-byte
  // sequence must reach.
  if (character < minimum || character > 0x10FFFF || (character >= 0xD800 && character <= 0xDFFF)) {
    return false;
  }
  // `at` moves on success alone, but `character` may have been overwritten by a failed attempt.
  at += length;
  return true;
}

}  // namespace

std::string Utf8FromCp1252(const std::string& bytes) {
  std::string out;
  out.reserve(bytes.size());
  for (char byte : bytes) AppendUtf8(CharacterOf(static_cast<unsigned char>(byte)), out);
  return out;
}

bool Cp1252FromUtf8(const std::string& utf8, std::string& bytes, std::string& error) {
  std::string out;
  out.reserve(utf8.size());
  for (std::size_t at = 0; at < utf8.size();) {
    // DecodeUtf8 moves `at`, so the start is kept for the messages.
    const std::size_t start = at;
    char32_t character;
    if (!DecodeUtf8(utf8, at, character)) {
      error = "byte " + std::to_string(start + 1) + " is not valid UTF-8";
      return false;
    }
    const int byte = ByteOf(character);
    if (byte < 0) {
      error = "character " + CodePointText(character) + " at byte " + std::to_string(start + 1) +
              " has no code page 1252 form";
      return false;
    }
    out += static_cast<char>(byte);
  }
  bytes = std::move(out);
  return true;
}

std::size_t Utf8SequenceAt(const std::string& text, std::size_t at) {
  std::size_t end = at;
  char32_t character;
  return at < text.size() && DecodeUtf8(text, end, character) ? end - at : 0;
}

std::size_t Utf8Length(const std::string& utf8) {
  std::size_t length = 0;
  for (char byte : utf8) {
    // Continuation bytes are skipped, so the 9 bytes of "Français" count as 8. The text is not
    // checked for validity.
    if ((static_cast<unsigned char>(byte) & 0xC0) != 0x80) ++length;
  }
  return length;
}

bool IsUndefinedInCp1252(unsigned char byte) {
  // An undefined byte is one of this range that the table maps to itself; 0x80 maps to U+20AC and
  // so is defined.
  return byte >= 0x80 && byte < 0xA0 && CharacterOf(byte) == byte;
}
