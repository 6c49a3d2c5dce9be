#include "Tokenizer.h"

#include <cstdio>

#include "Limits.h"

namespace kelbd48f {

namespace {

// What a byte can start. Every byte of the text is classified once, through
// this table: the loop below then asks one load per byte instead of a chain
// of range tests, and the word and number loops stay tight.
enum ByteClass : std::uint8_t {
  kInvalid,  // starts no token
  kBlank,    // blank, tab, CR, LF
  kLetter,   // A-Z, a-z, '_', 0x80 and up: starts a word
  kDigit,
  kQuote,
  kDot,       // starts a number when a digit follows
  kSingle,    // ( ) , * ; = one-byte tokens
  kMinus,     // '-' or the start of a comment "--"
  kSlash,     // the start of a comment "/*"
  kOperator,  // < > ! : one or two bytes
};

struct ByteClasses {
  ByteClass of[256];
  constexpr ByteClasses() : of() {
    for (int c = 0; c < 256; ++c) of[c] = c >= 0x80 ? kLetter : kInvalid;
    for (int c = 'A'; c <= 'Z'; ++c) of[c] = kLetter;
    for (int c = 'a'; c <= 'z'; ++c) of[c] = kLetter;
    of[static_cast<int>('_')] = kLetter;
    for (int c = '0'; c <= '9'; ++c) of[c] = kDigit;
    for (char c : {' ', '\t', '\r', '\n'}) of[static_cast<unsigned char>(c)] = kBlank;
    of[static_cast<int>('\'')] = kQuote;
    of[static_cast<int>('.')] = kDot;
    for (char c : {'(', ')', ',', '*', ';', '='}) of[static_cast<unsigned char>(c)] = kSingle;
    of[static_cast<int>('-')] = kMinus;
    of[static_cast<int>('/')] = kSlash;
    for (char c : {'<', '>', '!'}) of[static_cast<unsigned char>(c)] = kOperator;
  }
};
constexpr ByteClasses kClasses;

ByteClass ClassOf(char c) {
  return kClasses.of[static_cast<unsigned char>(c)];
}
bool IsDigit(char c) {
  return ClassOf(c) == kDigit;
}
bool IsWordPart(char c) {
  const ByteClass type = ClassOf(c);
  return type == kLetter || type == kDigit;
}

// A word of up to 8 bytes in upper case, one byte per 8 bits; 0 for longer
// words and for words with a byte from 0x80 up (never a keyword).
constexpr std::uint64_t Packed(std::string_view word) {
  if (word.size() > 8) return 0;
  std::uint64_t packed = 0;
  for (char c : word) {
    if (static_cast<unsigned char>(c) >= 0x80) return 0;
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    packed = packed << 8 | static_cast<unsigned char>(c);
  }
  return packed;
}

struct KeywordName {
  std::uint64_t packed = 0;
  Keyword keyword = Keyword::None;
};
constexpr KeywordName kKeywords[] = {
    {Packed("SELECT"), Keyword::Select}, {Packed("DISTINCT"), Keyword::Distinct},
    {Packed("ALL"), Keyword::All},       {Packed("FROM"), Keyword::From},
    {Packed("WHERE"), Keyword::Where},   {Packed("ORDER"), Keyword::Order},
    {Packed("BY"), Keyword::By},         {Packed("ASC"), Keyword::Asc},
    {Packed("DESC"), Keyword::Desc},     {Packed("AS"), Keyword::As},
    {Packed("AND"), Keyword::And},       {Packed("OR"), Keyword::Or},
    {Packed("NOT"), Keyword::Not},       {Packed("BETWEEN"), Keyword::Between},
    {Packed("IN"), Keyword::In},         {Packed("IS"), Keyword::Is},
    {Packed("NULL"), Keyword::Null},     {Packed("LIKE"), Keyword::Like},
    {Packed("LIMIT"), Keyword::Limit}};

// Every word is a name or a keyword: one probe of a table in which each
// keyword has a slot of its own (the multiplier was searched for that).
constexpr std::uint64_t kKeywordMultiplier = 0x4d7be03fa1fa8df9ULL;
constexpr int kKeywordSlotBits = 5;
constexpr std::size_t Slot(std::uint64_t packed) {
  return static_cast<std::size_t>((packed * kKeywordMultiplier) >> (64 - kKeywordSlotBits));
}

struct KeywordTable {
  KeywordName slots[1 << kKeywordSlotBits];
  constexpr KeywordTable() : slots() {
    for (const KeywordName& name : kKeywords) slots[Slot(name.packed)] = name;
  }
  constexpr bool Distinct() const {
    std::size_t filled = 0;
    for (const KeywordName& slot : slots) filled += slot.packed != 0;
    return filled == sizeof kKeywords / sizeof kKeywords[0];
  }
};
constexpr KeywordTable kKeywordTable;
static_assert(kKeywordTable.Distinct(), "two keywords share a slot: search another multiplier");

Keyword KeywordOf(std::string_view word) {
  if (word.size() < 2) return Keyword::None;
  const std::uint64_t packed = Packed(word);
  if (packed == 0) return Keyword::None;
  const KeywordName& slot = kKeywordTable.slots[Slot(packed)];
  return slot.packed == packed ? slot.keyword : Keyword::None;
}

class Scanner {
 public:
  Scanner(std::string_view sql, std::vector<Token>& tokens, std::string& error)
      : sql_(sql), tokens_(tokens), error_(error) {}

