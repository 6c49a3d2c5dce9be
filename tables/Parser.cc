/*
 * Turns the tokens of one SELECT statement into a Statement by recursive descent, and separately
 * turns the literals of the text into values. The condition is stored flat: nodes, child lists and
 * operands go into vectors of the Statement and refer to each other by index. Each parsing method
 * looks at the current token, consumes what it accepts, and on failure sets the error text and
 * returns false, which its callers pass straight up. Literal values stay out of the Statement: an
 * operand carries only a parameter number, while BindParameters fills one value per literal.
 */
#include "Parser.h"

#include <limits>

#include "Limits.h"
#include "Tokenizer.h"

namespace kelbd48f {

namespace {

// A text literal's body with each '' read as one quote.
void Undoubled(std::string_view body, std::string& text) {
  // The cleared string is one the caller may reuse. The loop relies on every quote in the body
  // being doubled: for it''s it appends the first quote and steps over the second, giving it's.
  text.clear();
  for (std::size_t i = 0; i < body.size(); ++i) {
    text += body[i];
    if (body[i] == '\'') ++i;  // the second quote of ''
  }
}

std::string Unquoted(std::string_view sql, const Token& token) {
  if (!token.doubled_quote) return std::string(token.text(sql));
  std::string text;
  Undoubled(token.text(sql), text);
  return text;
}

// -value; the negative of -2^63 is no 64-bit integer.
Value Negated(const Value& value) {
  // The excluded minimum would overflow on negation, so it goes out through value.number, as a
  // value that is no integer does.
  if (value.integer && value.whole != std::numeric_limits<std::int64_t>::min())
    return Value::Integer(-value.whole);
  return Value::Number(-value.number);
}

// Shared by ParseOperand and BindParameters, so that a number refused at either stage gives the
// same message.
std::string OutOfRange(std::string_view sql, std::string_view number, std::size_t offset) {
  return "number " + std::string(number) + " at " + PlaceInText(sql, offset) + " is out of range";
}

// Walks the tokens once, front to back, with one method per grammar rule. It keeps references to
// the caller's tokens, parts, statement and error, which must outlive it, and its counters start
// at zero only on construction, so each statement needs a new parser. The token list must not be
// empty and must end with an End token. The statement is appended to, not reset, and stays partly
// filled after a failure.
class StatementParser {
 public:
  StatementParser(std::string_view sql, const std::vector<Token>& tokens, std::vector<int>& parts,
                  Statement& statement, std::string& error)
      : sql_(sql), tokens_(tokens), parts_(parts), statement_(statement), error_(error) {}

  bool ParseSelect() {
    if (!IsKeyword(Peek(), Keyword::Select)) {
      if (Peek().kind == TokenKind::End) return Fail("empty SQL text");
      if (Peek().kind == TokenKind::Word) {
        return Fail("only SELECT statements are accepted, not " + std::string(Text(Peek())));
      }
      return Expected("SELECT");
    }
    Next();
    // DISTINCT and ALL are keywords, so neither can be taken for the first column name.
    if (IsKeyword(Peek(), Keyword::Distinct)) {
      Next();
      statement_.distinct = true;
    } else if (IsKeyword(Peek(), Keyword::All)) {
      Next();  // every row, as without a quantifier
    }
    if (!ParseSelectList() || !ParseFrom()) return false;
    if (IsKeyword(Peek(), Keyword::Where)) {
      Next();
      // Kept in a local until the whole condition has parsed, so a failed condition leaves
      // statement_.where as it was.
      int where = -1;
      if (!ParseOr(where, 0)) return false;
      statement_.where = where;
    }
    if (IsKeyword(Peek(), Keyword::Order) && !ParseOrderBy()) return false;
    if (IsKeyword(Peek(), Keyword::Limit) && !ParseLimit()) return false;
    // One semicolon at most is optional here; a second one, or any further text, fails the End
    // check that follows.
    Accept(TokenKind::Semicolon);
    if (Peek().kind != TokenKind::End) return Expected("the end of the statement");
    return true;
  }

 private:
  // Positions past the end give the last token, so looking ahead needs no bounds check by the
  // caller.
  const Token& Peek(std::size_t ahead = 0) const {
    const std::size_t at = at_ + ahead;
    return tokens_[at < tokens_.size() ? at : tokens_.size() - 1];
  }
  // Has no bounds check: callers first see through Peek that the current token is one they want,
  // which is never End, so at_ cannot run past the list.
  const Token& Next() { return tokens_[at_++]; }
  std::string_view Text(const Token& token) const { return token.text(sql_); }
  // Leaves the position alone when the kind differs, so that a following Expected reports the
  // token actually found.
  bool Accept(TokenKind kind) {
    if (Peek().kind != kind) return false;
    ++at_;
    return true;
  }

