#include "Parser.h"

#include "Table.h"
#include "Tokenizer.h"

namespace kelbd48f {

namespace {

// Parentheses and NOTs deeper than this are refused rather than risking the
// stack on a hostile text.
constexpr int kMaxDepth = 200;

class StatementParser {
 public:
  StatementParser(ParseScratch& scratch, Statement& statement, std::string& error)
      : tokens_(scratch.tokens), parts_(scratch.parts), statement_(statement), error_(error) {}

  bool ParseSelect() {
    if (!IsKeyword(Peek(), Keyword::Select)) {
      if (Peek().kind == TokenKind::End) return Fail("empty SQL text");
      if (Peek().kind == TokenKind::Word) {
        return Fail("only SELECT statements are accepted, not " + std::string(Peek().text));
      }
      return Expected("SELECT");
    }
    Next();
    if (IsKeyword(Peek(), Keyword::Distinct)) {
      Next();
      statement_.distinct = true;
    } else if (IsKeyword(Peek(), Keyword::All)) {
      Next();  // every row, as without a quantifier
    }
    if (Peek().kind == TokenKind::Star) {
      Next();
      statement_.star = true;
    } else {
      do {
        if (!ParseItem()) return false;
      } while (Accept(TokenKind::Comma));
    }
    if (!ExpectKeyword(Keyword::From, "FROM")) return false;
    if (Peek().kind == TokenKind::Text) {
      statement_.table = Unquoted(Next());
      statement_.table_quoted = true;
    } else if (IsName(Peek())) {
      statement_.table = std::string(Next().text);
    } else {
      return Expected("a table name");
    }
    if (IsKeyword(Peek(), Keyword::Where)) {
      Next();
      int where = -1;
      if (!ParseOr(where, 0)) return false;
      statement_.where = where;
    }
    if (IsKeyword(Peek(), Keyword::Order)) {
      Next();
      if (!ExpectKeyword(Keyword::By, "BY")) return false;
      do {
        if (!ParseOrderKey()) return false;
      } while (Accept(TokenKind::Comma));
    }
    Accept(TokenKind::Semicolon);
    if (Peek().kind != TokenKind::End) return Expected("the end of the statement");
    return true;
  }

 private:
  const Token& Peek() const { return tokens_[at_]; }
  const Token& Next() { return tokens_[at_++]; }
  bool Accept(TokenKind kind) {
    if (Peek().kind != kind) return false;
    ++at_;
    return true;
  }

  static bool IsKeyword(const Token& token, Keyword keyword) {
    return token.kind == TokenKind::Word && token.keyword == keyword;
  }
  static bool IsName(const Token& token) {
    return token.kind == TokenKind::Word && token.keyword == Keyword::None;
  }

  static std::string Unquoted(const Token& token) {
    if (!token.doubled_quote) return std::string(token.text);
    std::string text;
    text.reserve(token.text.size());
    for (std::size_t i = 0; i < token.text.size(); ++i) {
      text += token.text[i];
      if (token.text[i] == '\'') ++i;  // the second quote of ''
    }
    return text;
  }

  bool Fail(const std::string& message) {
    error_ = message;
    return false;
  }
  bool Expected(const std::string& what) {
    const Token& token = Peek();
    std::string found;
    if (token.kind == TokenKind::End) {
      found = "the end of the text";
    } else if (token.kind == TokenKind::Text) {
      found = "'" + std::string(token.text) + "'";
    } else {
      found = "\"" + std::string(token.text) + "\"";
    }
    return Fail("syntax error at offset " + std::to_string(token.offset) + ": expected " + what +
                ", found " + found);
  }
  bool ExpectKeyword(Keyword keyword, const char* spelling) {
    if (!IsKeyword(Peek(), keyword)) return Expected(spelling);
    Next();
    return true;
  }

  bool ParseItem() {
    if (!IsName(Peek())) return Expected("a column name");
    SelectItem item;
    item.offset = Peek().offset;
    item.column = std::string(Next().text);
    if (IsKeyword(Peek(), Keyword::As)) {
      Next();
      if (!IsName(Peek())) return Expected("an alias");
      item.alias = std::string(Next().text);
    } else if (IsName(Peek())) {
      item.alias = std::string(Next().text);
    }
    statement_.items.push_back(std::move(item));
    return true;
  }

  bool ParseOrderKey() {
    OrderKey key;
    key.offset = Peek().offset;
    if (Peek().kind == TokenKind::Number) {
      const std::string_view digits = Peek().text;
      int position = 0;
      for (char c : digits) {
        if (c < '0' || c > '9' || position > 100000) return Expected("a column or a position");
        position = position * 10 + (c - '0');
      }
      Next();
      key.position = position;
    } else if (IsName(Peek())) {
      key.name = std::string(Next().text);
    } else {
      return Expected("a column or a position");
    }
    if (IsKeyword(Peek(), Keyword::Desc)) {
      Next();
      key.descending = true;
    } else if (IsKeyword(Peek(), Keyword::Asc)) {
      Next();
    }
    statement_.order.push_back(std::move(key));
    return true;
  }

  int AddExpr(const Expr& expr) {
    statement_.exprs.push_back(expr);
    return static_cast<int>(statement_.exprs.size() - 1);
  }

