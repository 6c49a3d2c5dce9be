// Shape: texts that differ only in the literals of their condition share one
// parsed and planned statement.
//
//   QueryScratch scratch;  // kept by a database handle
//   std::string error;
//   if (PrepareShape("SELECT NOM FROM T WHERE CODE = 'C1'", scratch, error)) {
//     const Statement& statement = scratch.shape().statement;  // its table name
//     std::shared_ptr<const Table> table = ...;              // opened by that name
//     if (PlanShape(scratch, table, error)) {
//       const PreparedStatement& prepared = scratch.shape();
//       Execute(prepared.statement, prepared.plan, scratch.parameters, table,
//               scratch.execute, result);
//     }
//   }
//
// The text is tokenized once; the literals of its condition (after WHERE, up
// to ORDER or LIMIT) become parameters, and the rest of the tokens, with the
// kind of each parameter (text or number), make the shape's key: keywords in
// any case, blanks and comments make no difference, names and the other
// literals (a quoted table name, ORDER BY positions, the LIMIT) count byte
// for byte. A shape is parsed once and planned once per table version; its
// literals are bound at every query, so error texts, results and every rule
// of the grammar are those of a text parsed afresh: a statement refused by
// the parser or the planner is never kept, and the only fault a bound
// literal can have (a number out of range) is found at binding, in the same
// words as the parser's.
//
// Shapes are kept in two places. Each database handle keeps the last
// kRecentShapes it used (no lock: one query at a time holds the scratch),
// and a text is first matched against the text each of them was made from:
// the same bytes outside the literals, and in each literal's place one of
// the same kind, give the same tokens but for the literals, found without
// tokenizing (the lookups build their texts from fixed fragments, so this is
// how most queries find their shape). A destroyed handle's scratch, its
// recent shapes with it, goes to a handle made after it (the lookups make a
// new handle for each call), trimmed first (Trim).
// Behind them, one process-wide cache, for the shapes that a handle's
// recent ones do not hold (a handle whose scratch is new, a text it has not
// sent lately): 16 shards,
// each behind a reader-writer lock that a found shape takes only shared, of
// kShapesPerShard shapes each; a full shard lets go of a shape that was not
// used since the clock hand last passed it; texts of more than
// kLongestText bytes stay out of it. Threads with handles of their
// own meet in the shared cache only when a handle sees a shape for the
// first time.
#ifndef VANTOREL_TABLES_SHAPE_H_
#define VANTOREL_TABLES_SHAPE_H_

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "Executor.h"
#include "Parser.h"
#include "Planner.h"
#include "Table.h"
#include "Tokenizer.h"

namespace kelbd48f {

// Where a literal of the condition stands in the text a shape was made from.
struct LiteralSlot {
  std::size_t start = 0;   // its first byte: the quote, or the number's first
  std::size_t length = 0;  // quotes included
  TokenKind kind = TokenKind::Text;
  bool dot_first = false;  // Number: written from '.' (".5"), which a word may precede
  bool negative = false;   // Number: a minus before it
};

// One shape: its key, its statement and, once planned, its plan for one
// table version. Never changed once shared: a new table version gets a new
// PreparedStatement.
struct PreparedStatement {
  std::string key;
  std::uint64_t hash = 0;
  std::string text;  // the text it was made from, whose literals are at `slots`
  std::vector<LiteralSlot> slots;
  Statement statement;
  Plan plan;
  std::weak_ptr<const Table> table;  // the version planned for; empty before planning
};

// The key of the shape of `tokens` (as Tokenize gives them from `sql`), with each
// parameter's token numbered in place (Token::parameter), and the
// parameters' literals in `literals`.
void BuildShape(std::string_view sql, std::vector<Token>& tokens, std::string& key,
                std::vector<Literal>& literals);

// Whether `sql` is `shape`'s text with other literals of the same kinds in
// their places; `literals` then holds them.
bool MatchesText(std::string_view sql, const PreparedStatement& shape,
                 std::vector<Literal>& literals);
std::uint64_t ShapeHash(std::string_view key);

// Working room of the queries of one database handle: the shapes it used
// last, the tokens and parameters of the current text. Kept between queries
// so that a lookup allocates little.
struct QueryScratch {
  static constexpr std::size_t kRecentShapes = 8;

  const PreparedStatement& shape() const { return parsed ? *parsed : *recent[current]; }
  // Lets go of what a long text or a large query left (the recent shapes
  // of texts too long for the process-wide cache among them), before the
  // room is kept for another handle.
  void Trim();

  std::vector<Token> tokens;
  std::string key;
  std::vector<Literal> literals;
  std::vector<int> parts;
  std::vector<Value> parameters;
  std::vector<std::string> texts;  // the literals with '' to undouble
  ExecuteScratch execute;
  std::shared_ptr<const PreparedStatement> recent[kRecentShapes];
  std::size_t current = 0;                    // the shape of the current text in recent ...
  std::size_t next_victim = 0;                // ... which goes next when one is taken in
  std::shared_ptr<PreparedStatement> parsed;  // ... unless parsed now, not planned yet
  bool holds_long_text = false;  // a recent shape's text is too long for the shared cache
};

// Finds or parses the shape of `sql` and binds its parameters; false with
// `error` set for a text that the grammar refuses.
bool PrepareShape(std::string_view sql, QueryScratch& scratch, std::string& error);

// Makes the prepared shape one planned for `table`, planning it when it is
// not; false with `error` set when a name does not resolve in the table.
bool PlanShape(QueryScratch& scratch, const std::shared_ptr<const Table>& table,
               std::string& error);

// The process-wide cache of planned shapes.
class ShapeCache {
 public:
  static constexpr std::size_t kShards = 16;
  static constexpr std::size_t kShapesPerShard = 64;
  // Longer texts are not kept here (only by their handle), so that the
  // cache's memory stays bounded whatever texts an application sends.
  static constexpr std::size_t kLongestText = 16 * 1024;

  static ShapeCache& Instance();
  // Lets the cache go, when the library is unloaded from a process that
  // goes on; Instance() must not be called afterwards.
  static void Release();

  // The shape of `key`, or nullptr.
  std::shared_ptr<const PreparedStatement> Find(std::string_view key, std::uint64_t hash);
  // Keeps `shape`, in place of the one of its key if any.
  void Insert(std::shared_ptr<const PreparedStatement> shape);

 private:
  struct Shard;
  ShapeCache();
  static ShapeCache*& Pointer();
  Shard& ShardOf(std::uint64_t hash);

  std::unique_ptr<Shard[]> shards_;
};

}  // namespace kelbd48f

#endif  // VANTOREL_TABLES_SHAPE_H_
