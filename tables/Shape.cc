#include "Shape.h"

#include <atomic>
#include <cstring>
#include <shared_mutex>

#include "Limits.h"
#include "SharedMutex.h"

namespace kelbd48f {

namespace {

// Bytes of the key: a token's kind, or a keyword; a parameter's kind with
// this bit; a name's or another literal's bytes after their length.
constexpr char kParameterBit = 0x40;
constexpr unsigned char kKeywordBit = 0x80;

void AppendLength(std::string& key, std::size_t length) {
  while (length >= 0x80) {
    key += static_cast<char>(0x80 | (length & 0x7F));
    length >>= 7;
  }
  key += static_cast<char>(length);
}

bool SameTable(const std::weak_ptr<const Table>& planned,
               const std::shared_ptr<const Table>& table) {
  // By owner: a weak pointer keeps its control block, so no other table can
  // take its place while the shape holds it.
  return !planned.owner_before(table) && !table.owner_before(planned);
}

}  // namespace

void BuildShape(std::string_view sql, std::vector<Token>& tokens, std::string& key,
                std::vector<Literal>& literals) {
  key.clear();
  literals.clear();
  bool condition = false;  // between WHERE and ORDER or LIMIT
  for (std::size_t i = 0; i < tokens.size(); ++i) {
    Token& token = tokens[i];
    token.parameter = kNotParameter;
    if (token.kind == TokenKind::Word && token.keyword != Keyword::None) {
      if (token.keyword == Keyword::Where) {
        condition = true;
      } else if (token.keyword == Keyword::Order || token.keyword == Keyword::Limit) {
        condition = false;
      }
      key += static_cast<char>(kKeywordBit | static_cast<unsigned char>(token.keyword));
      continue;
    }
    const bool literal = token.kind == TokenKind::Text || token.kind == TokenKind::Number;
    if (literal && condition) {
      token.parameter = static_cast<std::uint32_t>(literals.size());
      Literal& value = literals.emplace_back();
      value.start = token.start;
      value.length = token.length;
      value.kind = token.kind;
      value.doubled_quote = token.doubled_quote;
      value.negative = i > 0 && tokens[i - 1].kind == TokenKind::Minus;
      key += static_cast<char>(kParameterBit | static_cast<char>(token.kind));
      continue;
    }
    key += static_cast<char>(token.kind);
    if (literal || token.kind == TokenKind::Word) {
      AppendLength(key, token.length);
      key.append(token.text(sql));
    }
  }
}

bool MatchesText(std::string_view sql, const PreparedStatement& shape,
                 std::vector<Literal>& literals) {
  literals.clear();
  if (sql.size() > kMaxSqlBytes) return false;  // places are kept in 32 bits
  const std::string_view text = shape.text;
  std::size_t at = 0;    // in sql
  std::size_t from = 0;  // in text
  auto same = [&](std::size_t length) {
    return sql.size() - at >= length && sql.compare(at, length, text.substr(from, length)) == 0;
  };
  for (const LiteralSlot& slot : shape.slots) {
    if (!same(slot.start - from) || at + (slot.start - from) >= sql.size()) return false;
    at += slot.start - from;
    Literal& literal = literals.emplace_back();
    literal.kind = slot.kind;
    literal.negative = slot.negative;
    std::size_t end = 0;
    if (slot.kind == TokenKind::Text) {
      if (sql[at] != '\'') return false;
      end = TextEnd(sql, at, literal.doubled_quote);
      if (end == std::string_view::npos) return false;
      literal.start = static_cast<std::uint32_t>(at + 1);
      literal.length = static_cast<std::uint32_t>(end - at - 2);
    } else {
      // Written as the shape's was, from a digit or from '.': after a word,
      // a digit would be part of the word.
      const bool digit = sql[at] >= '0' && sql[at] <= '9';
      const bool dot =
          sql[at] == '.' && at + 1 < sql.size() && sql[at + 1] >= '0' && sql[at + 1] <= '9';
      if (slot.dot_first ? !dot : !digit) return false;
      end = NumberEnd(sql, at);
      if (end < sql.size() && IsWordByte(sql[end])) return false;  // the tokenizer's fault
      literal.start = static_cast<std::uint32_t>(at);
      literal.length = static_cast<std::uint32_t>(end - at);
    }
    at = end;
    from = slot.start + slot.length;
  }
  return sql.size() - at == text.size() - from && same(text.size() - from);
}

std::uint64_t ShapeHash(std::string_view key) {
  // Eight bytes at a time, each word mixed in by a multiply and a shift.
  constexpr std::uint64_t kMultiplier = 0x9E3779B97F4A7C15ULL;
  std::uint64_t hash = key.size() * kMultiplier;
  std::size_t at = 0;
  for (; at + 8 <= key.size(); at += 8) {
    std::uint64_t word = 0;
    std::memcpy(&word, key.data() + at, 8);
    hash = (hash ^ word) * kMultiplier;
    hash ^= hash >> 29;
  }
  std::uint64_t tail = 0;
  for (std::size_t i = at; i < key.size(); ++i) {
    tail = tail << 8 | static_cast<unsigned char>(key[i]);
  }
  hash = (hash ^ tail) * kMultiplier;
  return hash ^ (hash >> 32);
}

namespace {

// The shape of the handle's recent ones whose text `sql` matches, the last
// used first; its literals in scratch.literals.
bool MatchesRecent(std::string_view sql, QueryScratch& scratch) {
  for (std::size_t n = 0; n < QueryScratch::kRecentShapes; ++n) {
    const std::size_t i = (scratch.current + n) % QueryScratch::kRecentShapes;
    if (scratch.recent[i] && MatchesText(sql, *scratch.recent[i], scratch.literals)) {
      scratch.current = i;
      return true;
    }
  }
  return false;
}

// The places of the literals in `sql`, from its tokens.
void RecordSlots(std::string_view sql, const std::vector<Literal>& literals,
                 PreparedStatement& shape) {
  shape.text = std::string(sql);
  shape.slots.clear();
  for (const Literal& literal : literals) {
    LiteralSlot& slot = shape.slots.emplace_back();
    slot.start = literal.offset();
    slot.kind = literal.kind;
    slot.negative = literal.negative;
    if (literal.kind == TokenKind::Text) {
      slot.length = literal.length + 2;
    } else {
      slot.length = literal.length;
      slot.dot_first = sql[literal.start] == '.';
    }
  }
}

// Lets go of the room for the tokens, literals and key of a long text once
// it is parsed (or refused), so that a handle keeps no more than what a
// lookup's texts take.
class LongTextRoom {
 public:
  static constexpr std::size_t kKept = 1024;
  explicit LongTextRoom(QueryScratch& scratch) : scratch_(scratch) {}
  ~LongTextRoom() {
    LetGoPast(scratch_.tokens, kKept);
    LetGoPast(scratch_.literals, kKept);
    LetGoPast(scratch_.key, 16 * kKept);
  }
  LongTextRoom(const LongTextRoom&) = delete;
  LongTextRoom& operator=(const LongTextRoom&) = delete;