  static bool IsKeyword(const Token& token, Keyword keyword) {
    return token.kind == TokenKind::Word && token.keyword == keyword;
  }
  // A word that is a keyword is no name. This is what lets an alias be optional: in "SELECT a FROM
  // t", FROM is not read as the alias of a.
  static bool IsName(const Token& token) {
    return token.kind == TokenKind::Word && token.keyword == Keyword::None;
  }

  // Returns false so that callers can write "return Fail(...)". Parsing stops at the first false,
  // so the first message is the one that stays.
  bool Fail(std::string message) {
    error_ = std::move(message);
    return false;
  }
  // A limit of Limits.h passed at the current token.
  bool TooMany(const char* what, std::size_t limit) {
    return Fail(std::string(what) + " at " + PlaceInText(sql_, Peek().offset()) +
                ": the limit is " + std::to_string(limit));
  }
  // Describes the current token, so it must be called before that token is consumed. A text
  // literal is shown in single quotes, other tokens in double quotes.
  bool Expected(const std::string& what) {
    const Token& token = Peek();
    std::string found;
    if (token.kind == TokenKind::End) {
      found = "the end of the text";
    } else if (token.kind == TokenKind::Text) {
      found = "'" + std::string(Text(token)) + "'";
    } else {
      found = "\"" + std::string(Text(token)) + "\"";
    }
    return Fail("syntax error at " + PlaceInText(sql_, token.offset()) + ": expected " + what +
                ", found " + found);
  }
  bool ExpectKeyword(Keyword keyword, const char* spelling) {
    if (!IsKeyword(Peek(), keyword)) return Expected(spelling);
    Next();
    return true;
  }

  // *, COUNT(*) or the items.
  bool ParseSelectList() {
    if (Accept(TokenKind::Star)) {
      statement_.star = true;
      return true;
    }
    // COUNT is an ordinary name unless a parenthesis follows, so a column called COUNT can still
    // be selected. Only '*' is accepted between the parentheses.
    if (IsName(Peek()) && SameName(Text(Peek()), "COUNT") && Peek(1).kind == TokenKind::LeftParen) {
      Next();
      Next();
      if (!Accept(TokenKind::Star)) return Expected("'*'");
      if (!Accept(TokenKind::RightParen)) return Expected("')'");
      statement_.count = true;
      return true;
    }
    do {
      // Tested before the item is parsed: exactly kMaxSelectedColumns items pass, and the error
      // points at the first one too many.
      if (statement_.items.size() == kMaxSelectedColumns) {
        return TooMany("too many columns in the select list", kMaxSelectedColumns);
      }
      if (!ParseItem()) return false;
    } while (Accept(TokenKind::Comma));
    return true;
  }

  bool ParseItem() {
    if (!IsName(Peek())) return Expected("a column name");
    SelectItem item;
    item.column = std::string(Text(Next()));
    if (IsKeyword(Peek(), Keyword::As)) {
      Next();
      if (!IsName(Peek())) return Expected("an alias");
      item.alias = std::string(Text(Next()));
    } else if (IsName(Peek())) {
      item.alias = std::string(Text(Next()));
    }
    statement_.items.push_back(std::move(item));
    return true;
  }

  bool ParseFrom() {
    if (!ExpectKeyword(Keyword::From, "FROM")) return false;
    if (Peek().kind == TokenKind::Text) {
      // A quoted table name has its doubled quotes resolved here, and table_quoted tells it apart
      // from a bare name with the same spelling.
      statement_.table = Unquoted(sql_, Next());
      statement_.table_quoted = true;
    } else if (IsName(Peek())) {
      statement_.table = std::string(Text(Next()));
    } else {
      return Expected("a table name");
    }
    return true;
  }

  bool ParseOrderBy() {
    Next();
    if (!ExpectKeyword(Keyword::By, "BY")) return false;
    do {
      if (statement_.order.size() == kMaxOrderKeys) {
        return TooMany("too many ORDER BY keys", kMaxOrderKeys);
      }
      if (!ParseOrderKey()) return false;
    } while (Accept(TokenKind::Comma));
    return true;
  }

