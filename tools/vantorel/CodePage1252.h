// Conversion between code page 1252, the byte encoding of every value in an
// engine database, and UTF-8, the encoding of the terminal.
//
//   std::string shown = Utf8FromCp1252("Fran\xE7" "ais");   // "Français" in UTF-8
//   std::string key;
//   std::string error;
//   if (!Cp1252FromUtf8("\xE2\x82\xAC", key, error)) { /* error says why */ }
//   // key is "\x80", the euro sign
//
// Every byte has a character: the five bytes that code page 1252 leaves
// undefined (0x81, 0x8D, 0x8F, 0x90, 0x9D) stand for the control characters
// of the same number (U+0081 ...), as Windows converts them, so any value
// goes to UTF-8 and back unchanged.
#ifndef VANTOREL_TOOLS_VANTOREL_CODEPAGE1252_H_
#define VANTOREL_TOOLS_VANTOREL_CODEPAGE1252_H_

#include <string>

// The UTF-8 text of code page 1252 bytes; never fails.
std::string Utf8FromCp1252(const std::string& bytes);

// The code page 1252 bytes of a UTF-8 text. false, with `bytes` unchanged and
// `error` telling the byte offset and the fault, when the text is not valid
// UTF-8 or holds a character that code page 1252 has not.
bool Cp1252FromUtf8(const std::string& utf8, std::string& bytes, std::string& error);

// Whether code page 1252 leaves the byte undefined: 0x81, 0x8D, 0x8F, 0x90
// and 0x9D, which stand for control characters.
bool IsUndefinedInCp1252(unsigned char byte);

// The length of the UTF-8 character that starts at byte `at` (1 for ASCII,
// 2 to 4 for a multi-byte sequence); 0 when the bytes there are not UTF-8.
std::size_t Utf8SequenceAt(const std::string& text, std::size_t at);

// The number of characters of a UTF-8 text (for column widths).
std::size_t Utf8Length(const std::string& utf8);

#endif  // VANTOREL_TOOLS_VANTOREL_CODEPAGE1252_H_
