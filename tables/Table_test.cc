// The hash indexes of a table: on columns whose values a sample of rows
// misjudges either way, and on hostile values (keys written so that a hash
// fixed in advance gives them all one slot). The work of building an index
// is counted in slots looked at (HashIndex::build_probes), not timed.
#include "Table.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

using kelbd48f::Column;
using kelbd48f::ColumnType;
using kelbd48f::HashIndex;
using kelbd48f::Table;
using kelbd48f::TableBuilder;
using kelbd48f::Value;

constexpr std::uint64_t kMurmurMultiplier = 0xc6a4a7935bd1e995ULL;

// The inverse of an odd multiplier modulo 2^64 (Newton's iteration).
constexpr std::uint64_t Inverse(std::uint64_t odd) {
  std::uint64_t inverse = odd;
  for (int i = 0; i < 6; ++i) inverse *= 2 - odd * inverse;
  return inverse;
}

// How MurmurHash64A (the hash of texts in GCC's standard library) mixes one
// 8-byte block, and its inverse.
std::uint64_t MurmurMix(std::uint64_t k) {
  k *= kMurmurMultiplier;
  k ^= k >> 47;
  return k * kMurmurMultiplier;
}
std::uint64_t MurmurUnmix(std::uint64_t k) {
  k *= Inverse(kMurmurMultiplier);
  k ^= k >> 47;
  return k * Inverse(kMurmurMultiplier);
}

// `count` texts of 16 bytes that all have one MurmurHash64A under GCC's
// seed: the first block numbers the text, the second cancels it.
std::vector<std::string> MurmurCollisions(std::size_t count) {
  constexpr std::uint64_t kSeed = 0xc70f6907ULL;
  constexpr std::uint64_t kTarget = 0x0123456789abcdefULL;
  std::vector<std::string> texts;
  for (std::uint64_t i = 0; i < count; ++i) {
    const std::uint64_t start = kSeed ^ (16 * kMurmurMultiplier);
    const std::uint64_t first = 0x6b00000000000000ULL | i;
    const std::uint64_t after_first = (start ^ MurmurMix(first)) * kMurmurMultiplier;
    const std::uint64_t second = MurmurUnmix((kTarget * Inverse(kMurmurMultiplier)) ^ after_first);
    std::string text(16, '\0');
    std::memcpy(&text[0], &first, 8);
    std::memcpy(&text[8], &second, 8);
    texts.push_back(text);
  }
  return texts;
}

// The inverse of splitmix64's finaliser, which hashed numbers by their bits.
std::uint64_t SplitMixUnmix(std::uint64_t x) {
  x ^= x >> 31 ^ x >> 62;
  x *= Inverse(0x94d049bb133111ebULL);
  x ^= x >> 27 ^ x >> 54;
  x *= Inverse(0xbf58476d1ce4e5b9ULL);
  return x ^ x >> 30 ^ x >> 60;
}

// `count` distinct finite numbers whose bits that finaliser takes to the
// same low 32 bits.
std::vector<double> SplitMixCollisions(std::size_t count) {
  std::vector<double> numbers;
  for (std::uint64_t i = 1; numbers.size() < count; ++i) {
    const std::uint64_t bits = SplitMixUnmix(i << 32 | 0x9e3779b9ULL);
    double number = 0;
    std::memcpy(&number, &bits, sizeof number);
    if (std::isfinite(number) && number != 0) numbers.push_back(number);
  }
  return numbers;
}

std::unique_ptr<Table> TextTable(const std::vector<std::string>& keys) {
  TableBuilder builder({Column("K", ColumnType::Text)}, keys.size(), keys.size() * 20);
  for (const std::string& key : keys) {
    builder.BeginRow();
    builder.AppendText(key);
  }
  return builder.Finish("K.csv");
}

std::unique_ptr<Table> NumberTable(const std::vector<double>& keys) {
  TableBuilder builder({Column("N", ColumnType::Number)}, keys.size(), keys.size() * 10);
  for (const double key : keys) {
    builder.BeginRow();
    builder.AppendNumber(key);
  }
  return builder.Finish("N.csv");
}

// With slots at most three quarters full, a build looks at a few slots per
// row.
constexpr std::size_t kProbesPerRow = 4;

// A column of `rows` values, each given by `value` (nullptr: missing),
// indexed, against what a plain map of the same values says: every value
// finds exactly its rows in file order, a value absent finds none, the
// distinct rows are the first of each value (and of the missing ones),
// and the slots stay in proportion to the values however the sample of
// rows misjudged them.
struct ColumnCase {
  const char* name;
  std::size_t rows;
  std::string (*value)(std::size_t row);
};

std::string Unique(std::size_t row) {
  return "C" + std::to_string(row * 7919 % 1000003);
}
std::string RunsOfFifty(std::size_t row) {
  return "V" + std::to_string(row / 50);
}
std::string Few(std::size_t row) {
  return "H" + std::to_string(row % 3);
}
std::string MostlyOneValue(std::size_t row) {
  return row % 10 != 0 ? "same" : "U" + std::to_string(row);
}
std::string Pairs(std::size_t row) {
  return "P" + std::to_string(row % 25000);
}
std::string SomeMissing(std::size_t row) {
  return row % 4 == 1 ? std::string(1, '\0') : "M" + std::to_string(row % 5000);
}
std::string AllMissing(std::size_t) {
  return std::string(1, '\0');
}

class IndexedColumn : public ::testing::TestWithParam<ColumnCase> {};

