// Parser: the tokens of one SQL SELECT text to a Statement.
//
//   std::vector<Token> tokens;
//   std::vector<int> parts;
//   Statement statement;
//   std::string error;
//   const char* sql = "SELECT PF PF, CODE_LGE LG FROM Pays_plt WHERE CODE_PAY = 'FR'";
//   if (!Tokenize(sql, tokens, error) || !Parse(sql, tokens, parts, statement, error)) {
//     /* error: "syntax error at line 1, column 60: ..." */
//   }
//
// The grammar:
//   select  := SELECT [DISTINCT | ALL] ( * | COUNT(*) | item {, item} ) FROM table
//              [WHERE expr] [ORDER BY key [ASC|DESC] {, key [ASC|DESC]}] [LIMIT n] [;]
//   item    := column [[AS] alias]      key := column | alias | position
//   table   := name | 'file name'
//   expr    := and {OR and}     and := not {AND not}     not := [NOT] not | atom
//   atom    := ( expr ) | operand op operand
//            | operand [NOT] BETWEEN operand AND operand
//            | operand [NOT] IN ( operand {, operand} ) | operand IS [NOT] NULL
//            | operand [NOT] LIKE 'pattern'
//   op      := = | <> | != | < | <= | > | >=
//   operand := column | 'text' | [-] number
// Keywords are matched without regard to case and cannot serve as names
// (COUNT is no keyword: a name followed by "(" in the select list). ALL is
// the same as no quantifier. COUNT(*) stands alone in the select list and
// gives one row with one number column named "COUNT(*)": the rows that the
// condition keeps (DISTINCT and ORDER BY change nothing of it). LIMIT n, n
// digits, keeps the first n rows of the result (0 keeps none).
//
// Literals of the condition are not read here: each operand names its
// parameter (Token::parameter), and BindParameters gives their values, so
// that texts which differ only in those literals share one Statement.
//
// Error texts give the place of the fault as "line L, column C" (see
// Tokenizer.h): "syntax error at line 1, column 21: expected ..., found
// ...".
#ifndef VANTOREL_TABLES_PARSER_H_
#define VANTOREL_TABLES_PARSER_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "Tokenizer.h"
#include "Value.h"

namespace kelbd48f {

struct Operand {
  enum class Kind : std::uint8_t { Column, Text, Number };
  Kind kind = Kind::Text;
  std::string name;                         // Column: its name as written
  std::uint32_t parameter = kNotParameter;  // Text and Number: the value's place
  int column = -1;                          // Column: set by the planner
};

enum class ExprKind : std::uint8_t { Or, And, Not, Compare, Between, In, IsNull, Like };
enum class CompareOp : std::uint8_t { Equal, NotEqual, Less, LessEqual, Greater, GreaterEqual };

// One node of a condition. Or/And/Not: `count` children at `first` in
// Statement::children. The others: `count` operands at `first` in
// Statement::operands (Compare: 2; Between: subject, low, high; In: subject
// then the list; IsNull: 1; Like: subject and the pattern as a text).
struct Expr {
  ExprKind kind = ExprKind::Compare;
  CompareOp op = CompareOp::Equal;
  bool negated = false;  // NOT BETWEEN, NOT IN, IS NOT NULL, NOT LIKE
  std::uint32_t first = 0;
  std::uint32_t count = 0;
};

struct SelectItem {
  std::string column;
  std::string alias;  // "" when none
};

struct OrderKey {
  std::string name;  // a column or alias; "" when by position
  int position = 0;  // 1-based place in the select list; 0 when by name
  bool descending = false;
};

struct Statement {
  bool distinct = false;
  bool star = false;
  bool count = false;  // COUNT(*)
  std::vector<SelectItem> items;
  std::string table;
  bool table_quoted = false;  // named as 'file name'
  int where = -1;             // root of the condition in exprs; -1 when none
  std::vector<Expr> exprs;
  std::vector<Operand> operands;
  std::vector<std::uint32_t> children;
  std::vector<OrderKey> order;
  std::int64_t limit = -1;  // -1 when none
};

// False with `error` set for tokens (of `sql`, as Tokenize gives them) that
// are not one SELECT of the grammar. `parts` is working room, kept between
// parses to spare allocations.
bool Parse(std::string_view sql, const std::vector<Token>& tokens, std::vector<int>& parts,
           Statement& statement, std::string& error);

// One literal of the condition, as the SQL text writes it: its place in
// the text held in 32 bits, as a Token's.
struct Literal {
  std::uint32_t start = 0;           // where `text` starts in the SQL text
  std::uint32_t length = 0;          // of `text`
  TokenKind kind = TokenKind::Text;  // Text or Number
  bool doubled_quote = false;
  bool negative = false;  // Number: a minus before it, its sign

  // Text: the body, with any '' left doubled; Number: its digits.
  std::string_view text(std::string_view sql) const {
    return std::string_view(sql.data() + start, length);
  }
  // Where it starts in the SQL text (for Text: its opening quote).
  std::size_t offset() const { return kind == TokenKind::Text ? start - 1 : start; }
};

// The values of the parameters, one per literal: a text with its quotes
// undoubled (kept in `texts` when it must be), a number with its sign.
// False with `error` set for a number out of range.
bool BindParameters(std::string_view sql, const std::vector<Literal>& literals,
                    std::vector<Value>& values, std::vector<std::string>& texts,
                    std::string& error);

}  // namespace kelbd48f

#endif  // VANTOREL_TABLES_PARSER_H_