  // An Or or And node over the parts pushed on the stack since `base`, or
  // the single part itself; the parts leave the stack.
  int AddList(ExprKind kind, std::size_t base) {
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

  bool ParseOr(int& result, int depth) {
    if (depth > kMaxDepth) return Fail("condition nested too deeply");
    const std::size_t base = parts_.size();
    do {
      int part = -1;
      if (!ParseAnd(part, depth)) return false;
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
      parts_.push_back(part);
    } while (IsKeyword(Peek(), Keyword::And) && (Next(), true));
    result = AddList(ExprKind::And, base);
    return true;
  }

  bool ParseNot(int& result, int depth) {
    if (depth > kMaxDepth) return Fail("condition nested too deeply");
    if (!IsKeyword(Peek(), Keyword::Not)) return ParseAtom(result, depth);
    Next();
    int inner = -1;
    if (!ParseNot(inner, depth + 1)) return false;
    Expr expr;
    expr.kind = ExprKind::Not;
    expr.first = static_cast<std::uint32_t>(statement_.children.size());
    expr.count = 1;
    statement_.children.push_back(static_cast<std::uint32_t>(inner));
    result = AddExpr(expr);
    return true;
  }

  bool ParseOperand(Operand& operand) {
    const Token& token = Peek();
    operand.offset = token.offset;
    if (token.kind == TokenKind::Text) {
      operand.kind = Operand::Kind::Text;
      operand.text = Unquoted(Next());
      return true;
    }
    bool negative = false;
    if (token.kind == TokenKind::Minus) {
      Next();
      negative = true;
      if (Peek().kind != TokenKind::Number) return Expected("a number after '-'");
    }
    if (Peek().kind == TokenKind::Number) {
      operand.kind = Operand::Kind::Number;
      if (!ParseDecimal(Peek().text, operand.number)) {
        return Fail("number " + std::string(Peek().text) + " at offset " +
                    std::to_string(Peek().offset) + " is out of range");
      }
      Next();
      if (negative && operand.number != 0) operand.number = -operand.number;
      return true;
    }
    if (IsName(token)) {
      operand.kind = Operand::Kind::Column;
      operand.text = std::string(Next().text);
      return true;
    }
    return Expected("a column, a quoted text or a number");
  }

  // Appends the operands and gives the index of the first.
  std::uint32_t OperandSlot() const {
    return static_cast<std::uint32_t>(statement_.operands.size());
  }

  bool ParseAtom(int& result, int depth) {
    if (Accept(TokenKind::LeftParen)) {
      if (!ParseOr(result, depth + 1)) return false;
      if (!Accept(TokenKind::RightParen)) return Expected("')'");
      return true;
    }
    Expr expr;
    expr.first = OperandSlot();
    Operand subject;
    if (!ParseOperand(subject)) return false;
    statement_.operands.push_back(std::move(subject));

    if (IsKeyword(Peek(), Keyword::Is)) {
      Next();
      expr.kind = ExprKind::IsNull;
      if (IsKeyword(Peek(), Keyword::Not)) {
        Next();
        expr.negated = true;
      }
      if (!ExpectKeyword(Keyword::Null, "NULL")) return false;
      expr.count = 1;
      result = AddExpr(expr);
      return true;
    }
    if (IsKeyword(Peek(), Keyword::Not)) {
      Next();
      expr.negated = true;
      if (!IsKeyword(Peek(), Keyword::Between) && !IsKeyword(Peek(), Keyword::In) &&
          !IsKeyword(Peek(), Keyword::Like)) {
        return Expected("BETWEEN, IN or LIKE");
      }
    }
    if (IsKeyword(Peek(), Keyword::Between)) {
      Next();
      expr.kind = ExprKind::Between;
      Operand low;
      Operand high;
      if (!ParseOperand(low)) return false;
      if (!ExpectKeyword(Keyword::And, "AND")) return false;
      if (!ParseOperand(high)) return false;
      statement_.operands.push_back(std::move(low));
      statement_.operands.push_back(std::move(high));
      expr.count = 3;
    } else if (IsKeyword(Peek(), Keyword::In)) {
      Next();
      expr.kind = ExprKind::In;
      if (!Accept(TokenKind::LeftParen)) return Expected("'('");
      do {
        Operand item;
        if (!ParseOperand(item)) return false;
        statement_.operands.push_back(std::move(item));
      } while (Accept(TokenKind::Comma));
      if (!Accept(TokenKind::RightParen)) return Expected("',' or ')'");
      expr.count = OperandSlot() - expr.first;
    } else if (IsKeyword(Peek(), Keyword::Like)) {
      Next();
      expr.kind = ExprKind::Like;
      if (Peek().kind != TokenKind::Text) return Expected("a quoted pattern");
      Operand pattern;
      pattern.kind = Operand::Kind::Text;
      pattern.offset = Peek().offset;
      pattern.text = Unquoted(Next());
      statement_.operands.push_back(std::move(pattern));
      expr.count = 2;
    } else {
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
      Next();
      Operand other;
      if (!ParseOperand(other)) return false;
      statement_.operands.push_back(std::move(other));
      expr.count = 2;
    }
    result = AddExpr(expr);
    return true;
  }

  const std::vector<Token>& tokens_;
  std::vector<int>& parts_;  // the parts of the ORs and ANDs being parsed
  std::size_t at_ = 0;
  Statement& statement_;
  std::string& error_;
};

}  // namespace

void Statement::Clear() {
  distinct = false;
  star = false;
  items.clear();
  table.clear();
  table_quoted = false;
  where = -1;
  exprs.clear();
  operands.clear();
  children.clear();
  order.clear();
}

bool Parse(std::string_view sql, ParseScratch& scratch, Statement& statement, std::string& error) {
  statement.Clear();
  scratch.parts.clear();
  if (!Tokenize(sql, scratch.tokens, error)) return false;
  return StatementParser(scratch, statement, error).ParseSelect();
}

}  // namespace kelbd48f