  // Plain digits of at most `limit`; false otherwise.
  static bool SmallInteger(std::string_view digits, std::int64_t limit, std::int64_t& value) {
    value = 0;
    for (char c : digits) {
      // Testing value before the multiplication keeps it from overflowing, however many digits
      // come: it never exceeds ten times the limit plus 9. With a limit of 1000000, "10000000"
      // reaches 10000000 on its last digit and is refused by the final test; a longer number stops
      // inside the loop.
      if (c < '0' || c > '9' || value > limit) return false;
      value = value * 10 + (c - '0');
    }
    return value <= limit;
  }

  bool ParseOrderKey() {
    OrderKey key;
    std::int64_t position = 0;
    if (Peek().kind == TokenKind::Number) {
      // A number such as 1.5 fails here because of its point. The bound makes the cast to int fit;
      // whether the position exists in the select list is not checked here.
      if (!SmallInteger(Text(Peek()), 1000000, position)) return Expected("a column or a position");
      Next();
      key.position = static_cast<int>(position);
    } else if (IsName(Peek())) {
      key.name = std::string(Text(Next()));
    } else {
      return Expected("a column or a position");
    }
    if (IsKeyword(Peek(), Keyword::Desc)) {
      Next();
      key.descending = true;
    } else if (IsKeyword(Peek(), Keyword::Asc)) {
      // ASC is consumed without setting anything, being the same as no direction.
      Next();
    }
    statement_.order.push_back(std::move(key));
    return true;
  }

  bool ParseLimit() {
    Next();
    // More rows than any table holds: the same as no limit, kept exact.
    constexpr std::int64_t kMaxLimit = std::int64_t{1} << 53;
    std::int64_t limit = 0;
    if (Peek().kind != TokenKind::Number) return Expected("a row count");
    const std::string_view digits = Text(Peek());
    // Checked apart from SmallInteger, whose false could mean either a bad character or too large
    // a number. After this loop it can only mean too large, so "1.5" is an error while
    // 9007199254740993, one above 2^53, becomes 2^53.
    bool plain = !digits.empty();
    for (char c : digits) plain = plain && c >= '0' && c <= '9';
    if (!plain) return Expected("a row count");
    if (!SmallInteger(digits, kMaxLimit, limit)) limit = kMaxLimit;
    Next();
    statement_.limit = limit;
    return true;
  }

  // Hands out an index rather than a pointer, since the vector may move as it grows. Operands of a
  // node are added before it, so a child's index is lower than its parent's.
  int AddExpr(const Expr& expr) {
    statement_.exprs.push_back(expr);
    return static_cast<int>(statement_.exprs.size() - 1);
  }

  // An Or or And node over the parts pushed on the stack since `base`, or
  // the single part itself; the parts leave the stack.
  int AddList(ExprKind kind, std::size_t base) {
    // There is at least one part, as both callers push before they call. For "a AND b OR c" the
    // terms a and b become nodes 0 and 1, the And node 2 with children 0 and 1; c is node 3, and
    // the Or node 4 has children 2 and 3. Inner lists are written out before the outer one, which
    // keeps each node's children contiguous from first on.
    int result = parts_[base];
    if (parts_.size() - base > 1) {
      Expr expr;
      expr.kind = kind;
      expr.first = static_cast<std::uint32_t>(statement_.children.size());
      expr.count = static_cast<std::uint32_t>(parts_.size() - base);
      for (std::size_t i = base; i < parts_.size(); ++i) {
        statement_.children.push_back(static_cast<std::uint32_t>(parts_[i]));
      }
      result = AddExpr(expr);
    }
    parts_.resize(base);
    return result;
  }

  // Lowest precedence. Depth grows only with parentheses and NOT, so a long flat chain of ORs does
  // not count as nesting; the bound limits the recursion.
  bool ParseOr(int& result, int depth) {
    if (depth > kMaxDepth) return TooDeep();
    const std::size_t base = parts_.size();
    do {
      int part = -1;
      if (!ParseAnd(part, depth)) return false;
      // Pushed only once ParseAnd has returned and removed its own parts, so the entries from base
      // on belong to this OR alone.
      parts_.push_back(part);
    } while (IsKeyword(Peek(), Keyword::Or) && (Next(), true));
    result = AddList(ExprKind::Or, base);
    return true;
  }

  bool ParseAnd(int& result, int depth) {
    const std::size_t base = parts_.size();
    do {
      int part = -1;
      if (!ParseNot(part, depth)) return false;
      // The shared stack may already hold parts of enclosing lists below base; they must stay
      // untouched.
      parts_.push_back(part);
    } while (IsKeyword(Peek(), Keyword::And) && (Next(), true));
    result = AddList(ExprKind::And, base);
    return true;
  }