  bool Run() {
    tokens_.clear();
    if (!CheckSqlLength(sql_, error_)) return false;
    // A new handle's room for tokens taken at once for what a lookup's text
    // holds, rather than grown by doubling from one token.
    constexpr std::size_t kFirstTokens = 32;
    if (tokens_.capacity() < kFirstTokens) tokens_.reserve(kFirstTokens);
    while (at_ < sql_.size()) {
      const std::size_t start = at_;
      const char c = sql_[at_];
      switch (ClassOf(c)) {
        case kBlank:
          ++at_;
          break;
        case kLetter:
          Word(start);
          break;
        case kDigit:
          if (!Number(start)) return false;
          break;
        case kDot:
          if (at_ + 1 < sql_.size() && IsDigit(sql_[at_ + 1])) {
            if (!Number(start)) return false;
            break;
          }
          return Unexpected(start);
        case kQuote:
          if (!Text(start)) return false;
          break;
        case kSingle:
          Push(SingleKind(c), start, 1);
          break;
        case kMinus:
          if (Next() == '-') {
            LineComment();
          } else {
            Push(TokenKind::Minus, start, 1);
          }
          break;
        case kSlash:
          if (Next() != '*') return Unexpected(start);
          if (!BlockComment(start)) return false;
          break;
        case kOperator:
          if (!Operator(start)) return false;
          break;
        case kInvalid:
          return Unexpected(start);
      }
    }
    Add(TokenKind::End, sql_.size(), 0);
    return true;
  }

 private:
  char Next() const { return at_ + 1 < sql_.size() ? sql_[at_ + 1] : '\0'; }

  void Push(TokenKind kind, std::size_t start, std::size_t length) {
    Add(kind, start, length);
    at_ = start + length;
  }

  // Fields are set in place: a token built aside and copied in costs a
  // stalled wide load per token. Places fit 32 bits: the text's length
  // was checked.
  Token& Add(TokenKind kind, std::size_t start, std::size_t length) {
    Token& token = tokens_.emplace_back();
    token.start = static_cast<std::uint32_t>(start);
    token.length = static_cast<std::uint32_t>(length);
    token.parameter = kNotParameter;
    token.kind = kind;
    token.keyword = Keyword::None;
    token.doubled_quote = false;
    return token;
  }

  static TokenKind SingleKind(char c) {
    switch (c) {
      case '(':
        return TokenKind::LeftParen;
      case ')':
        return TokenKind::RightParen;
      case ',':
        return TokenKind::Comma;
      case '*':
        return TokenKind::Star;
      case ';':
        return TokenKind::Semicolon;
      default:
        return TokenKind::Equal;
    }
  }

  void Word(std::size_t start) {
    std::size_t end = start + 1;
    while (end < sql_.size() && IsWordPart(sql_[end])) ++end;
    Push(TokenKind::Word, start, end - start);
    tokens_.back().keyword = KeywordOf(sql_.substr(start, end - start));
  }

  bool Number(std::size_t start) {
    const std::size_t end = NumberEnd(sql_, start);
    if (end < sql_.size() && IsWordPart(sql_[end])) {
      return Fail("number at " + PlaceInText(sql_, start) + " runs into a word");
    }
    Push(TokenKind::Number, start, end - start);
    return true;
  }

