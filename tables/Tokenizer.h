// Tokenizer: splits an SQL text into words, literals and punctuation.
//
//   std::vector<Token> tokens;
//   std::string error;
//   Tokenize("SELECT A FROM T WHERE B = 'P'AND C<=5", tokens, error);
//   // SELECT A FROM T WHERE B = 'P' AND C <= 5, then an End token
//
// Blanks, tabs, CR, LF and comments ("-- ..." to the end of the line,
// "/* ... */") separate words; punctuation, quotes and operators need no
// blank beside them. A word is a run of letters, digits, '_' and bytes from
// 0x80 up, not starting with a digit.
//
// Error texts name the place of the fault as "line L, column C": lines end
// at LF and are counted from 1, columns count bytes from 1 (a tab is one
// column), so that a caret can be put under the text.
#ifndef VANTOREL_TABLES_TOKENIZER_H_
#define VANTOREL_TABLES_TOKENIZER_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kelbd48f {

enum class TokenKind : std::uint8_t {
  Word,    // keyword or name
  Text,    // '...': text is the body, with any '' left doubled
  Number,  // 12, 2.50, .5, 1e3 (no sign: a minus is its own token)
  LeftParen,
  RightParen,
  Comma,
  Star,
  Semicolon,
  Minus,
  Equal,
  NotEqual,  // <> or !=
  Less,
  LessEqual,
  Greater,
  GreaterEqual,
  End,
};

// The words of the grammar, matched without regard to case. They cannot
// serve as names.
enum class Keyword : std::uint8_t {
  None,
  Select,
  Distinct,
  All,
  From,
  Where,
  Order,
  By,
  Asc,
  Desc,
  As,
  And,
  Or,
  Not,
  Between,
  In,
  Is,
  Null,
  Like,
  Limit,
};

// 16 bytes, places in the text held in 32 bits: a text may hold about one
// token per byte, all of them made before the parser can refuse what they
// say.
struct Token {
  std::uint32_t start;   // where `text` starts in the SQL text
  std::uint32_t length;  // of `text`
  // Text and Number: the literal's place among the parameters of the
  // statement's shape (see Shape.h), or kNotParameter.
  std::uint32_t parameter;
  TokenKind kind;
  Keyword keyword;     // Word only: the keyword it is, or None for a name
  bool doubled_quote;  // Text only: the body holds '' to undouble

  // The token as written (for Text: the body), in `sql`, the text it was
  // read from.
  std::string_view text(std::string_view sql) const {
    return std::string_view(sql.data() + start, length);
  }
  // Where it starts in the SQL text (for Text: its opening quote).
  std::size_t offset() const { return kind == TokenKind::Text ? start - 1 : start; }
};
constexpr std::uint32_t kNotParameter = 0xFFFFFFFF;

// False with `error` set when the text is longer than kMaxSqlBytes (see
// Limits.h).
bool CheckSqlLength(std::string_view sql, std::string& error);

// False with `error` set when the text is too long (CheckSqlLength), holds
// an unclosed quote or comment, or a byte that starts no token.
bool Tokenize(std::string_view sql, std::vector<Token>& tokens, std::string& error);

// Where the number starting at `start` (a digit, or '.' and a digit) ends.
std::size_t NumberEnd(std::string_view sql, std::size_t start);
// Where the text literal opened at `start` ends (after its closing quote),
// with `doubled_quote` set when its body holds ''; npos when not closed.
std::size_t TextEnd(std::string_view sql, std::size_t start, bool& doubled_quote);
// Whether `c` may be part of a word (a number running into one is a fault).
bool IsWordByte(char c);

// "line L, column C" of `offset` in `sql`, as error texts give a place.
std::string PlaceInText(std::string_view sql, std::size_t offset);

}  // namespace kelbd48f

#endif  // VANTOREL_TABLES_TOKENIZER_H_
