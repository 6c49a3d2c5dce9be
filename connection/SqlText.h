// SqlText: the one place where SQL texts are joined.
//
//   SqlBuffer sql("SELECT NOMVEH FROM BUR_VEH WHERE CODE_VEH = '", quoted(code), "'");
//   table.ExecQuery(sql.c_str());
//   std::string text = SqlText("... = '", quoted(code), "'");   // the same, as a string
//
// A piece is either a fixed fragment of the lookup (a string literal, copied
// as it stands) or a value: quoted(v) for a caller's string that stands
// between two single quotes (each single quote inside it doubled, nothing
// else changed); decimal(n), integerPart(f) and twoDecimals(f) for numbers,
// written as NumberText.h says. Nothing is added between
// pieces. A plain std::string is not a piece, so a caller's value cannot reach
// the text unquoted by accident; verbatim(t) marks a text that the library
// itself built from fixed fragments and quoted values (a clause it joined).
#ifndef VANTOREL_CONNECTION_SQLTEXT_H_
#define VANTOREL_CONNECTION_SQLTEXT_H_

#include <cstddef>
#include <cstring>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>

#include "NumberText.h"

struct QuotedValue {
  const std::string& value;
};
struct VerbatimText {
  std::string_view text;
};

inline QuotedValue quoted(const std::string& value) {
  return {value};
}
inline VerbatimText verbatim(std::string_view text) {
  return {text};
}

// An SQL text joined in room of its own: a text of up to 511 bytes (every
// text of the lookups, with values of usual lengths) stays on the stack, so
// that joining it allocates nothing; a longer one moves to the heap, whose
// allocation may throw std::bad_alloc.
class SqlBuffer {
 public:
  SqlBuffer() noexcept { m_inline[0] = '\0'; }
  template <class... Pieces>
  explicit SqlBuffer(const Pieces&... pieces) : SqlBuffer() {
    add(pieces...);
  }
  ~SqlBuffer() {
    if (m_data != m_inline) delete[] m_data;
  }
  SqlBuffer(const SqlBuffer&) = delete;
  SqlBuffer& operator=(const SqlBuffer&) = delete;

  // Appends pieces, in order.
  template <class... Pieces>
  void add(const Pieces&... pieces) {
    (AppendSqlPiece(*this, pieces), ...);
  }
  void append(const char* bytes, std::size_t count) {
    if (count >= m_capacity - m_size) grow(count);
    std::memcpy(m_data + m_size, bytes, count);
    m_size += count;
    m_data[m_size] = '\0';
  }
  void push_back(char c) { append(&c, 1); }

  // The text, ended by a NUL byte.
  const char* c_str() const { return m_data; }
  std::size_t size() const { return m_size; }
  std::string_view view() const { return {m_data, m_size}; }

 private:
  // Moves the text to the heap, with room for `count` more bytes.
  void grow(std::size_t count);

  char m_inline[512];
  char* m_data = m_inline;
  std::size_t m_size = 0;
  std::size_t m_capacity = sizeof m_inline;
};

// Appends `value` as the body of an SQL string literal: each single quote
// doubled, every other byte as it is. The one quoting routine of the tree.
void AppendQuotedSql(std::string& sql, const std::string& value);

// A fragment written as a string literal (or a constexpr text): the array
// but its final NUL, its length known where it is written.
template <std::size_t N>
void AppendSqlPiece(SqlBuffer& sql, const char (&fragment)[N]) {
  sql.append(fragment, N - 1);
}
// A fragment chosen at run time: a NUL-ended text.
template <class Text,
          std::enable_if_t<
              std::is_convertible_v<const Text&, const char*> && !std::is_array_v<Text>, int> = 0>
void AppendSqlPiece(SqlBuffer& sql, const Text& fragment) {
  const char* text = fragment;
  sql.append(text, std::strlen(text));
}
void AppendSqlPiece(SqlBuffer& sql, QuotedValue value);
void AppendSqlPiece(SqlBuffer& sql, VerbatimText text);
void AppendSqlPiece(SqlBuffer& sql, DecimalNumber number);
void AppendSqlPiece(SqlBuffer& sql, IntegerPart number);
void AppendSqlPiece(SqlBuffer& sql, TwoDecimals number);

template <class... Pieces>
std::string SqlText(const Pieces&... pieces) {
  const SqlBuffer sql(pieces...);
  return std::string(sql.view());
}

// The pieces of an SQL text, joined only when appendTo() runs: what a lookup
// hands to a helper of Requete_BdD, which joins the text inside its guard.
// It refers to the values it was made from, so it lives only as the argument
// of the call it is made for:
//
//   return lookupSingleRow(Sql("SELECT A FROM T WHERE K = '", quoted(key), "'"), "A", value);
template <class... Pieces>
class SqlPieces {
 public:
  explicit SqlPieces(const Pieces&... pieces) : m_pieces(pieces...) {}
  void appendTo(SqlBuffer& sql) const {
    std::apply([&](const auto&... piece) { sql.add(piece...); }, m_pieces);
  }

 private:
  std::tuple<Pieces...> m_pieces;
};

// How Sql(...) keeps a piece: a string literal by reference (it lives as
// long as the program, and its length stays known), anything else by value.
template <class Piece>
using KeptPiece = std::conditional_t<std::is_array_v<Piece>, const Piece&, Piece>;

template <class... Pieces>
SqlPieces<KeptPiece<Pieces>...> Sql(const Pieces&... pieces) {
  return SqlPieces<KeptPiece<Pieces>...>(pieces...);
}

// Lazy pieces are a piece too: SqlBuffer text(Sql(...)).
template <class... Pieces>
void AppendSqlPiece(SqlBuffer& sql, const SqlPieces<Pieces...>& pieces) {
  pieces.appendTo(sql);
}

#endif  // VANTOREL_CONNECTION_SQLTEXT_H_
