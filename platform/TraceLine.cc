/*
 * Escapes a message byte by byte in a single pass, so that one holding line feeds or quotes still
 * fills exactly one line.
 */
#include "Trace.h"

std::string TraceLine(const std::string& message) {
  static const char kDigits[] = "01234567";
  std::string line = "\"";
  // Unsigned, so that bytes from 0x80 up cannot index kDigits negatively.
  for (unsigned char c : message) {
    switch (c) {
      case '\n':
        line += "\\n";
        break;
      case '\r':
        line += "\\r";
        break;
      case '\t':
        line += "\\t";
        break;
      case '\\':
        line += "\\\\";
        break;
      case '"':
        line += "\\\"";
        break;
      default:
        if (c >= 0x20 && c < 0x7F) {
          line += static_cast<char>(c);
        } else {
          // Three octal digits, unlike \x, cannot swallow a following digit.
          line += '\\';
          // Needs no mask: at most 3 for a byte. 0x1B gives 0, 3, 3: \033.
          line += kDigits[c >> 6];
          line += kDigits[(c >> 3) & 7];
          line += kDigits[c & 7];
        }
    }
  }
  line += "\"\n";
  return line;
}
