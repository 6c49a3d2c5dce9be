// Parser: one SQL SELECT text to a Statement.
//
//   Statement statement;
//   std::string error;
//   if (!Parse("SELECT PF PF, CODE_LGE LG FROM Pays_plt WHERE CODE_PAY = 'FR'",
//              statement, error)) { /* error: "syntax error at offset ..." */ }
//
// The grammar:
//   select  := SELECT [DISTINCT | ALL] ( * | item {, item} ) FROM table
//              [WHERE expr] [ORDER BY key [ASC|DESC] {, key [ASC|DESC]}] [;]
//   item    := column [[AS] alias]      key := column | alias | position
//   table   := name | 'file name'
//   expr    := and {OR and}     and := not {AND not}     not := [NOT] not | atom
//   atom    := ( expr ) | operand op operand
//            | operand [NOT] BETWEEN operand AND operand
//            | operand [NOT] IN ( operand {, operand} ) | operand IS [NOT] NULL
//            | operand [NOT] LIKE 'pattern'
//   op      := = | <> | != | < | <= | > | >=
//   operand := column | 'text' | [-] number
// Keywords are matched without regard to case and cannot serve as names.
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
  std::string text;  // the column name, or the literal with its quotes undoubled
  double number = 0;
  std::size_t offset = 0;
  // Set by the planner: the table column, or the literal as a value.
  int column = -1;
  Value constant;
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
  std::size_t offset = 0;
};

struct OrderKey {
  std::string name;  // a column or alias; "" when by position
  int position = 0;  // 1-based place in the select list; 0 when by name
  bool descending = false;
  std::size_t offset = 0;
};

struct Statement {
  bool distinct = false;
  bool star = false;
  std::vector<SelectItem> items;
  std::string table;
  bool table_quoted = false;  // named as 'file name'
  int where = -1;             // root of the condition in exprs; -1 when none
  std::vector<Expr> exprs;
  std::vector<Operand> operands;
  std::vector<std::uint32_t> children;
  std::vector<OrderKey> order;

  // Empties the statement, keeping the room of its vectors for the next.
  void Clear();
};

// Working room of the parser, kept between parses to spare allocations.
struct ParseScratch {
  std::vector<Token> tokens;
  std::vector<int> parts;
};

// False with `error` set for a text that is not one SELECT of the grammar.
bool Parse(std::string_view sql, ParseScratch& scratch, Statement& statement, std::string& error);

}  // namespace kelbd48f

#endif  // VANTOREL_TABLES_PARSER_H_