  bool TooDeep() { return TooMany("condition nested too deeply", kMaxDepth); }

  // Binds tighter than AND but looser than a comparison: "NOT a = 1 AND b = 2" negates only the
  // first term. Each further NOT recurses and so counts towards the depth.
  bool ParseNot(int& result, int depth) {
    if (depth > kMaxDepth) return TooDeep();
    if (!IsKeyword(Peek(), Keyword::Not)) return ParseAtom(result, depth);
    Next();
    int inner = -1;
    if (!ParseNot(inner, depth + 1)) return false;
    Expr expr;
    expr.kind = ExprKind::Not;
    // Read after the inner condition is parsed, because that may itself have appended children.
    expr.first = static_cast<std::uint32_t>(statement_.children.size());
    expr.count = 1;
    statement_.children.push_back(static_cast<std::uint32_t>(inner));
    result = AddExpr(expr);
    return true;
  }

  // Appends one operand to the statement.
  bool ParseOperand() {
    Operand operand;
    const Token& token = Peek();
    if (token.kind == TokenKind::Text) {
      operand.kind = Operand::Kind::Text;
      // Only the parameter number is kept, not the text, so the Statement does not depend on the
      // literal's value.
      operand.parameter = Next().parameter;
    } else if (token.kind == TokenKind::Minus || token.kind == TokenKind::Number) {
      // A minus must be followed directly by a number. The sign is not stored in the operand;
      // BindParameters applies it through literal.negative.
      if (Accept(TokenKind::Minus) && Peek().kind != TokenKind::Number) {
        return Expected("a number after '-'");
      }
      double number = 0;
      // The result is dropped: the call serves to refuse a number out of range already while
      // parsing.
      if (!ParseDecimal(Text(Peek()), number))
        return Fail(OutOfRange(sql_, Text(Peek()), Peek().offset()));
      operand.kind = Operand::Kind::Number;
      operand.parameter = Next().parameter;
    } else if (IsName(token)) {
      operand.kind = Operand::Kind::Column;
      operand.name = std::string(Text(Next()));
    } else {
      return Expected("a column, a quoted text or a number");
    }
    statement_.operands.push_back(std::move(operand));
    return true;
  }

  std::uint32_t OperandCount() const {
    return static_cast<std::uint32_t>(statement_.operands.size());
  }

  bool ParseAtom(int& result, int depth) {
    // Parentheses make no node and count as no term. They hold a condition, never a lone operand,
    // so "(a) = 1" is a syntax error at the closing parenthesis.
    if (Accept(TokenKind::LeftParen)) {
      if (!ParseOr(result, depth + 1)) return false;
      if (!Accept(TokenKind::RightParen)) return Expected("')'");
      return true;
    }
    if (++terms_ > kMaxTerms) return TooMany("too many terms in the condition", kMaxTerms);
    Expr expr;
    // Taken before the first operand is added. A term contains no other term, so its operands lie
    // side by side: "a IN (1, 2)" at the start of a condition gets first 0 and count 3.
    expr.first = OperandCount();
    if (!ParseOperand()) return false;
    bool parsed = false;
    if (IsKeyword(Peek(), Keyword::Is)) {
      parsed = ParseIsNull(expr);
    } else {
      if (IsKeyword(Peek(), Keyword::Not)) {
        Next();
        // NOT after the operand sets a flag on the term itself instead of adding a Not node. It is
        // only valid before BETWEEN, IN and LIKE, so "a NOT = 1" is refused.
        expr.negated = true;
        if (!IsKeyword(Peek(), Keyword::Between) && !IsKeyword(Peek(), Keyword::In) &&
            !IsKeyword(Peek(), Keyword::Like)) {
          return Expected("BETWEEN, IN or LIKE");
        }
      }
      if (IsKeyword(Peek(), Keyword::Between)) {
        parsed = ParseBetween(expr);
      } else if (IsKeyword(Peek(), Keyword::In)) {
        parsed = ParseIn(expr);
      } else if (IsKeyword(Peek(), Keyword::Like)) {
        parsed = ParseLike(expr);
      } else {
        parsed = ParseComparison(expr);
      }
    }
    if (!parsed) return false;
    expr.count = OperandCount() - expr.first;
    result = AddExpr(expr);
    return true;
  }

