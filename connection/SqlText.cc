/*
 * Turns the value pieces of an SQL text into bytes at the end of a buffer. Both quoting entry
 * points share one template, so std::string and SqlBuffer escape alike; SqlBuffer::append calls
 * grow when its room runs out.
 */
#include "SqlText.h"

#include <cstring>

#include "NumberText.h"

namespace {

// The quoting routine, for every kind of room a text is joined in: runs
// without a quote are copied whole.
template <class Text>
void AppendQuoted(Text& sql, const std::string& value) {
  const char* run = value.data();
  const char* const end = run + value.size();
  while (const void* found = std::memchr(run, '\'', static_cast<std::size_t>(end - run))) {
    const char* quote = static_cast<const char*>(found);
    // The + 1 takes the quote along with its run, and the push_back doubles it: O'Neil goes out as
    // O', ' and Neil.
    sql.append(run, static_cast<std::size_t>(quote - run) + 1);
    sql.push_back('\'');
    run = quote + 1;
  }
  sql.append(run, static_cast<std::size_t>(end - run));
}

// A number's text, written on the stack.
template <class Number>
void AppendNumber(SqlBuffer& sql, Number number) {
  NumberChars text;
  sql.append(text.data, WriteNumber(number, text));
}

}  // namespace

void SqlBuffer::grow(std::size_t count) {
  // Stays strictly above size plus count, leaving a byte for the NUL: size 500 and count 600 pass
  // over 1024 to 2048.
  std::size_t capacity = m_capacity * 2;
  while (count >= capacity - m_size) capacity *= 2;
  // Allocated before any member changes, so a bad_alloc leaves the old text whole.
  char* grown = new char[capacity];
  std::memcpy(grown, m_data, m_size);
  if (m_data != m_inline) delete[] m_data;
  m_data = grown;
  m_capacity = capacity;
}

void AppendQuotedSql(std::string& sql, const std::string& value) {
  AppendQuoted(sql, value);
}

void AppendSqlPiece(SqlBuffer& sql, QuotedValue value) {
  AppendQuoted(sql, value.value);
}

void AppendSqlPiece(SqlBuffer& sql, VerbatimText text) {
  sql.append(text.text.data(), text.text.size());
}

void AppendSqlPiece(SqlBuffer& sql, DecimalNumber number) {
  AppendNumber(sql, number);
}

void AppendSqlPiece(SqlBuffer& sql, IntegerPart number) {
  AppendNumber(sql, number);
}

void AppendSqlPiece(SqlBuffer& sql, TwoDecimals number) {
  AppendNumber(sql, number);
}