  bool Text(std::size_t start) {
    bool doubled = false;
    const std::size_t end = TextEnd(sql_, start, doubled);
    if (end == std::string_view::npos) {
      // The SQL text reaches ExecQuery as a C string: a value holding a NUL
      // byte ends it there, inside the value's literal.
      return Fail("text literal opened at " + PlaceInText(sql_, start) +
                  " is not closed: the SQL text ends inside it (a value holding a NUL byte ends "
                  "the text there), so the query did not run");
    }
    Add(TokenKind::Text, start + 1, end - start - 2).doubled_quote = doubled;
    at_ = end;
    return true;
  }

  // "-- ..." up to the end of its line.
  void LineComment() {
    while (at_ < sql_.size() && sql_[at_] != '\n') ++at_;
  }

  // "/* ... */"; one left open is refused rather than hiding the rest.
  bool BlockComment(std::size_t start) {
    const std::size_t close = sql_.find("*/", start + 2);
    if (close == std::string_view::npos) {
      return Fail("comment opened at " + PlaceInText(sql_, start) + " is not closed");
    }
    at_ = close + 2;
    return true;
  }

  bool Operator(std::size_t start) {
    const char c = sql_[start];
    const char next = Next();
    if (c == '<') {
      if (next == '=') {
        Push(TokenKind::LessEqual, start, 2);
      } else if (next == '>') {
        Push(TokenKind::NotEqual, start, 2);
      } else {
        Push(TokenKind::Less, start, 1);
      }
    } else if (c == '>') {
      if (next == '=') {
        Push(TokenKind::GreaterEqual, start, 2);
      } else {
        Push(TokenKind::Greater, start, 1);
      }
    } else if (next == '=') {
      Push(TokenKind::NotEqual, start, 2);  // !=
    } else {
      return Unexpected(start);
    }
    return true;
  }

  bool Unexpected(std::size_t start) {
    // A control byte is shown by its code, the rest as written.
    char shown[16];
    const char c = sql_[start];
    const unsigned byte = static_cast<unsigned char>(c);
    if (byte < 0x20) {
      std::snprintf(shown, sizeof shown, "byte 0x%02X", byte);
    } else {
      std::snprintf(shown, sizeof shown, "character '%c'", c);
    }
    return Fail(std::string("unexpected ") + shown + " at " + PlaceInText(sql_, start));
  }

  bool Fail(std::string message) {
    error_ = std::move(message);
    return false;
  }

  const std::string_view sql_;
  std::vector<Token>& tokens_;
  std::string& error_;
  std::size_t at_ = 0;
};

}  // namespace

std::size_t NumberEnd(std::string_view sql, std::size_t start) {
  auto digits = [&](std::size_t from) {
    while (from < sql.size() && IsDigit(sql[from])) ++from;
    return from;
  };
  std::size_t end = digits(start);
  if (end < sql.size() && sql[end] == '.') end = digits(end + 1);
  if (end < sql.size() && (sql[end] == 'e' || sql[end] == 'E')) {
    std::size_t exponent = end + 1;
    if (exponent < sql.size() && (sql[exponent] == '+' || sql[exponent] == '-')) ++exponent;
    if (exponent < sql.size() && IsDigit(sql[exponent])) end = digits(exponent);
  }
  return end;
}

std::size_t TextEnd(std::string_view sql, std::size_t start, bool& doubled_quote) {
  doubled_quote = false;
  for (std::size_t end = start + 1; end < sql.size(); ++end) {
    if (sql[end] != '\'') continue;
    if (end + 1 < sql.size() && sql[end + 1] == '\'') {
      doubled_quote = true;
      ++end;
      continue;
    }
    return end + 1;
  }
  return std::string_view::npos;
}

bool IsWordByte(char c) {
  return IsWordPart(c);
}

std::string PlaceInText(std::string_view sql, std::size_t offset) {
  std::size_t line = 1;
  std::size_t line_start = 0;
  for (std::size_t i = 0; i < offset && i < sql.size(); ++i) {
    if (sql[i] == '\n') {
      ++line;
      line_start = i + 1;
    }
  }
  return "line " + std::to_string(line) + ", column " + std::to_string(offset - line_start + 1);
}

bool CheckSqlLength(std::string_view sql, std::string& error) {
  static_assert(kMaxSqlBytes < kNotParameter, "a token's place must fit 32 bits");
  if (sql.size() <= kMaxSqlBytes) return true;
  error = "SQL text too long: " + std::to_string(sql.size()) + " bytes, the limit is " +
          std::to_string(kMaxSqlBytes);
  return false;
}

bool Tokenize(std::string_view sql, std::vector<Token>& tokens, std::string& error) {
  return Scanner(sql, tokens, error).Run();
}

}  // namespace kelbd48f