  bool ParseIsNull(Expr& expr) {
    Next();
    expr.kind = ExprKind::IsNull;
    if (IsKeyword(Peek(), Keyword::Not)) {
      Next();
      expr.negated = true;
    }
    return ExpectKeyword(Keyword::Null, "NULL");
  }

  bool ParseBetween(Expr& expr) {
    Next();
    expr.kind = ExprKind::Between;
    // Consumes the AND between the bounds itself, so ParseAnd never sees it: in "a BETWEEN 1 AND 5
    // AND b = 2" only the second AND joins two terms.
    return ParseOperand() && ExpectKeyword(Keyword::And, "AND") && ParseOperand();
  }

  bool ParseIn(Expr& expr) {
    Next();
    expr.kind = ExprKind::In;
    if (!Accept(TokenKind::LeftParen)) return Expected("'('");
    do {
      // The counter runs over all IN lists of the statement, not one list. An empty list fails in
      // ParseOperand, which needs a value.
      if (++in_literals_ > kMaxInLiterals) {
        return TooMany("too many values in IN lists", kMaxInLiterals);
      }
      if (!ParseOperand()) return false;
    } while (Accept(TokenKind::Comma));
    if (!Accept(TokenKind::RightParen)) return Expected("',' or ')'");
    return true;
  }

  bool ParseLike(Expr& expr) {
    Next();
    expr.kind = ExprKind::Like;
    // Tested first because ParseOperand would also take a column or a number.
    if (Peek().kind != TokenKind::Text) return Expected("a quoted pattern");
    return ParseOperand();
  }

  bool ParseComparison(Expr& expr) {
    expr.kind = ExprKind::Compare;
    switch (Peek().kind) {
      case TokenKind::Equal:
        expr.op = CompareOp::Equal;
        break;
      case TokenKind::NotEqual:
        expr.op = CompareOp::NotEqual;
        break;
      case TokenKind::Less:
        expr.op = CompareOp::Less;
        break;
      case TokenKind::LessEqual:
        expr.op = CompareOp::LessEqual;
        break;
      case TokenKind::Greater:
        expr.op = CompareOp::Greater;
        break;
      case TokenKind::GreaterEqual:
        expr.op = CompareOp::GreaterEqual;
        break;
      default:
        return Expected("a comparison");
    }
    // Reached only for a known operator; in the default case the token is left in place for the
    // error message.
    Next();
    return ParseOperand();
  }

  const std::string_view sql_;
  const std::vector<Token>& tokens_;
  std::vector<int>& parts_;  // the parts of the ORs and ANDs being parsed
  // Index of the current token, the one Peek() returns.
  std::size_t at_ = 0;
  std::size_t terms_ = 0;        // atoms of the condition so far
  std::size_t in_literals_ = 0;  // operands of IN lists so far
  Statement& statement_;
  std::string& error_;
};

}  // namespace

bool Parse(std::string_view sql, const std::vector<Token>& tokens, std::vector<int>& parts,
           Statement& statement, std::string& error) {
  // A parse that failed returns without unwinding its parts, so leftovers must go before the
  // caller's vector is used again.
  parts.clear();
  return StatementParser(sql, tokens, parts, statement, error).ParseSelect();
}

// Fills values[i] from literals[i]. A text value is a view into sql or, when quotes had to be
// resolved, into texts[i]; both must outlive the values and stay unchanged while they are used. On
// failure the values before the bad literal are set and those after it are not.
bool BindParameters(std::string_view sql, const std::vector<Literal>& literals,
                    std::vector<Value>& values, std::vector<std::string>& texts,
                    std::string& error) {
  values.resize(literals.size());
  // Sized before any view into it is taken.
  if (texts.size() < literals.size()) texts.resize(literals.size());
  for (std::size_t i = 0; i < literals.size(); ++i) {
    const Literal& literal = literals[i];
    Value& value = values[i];
    // resize keeps the elements of an earlier call, so each is reset before it is filled.
    value = Value();
    if (literal.kind == TokenKind::Text) {
      value.type = ColumnType::Text;
      if (literal.doubled_quote) {
        Undoubled(literal.text(sql), texts[i]);
        value.text = texts[i];
      } else {
        value.text = literal.text(sql);
      }
      continue;
    }
    if (!ParseNumber(literal.text(sql), value)) {
      error = OutOfRange(sql, literal.text(sql), literal.offset());
      return false;
    }
    // The sign is held apart from the digits, so it is applied after the number is read.
    if (literal.negative) value = Negated(value);
  }
  return true;
}

}  // namespace kelbd48f