TEST_P(IndexedColumn, FindsEveryValueAsAMapDoes) {
  const ColumnCase& column = GetParam();
  // Text values; a missing value needs a number column, so that each
  // value is kept as a number of its own there: the k-th distinct text
  // is the number k.
  std::map<std::string, double> numbers;
  TableBuilder builder({Column("K", ColumnType::Number)}, column.rows, column.rows * 6);
  std::vector<std::size_t> missing;
  std::map<double, std::vector<std::size_t>> rows_of;
  for (std::size_t row = 0; row < column.rows; ++row) {
    builder.BeginRow();
    const std::string text = column.value(row);
    if (text == std::string(1, '\0')) {
      builder.AppendNoValue(ColumnType::Number);
      missing.push_back(row);
      continue;
    }
    const double number = numbers.emplace(text, static_cast<double>(numbers.size())).first->second;
    builder.AppendNumber(number);
    rows_of[number].push_back(row);
  }
  const std::unique_ptr<Table> table = builder.Finish("K.csv");
  std::vector<kelbd48f::RowId> by_index;
  for (std::size_t row = 0; row < column.rows; ++row) by_index.push_back(table->row(row));

  const HashIndex& index = table->Index(0);
  std::vector<kelbd48f::RowId> first_rows;
  for (const auto& value : rows_of) {
    const Value key = Value::Number(value.first);
    const kelbd48f::IndexRange found = index.Find(&key);
    std::vector<kelbd48f::RowId> expected;
    for (const std::size_t row : value.second) expected.push_back(by_index[row]);
    ASSERT_EQ(std::vector<kelbd48f::RowId>(found.begin(), found.end()), expected)
        << "value " << value.first;
    first_rows.push_back(expected.front());
  }
  const Value absent = Value::Number(-1);
  EXPECT_EQ(index.Find(&absent).size, 0u);

  if (!missing.empty()) first_rows.push_back(by_index[missing.front()]);
  std::sort(first_rows.begin(), first_rows.end());
  EXPECT_EQ(table->DistinctRows(0), first_rows);

  // Slots at least a third full, and the rows of values held more than
  // once with their counts.
  const std::size_t values = rows_of.size();
  const std::size_t repeated = column.rows - missing.size();
  EXPECT_LE(index.MemoryUsed(), 24 * values + 8 * repeated + 4096);
  EXPECT_LE(index.build_probes(), kProbesPerRow * column.rows + 64);
}

INSTANTIATE_TEST_SUITE_P(
    Values, IndexedColumn,
    ::testing::Values(
        ColumnCase{"unique", 100000, Unique}, ColumnCase{"runs_of_fifty", 100000, RunsOfFifty},
        ColumnCase{"few", 20000, Few}, ColumnCase{"mostly_one_value", 100000, MostlyOneValue},
        ColumnCase{"pairs", 50000, Pairs}, ColumnCase{"some_missing", 30000, SomeMissing},
        ColumnCase{"all_missing", 10000, AllMissing}, ColumnCase{"small", 100, RunsOfFifty},
        ColumnCase{"empty", 0, Unique}, ColumnCase{"large_slot_table", 200000, Unique}),
    [](const ::testing::TestParamInfo<ColumnCase>& info) { return std::string(info.param.name); });

// Keys enough that a quadratic build shows by thousands of probes per row.
constexpr std::size_t kHostileKeys = 20000;

TEST(HashIndex, TextsOfOneFixedHashBuildInLinearWork) {
  const std::vector<std::string> keys = MurmurCollisions(kHostileKeys);
  const std::unique_ptr<Table> table = TextTable(keys);
  const HashIndex& index = table->Index(0);
  EXPECT_LE(index.build_probes(), kProbesPerRow * keys.size());
  for (std::size_t i = 0; i < keys.size(); i += 997) {
    Value key;
    key.text = keys[i];
    const kelbd48f::IndexRange rows = index.Find(&key);
    ASSERT_EQ(rows.size, 1u);
    EXPECT_EQ(table->value(*rows.begin(), 0).text, keys[i]);
  }
}

TEST(HashIndex, NumbersOfOneFixedHashBuildInLinearWork) {
  const std::vector<double> keys = SplitMixCollisions(kHostileKeys);
  const std::unique_ptr<Table> table = NumberTable(keys);
  const HashIndex& index = table->Index(0);
  EXPECT_LE(index.build_probes(), kProbesPerRow * keys.size());
  for (std::size_t i = 0; i < keys.size(); i += 997) {
    Value key;
    key.type = ColumnType::Number;
    key.number = keys[i];
    EXPECT_EQ(index.Find(&key).size, 1u);
  }
}

TEST(TableBuilder, RoomGrowsTowardWhatIsExpectedRatherThanDoubling) {
  // The room of a table whose first rows told of a thousand bytes, and whose
  // later ones tell of a hundred thousand: grown once to that, not doubled
  // from a thousand (which would end at 2^k thousand, up to twice the rows).
  TableBuilder builder({Column("V", ColumnType::Text)}, 0, 1000);
  builder.Expect(100000, 200000);
  for (int row = 0; row < 990; ++row) {
    builder.BeginRow();
    builder.AppendText(std::string(99, 'v'));
  }
  const std::unique_ptr<Table> table = builder.Finish("V.csv");
  EXPECT_GE(table->MemoryUsed(), 100000u);
  EXPECT_LT(table->MemoryUsed(), 100000u + 1000);
}

}  // namespace