 private:
  QueryScratch& scratch_;
};

}  // namespace

void QueryScratch::Trim() {
  parsed.reset();
  if (holds_long_text) {
    for (std::shared_ptr<const PreparedStatement>& shape : recent) {
      if (shape && shape->text.size() > ShapeCache::kLongestText) shape.reset();
    }
    holds_long_text = false;
  }
  LetGoPast(tokens, LongTextRoom::kKept);
  LetGoPast(literals, LongTextRoom::kKept);
  LetGoPast(key, 16 * LongTextRoom::kKept);
  LetGoPast(parts, LongTextRoom::kKept);
  LetGoPast(parameters, LongTextRoom::kKept);
  for (std::string& text : texts) LetGoPast(text, LongTextRoom::kKept);
  execute.Trim();
}

bool PrepareShape(std::string_view sql, QueryScratch& scratch, std::string& error) {
  scratch.parsed.reset();
  if (!CheckSqlLength(sql, error)) return false;
  if (MatchesRecent(sql, scratch)) {
    return BindParameters(sql, scratch.literals, scratch.parameters, scratch.texts, error);
  }
  const LongTextRoom room(scratch);
  if (!Tokenize(sql, scratch.tokens, error)) return false;
  BuildShape(sql, scratch.tokens, scratch.key, scratch.literals);
  const std::uint64_t hash = ShapeHash(scratch.key);
  bool found = false;
  for (std::size_t i = 0; i < QueryScratch::kRecentShapes && !found; ++i) {
    const std::shared_ptr<const PreparedStatement>& shape = scratch.recent[i];
    if (shape && shape->hash == hash && shape->key == scratch.key) {
      scratch.current = i;
      found = true;
    }
  }
  if (!found) {
    std::shared_ptr<const PreparedStatement> shared =
        ShapeCache::Instance().Find(scratch.key, hash);
    if (shared) {
      scratch.current = scratch.next_victim;
      scratch.next_victim = (scratch.next_victim + 1) % QueryScratch::kRecentShapes;
      scratch.recent[scratch.current] = std::move(shared);
    } else {
      std::shared_ptr<PreparedStatement> parsed = std::make_shared<PreparedStatement>();
      if (!Parse(sql, scratch.tokens, scratch.parts, parsed->statement, error)) return false;
      parsed->key = scratch.key;
      parsed->hash = hash;
      RecordSlots(sql, scratch.literals, *parsed);
      scratch.parsed = std::move(parsed);
    }
  }
  return BindParameters(sql, scratch.literals, scratch.parameters, scratch.texts, error);
}

bool PlanShape(QueryScratch& scratch, const std::shared_ptr<const Table>& table,
               std::string& error) {
  if (!scratch.parsed) {
    if (SameTable(scratch.recent[scratch.current]->table, table)) return true;
    // Planned for another version of the table (or another table of that
    // name): planned again, from a copy, since others may hold this one.
    scratch.parsed = std::make_shared<PreparedStatement>(*scratch.recent[scratch.current]);
  } else {
    scratch.current = scratch.next_victim;
    scratch.next_victim = (scratch.next_victim + 1) % QueryScratch::kRecentShapes;
  }
  PreparedStatement& shape = *scratch.parsed;
  if (!PlanQuery(shape.statement, *table, shape.plan, error)) return false;
  shape.table = table;
  scratch.recent[scratch.current] = std::move(scratch.parsed);
  if (shape.text.size() <= ShapeCache::kLongestText) {
    ShapeCache::Instance().Insert(scratch.recent[scratch.current]);
  } else {
    scratch.holds_long_text = true;
  }
  return true;
}

struct ShapeCache::Shard {
  SharedMutex mutex;
  std::size_t size = 0;  // shapes held, from the first slot
  std::size_t hand = 0;  // the clock hand: the next slot that may let go
  std::uint64_t hashes[kShapesPerShard] = {};
  std::shared_ptr<const PreparedStatement> shapes[kShapesPerShard];
  // Set when a shape is found, cleared when the hand passes; written only
  // when it changes, so that readers of a busy shape do not contend.
  std::atomic<bool> used[kShapesPerShard] = {};
};

ShapeCache::ShapeCache() : shards_(new Shard[kShards]) {}

// Never destroyed at exit, so that handles released by other static
// destructors still find it; only an unload of the library lets it go.
ShapeCache*& ShapeCache::Pointer() {
  static ShapeCache* cache = new ShapeCache();
  return cache;
}

ShapeCache& ShapeCache::Instance() {
  return *Pointer();
}

void ShapeCache::Release() {
  delete Pointer();
  Pointer() = nullptr;
}

ShapeCache::Shard& ShapeCache::ShardOf(std::uint64_t hash) {
  return shards_[hash >> 60];
}

std::shared_ptr<const PreparedStatement> ShapeCache::Find(std::string_view key,
                                                          std::uint64_t hash) {
  Shard& shard = ShardOf(hash);
  std::shared_lock<SharedMutex> lock(shard.mutex);
  for (std::size_t i = 0; i < shard.size; ++i) {
    if (shard.hashes[i] != hash || shard.shapes[i]->key != key) continue;
    if (!shard.used[i].load(std::memory_order_relaxed)) {
      shard.used[i].store(true, std::memory_order_relaxed);
    }
    return shard.shapes[i];
  }
  return nullptr;
}

void ShapeCache::Insert(std::shared_ptr<const PreparedStatement> shape) {
  static_assert(kShards == 16, "the shard is taken from the top 4 bits of the hash");
  Shard& shard = ShardOf(shape->hash);
  std::unique_lock<SharedMutex> lock(shard.mutex);
  std::size_t slot = shard.size;
  for (std::size_t i = 0; i < shard.size; ++i) {
    if (shard.hashes[i] == shape->hash && shard.shapes[i]->key == shape->key) slot = i;
  }
  if (slot == shard.size) {
    if (shard.size < kShapesPerShard) {
      ++shard.size;
    } else {
      // Second chance: the first shape not used since the hand last passed.
      while (shard.used[shard.hand].exchange(false, std::memory_order_relaxed)) {
        shard.hand = (shard.hand + 1) % kShapesPerShard;
      }
      slot = shard.hand;
      shard.hand = (shard.hand + 1) % kShapesPerShard;
    }
  }
  shard.hashes[slot] = shape->hash;
  shard.used[slot].store(true, std::memory_order_relaxed);
  std::shared_ptr<const PreparedStatement> old = std::move(shard.shapes[slot]);
  shard.shapes[slot] = std::move(shape);
  lock.unlock();  // the old shape is let go of outside the lock
}

}  // namespace kelbd48f
