#include "Tokenizer.h"

#include <cstdio>

#include "Value.h"

namespace kelbd48f {

namespace {

bool IsBlank(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}
bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}
bool IsWordStart(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' ||
         static_cast<unsigned char>(c) >= 0x80;
}
bool IsWordPart(char c) {
  return IsWordStart(c) || IsDigit(c);
}

struct KeywordName {
  std::string_view name;
  Keyword keyword;
};
constexpr KeywordName kKeywords[] = {
    {"SELECT", Keyword::Select}, {"DISTINCT", Keyword::Distinct}, {"ALL", Keyword::All},
    {"FROM", Keyword::From},     {"WHERE", Keyword::Where},       {"ORDER", Keyword::Order},
    {"BY", Keyword::By},         {"ASC", Keyword::Asc},           {"DESC", Keyword::Desc},
    {"AS", Keyword::As},         {"AND", Keyword::And},           {"OR", Keyword::Or},
    {"NOT", Keyword::Not},       {"BETWEEN", Keyword::Between},   {"IN", Keyword::In},
    {"IS", Keyword::Is},         {"NULL", Keyword::Null},         {"LIKE", Keyword::Like}};

Keyword KeywordOf(std::string_view word) {
  if (word.size() < 2 || word.size() > 8) return Keyword::None;
  for (const KeywordName& candidate : kKeywords) {
    if (SameName(word, candidate.name)) return candidate.keyword;
  }
  return Keyword::None;
}

}  // namespace

bool Tokenize(std::string_view sql, std::vector<Token>& tokens, std::string& error) {
  tokens.clear();
  std::size_t at = 0;
  const std::size_t size = sql.size();
  auto push = [&](TokenKind kind, std::size_t start, std::size_t length) {
    tokens.push_back(Token{kind, sql.substr(start, length), start, false, Keyword::None});
    at = start + length;
  };
  while (at < size) {
    const char c = sql[at];
    if (IsBlank(c)) {
      ++at;
      continue;
    }
    const std::size_t start = at;
    if (IsWordStart(c)) {
      std::size_t end = at + 1;
      while (end < size && IsWordPart(sql[end])) ++end;
      push(TokenKind::Word, start, end - start);
      tokens.back().keyword = KeywordOf(tokens.back().text);
    } else if (IsDigit(c) || (c == '.' && at + 1 < size && IsDigit(sql[at + 1]))) {
      std::size_t end = at;
      while (end < size && IsDigit(sql[end])) ++end;
      if (end < size && sql[end] == '.') {
        ++end;
        while (end < size && IsDigit(sql[end])) ++end;
      }
      if (end < size && (sql[end] == 'e' || sql[end] == 'E')) {
        std::size_t exponent = end + 1;
        if (exponent < size && (sql[exponent] == '+' || sql[exponent] == '-')) ++exponent;
        if (exponent < size && IsDigit(sql[exponent])) {
          end = exponent;
          while (end < size && IsDigit(sql[end])) ++end;
        }
      }
      if (end < size && IsWordPart(sql[end])) {
        error = "number at offset " + std::to_string(start) + " runs into a word";
        return false;
      }
      push(TokenKind::Number, start, end - start);
    } else if (c == '\'') {
      std::size_t end = at + 1;
      bool doubled = false;
      for (;;) {
        if (end >= size) {
          error = "text literal opened at offset " + std::to_string(start) + " is not closed";
          return false;
        }
        if (sql[end] == '\'') {
          if (end + 1 < size && sql[end + 1] == '\'') {
            doubled = true;
            end += 2;
            continue;
          }
          break;
        }
        ++end;
      }
      tokens.push_back(Token{TokenKind::Text, sql.substr(start + 1, end - start - 1), start,
                             doubled, Keyword::None});
      at = end + 1;
    } else {
      const char next = at + 1 < size ? sql[at + 1] : '\0';
      switch (c) {
        case '(':
          push(TokenKind::LeftParen, start, 1);
          break;
        case ')':
          push(TokenKind::RightParen, start, 1);
          break;
        case ',':
          push(TokenKind::Comma, start, 1);
          break;
        case '*':
          push(TokenKind::Star, start, 1);
          break;
        case ';':
          push(TokenKind::Semicolon, start, 1);
          break;
        case '-':
          push(TokenKind::Minus, start, 1);
          break;
        case '=':
          push(TokenKind::Equal, start, 1);
          break;
        case '<':
          if (next == '=') {
            push(TokenKind::LessEqual, start, 2);
          } else if (next == '>') {
            push(TokenKind::NotEqual, start, 2);
          } else {
            push(TokenKind::Less, start, 1);
          }
          break;
        case '>':
          if (next == '=') {
            push(TokenKind::GreaterEqual, start, 2);
          } else {
            push(TokenKind::Greater, start, 1);
          }
          break;
        case '!':
          if (next == '=') {
            push(TokenKind::NotEqual, start, 2);
            break;
          }
          [[fallthrough]];
        default: {
          // A control byte is shown by its code, the rest as written.
          char shown[16];
          const unsigned byte = static_cast<unsigned char>(c);
          if (byte < 0x20) {
            std::snprintf(shown, sizeof shown, "byte 0x%02X", byte);
          } else {
            std::snprintf(shown, sizeof shown, "character '%c'", c);
          }
          error = std::string("unexpected ") + shown + " at offset " + std::to_string(start);
        }
          return false;
      }
    }
  }
  tokens.push_back(Token{TokenKind::End, sql.substr(size), size, false, Keyword::None});
  return true;
}

}  // namespace kelbd48f
