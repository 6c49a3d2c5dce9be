// No lookup value changes the shape of a query: for every lookup of the
// tool's table and every text input, hostile values (quotes, backslashes,
// NUL, CR/LF, code page 1252 bytes, SQL words and comments) give SQL texts
// whose words outside the quoted literals are those that a benign value
// gives. A lookup added to the table is covered by being in it.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "LookupSamples.h"
#include "LookupTable.h"
#include "TestHarness.h"

namespace {

// The text with the body of each quoted literal replaced by "?", so that
// two texts compare equal when they differ only inside their literals. A
// text that ends inside a literal (one cut by a NUL byte in a value, the
// engine's texts being C strings) ends with "'?" and no closing quote.
std::string Shape(const std::string& sql) {
  std::string shape;
  for (std::size_t i = 0; i < sql.size(); ++i) {
    shape += sql[i];
    if (sql[i] != '\'') continue;
    shape += '?';
    for (++i; i < sql.size(); ++i) {
      if (sql[i] != '\'') continue;
      if (i + 1 < sql.size() && sql[i + 1] == '\'') {
        ++i;
        continue;
      }
      shape += '\'';
      break;
    }
  }
  return shape;
}

TEST(SqlShapeTest, ShapeReplacesLiteralBodies) {
  EXPECT_EQ(Shape("SELECT A FROM T WHERE B = 'x'"), "SELECT A FROM T WHERE B = '?'");
  EXPECT_EQ(Shape("WHERE B = 'it''s' AND C IN ('', 'a')"), "WHERE B = '?' AND C IN ('?', '?')");
  EXPECT_EQ(Shape("WHERE B = 'cut"), "WHERE B = '?");
  EXPECT_NE(Shape("WHERE B = 'x' OR '1'='1'"), Shape("WHERE B = 'x'"));
}

const std::string kBenign = "X";

// Values that break out of a literal in one SQL dialect or another, then as
// many drawn at random (with a fixed seed) from their pieces and any bytes,
// up to 200 bytes long.
const std::vector<std::string>& HostileValues() {
  static const std::vector<std::string> values = [] {
    std::vector<std::string> chosen = {
        "'",
        "''",
        "x' OR '1'='1",
        "x'; DELETE FROM COMPAT; --",
        "') OR ('a' = 'a",
        "\\",
        "\\'",
        "x\\",
        "\\' OR 1=1 --",
        std::string("a\0' OR '1'='1", 13),
        std::string("\0", 1),
        "\r\n",
        "x'\r\nOR 'a'='a",
        "-- comment",
        "/* x */",
        "*/ OR 1=1 /*",
        "\xe9\xe8\x92\x93\xa0\xff\x80",
        "\x92 OR \x92\x92=\x92",
        "SELECT",
        "UNION SELECT * FROM BUR_VEH",
        "%",
        "_",
        "\t",
        "\"",
    };
    const std::vector<std::string> pieces = chosen;
    std::mt19937 random(20261223);
    for (int drawn = 0; drawn < 40; ++drawn) {
      // Never empty: some lookups leave out the condition of an empty value.
      std::string value;
      do {
        if (random() % 3 == 0) {
          value += static_cast<char>(random() % 256);
        } else {
          value += pieces[random() % pieces.size()];
        }
      } while (value.size() < 200 && random() % 4 != 0);
      chosen.push_back(value);
    }
    return chosen;
  }();
  return values;
}

// The SQL texts that `entry` sends with `values` as inputs.
StringArray QueriesOf(const LookupEntry& entry, const std::vector<Value>& values) {
  std::vector<Value> call = values;
  KelEventCapture events;
  entry.call(SampleDatabase(), call);
  return events.queries();
}

// Each text input of `values`: a text parameter or the first element of a
// list; Set puts a value there.
struct Slot {
  std::size_t parameter;
  bool element;
};

std::vector<Slot> TextSlots(const LookupEntry& entry, const std::vector<Value>& values) {
  std::vector<Slot> slots;
  for (std::size_t p = 0; p < entry.parameters.size(); ++p) {
    const ParameterInfo& parameter = entry.parameters[p];
    if (parameter.role != Role::In) continue;
    // A whole SQL text that the method runs as it is given (the two-step
    // classes' runQuery): its value is the shape.
    if (std::string(parameter.name) == "p_sSql") continue;
    if (parameter.type == ValueType::Text) slots.push_back({p, false});
    if (parameter.type == ValueType::List && !values[p].list.empty()) slots.push_back({p, true});
  }
  return slots;
}

void Set(std::vector<Value>& values, const Slot& slot, const std::string& text) {
  if (slot.element) {
    values[slot.parameter].list.front() = text;
  } else {
    values[slot.parameter].text = text;
  }
}

// A text input that its lookup places outside the literals by design: the
// select-list prefix of BdD_CodeIma::getCodeVehicule, which takes column
// names and refuses everything else (its own test lists what). A hostile
// value there must send nothing, or the sample's words with other blanks.
bool OutsideLiterals(const LookupEntry& entry, const Slot& slot) {
  return std::string(entry.name) == "BdD_CodeIma::getCodeVehicule" && slot.parameter == 0;
}

// The text with each run of blanks, tabs, CR and LF as one blank.
std::string Words(const std::string& text) {
  std::string words;
  for (char c : text) {
    const bool blank = c == ' ' || c == '\t' || c == '\r' || c == '\n';
    if (!blank) {
      words += c;
    } else if (words.empty() || words.back() != ' ') {
      words += ' ';
    }
  }
  return words;
}

TEST(SqlShapeTest, NoValueChangesTheShapeOfAnyLookupsQueries) {
  // Keeps the sample's tables loaded from one call to the next.
  CDatabase_48F keep("", "", nullptr);
  keep.SetChemin(SampleDatabase().c_str());
  for (const LookupEntry& entry : LookupTable()) {
    SCOPED_TRACE(entry.name);
    std::vector<Value> inputs;
    std::string error;
    ASSERT_TRUE(SampleInputs(entry, inputs, error)) << error;
    for (const Slot& slot : TextSlots(entry, inputs)) {
      SCOPED_TRACE(entry.parameters[slot.parameter].name);
      const bool outside = OutsideLiterals(entry, slot);
      std::vector<Value> values = inputs;
      if (!outside) Set(values, slot, kBenign);
      const StringArray benign = QueriesOf(entry, values);
      ASSERT_FALSE(benign.empty()) << "the lookup sends no query";
      for (const std::string& hostile : HostileValues()) {
        SCOPED_TRACE(::testing::PrintToString(hostile));
        Set(values, slot, hostile);
        const StringArray queries = QueriesOf(entry, values);
        if (outside) {
          if (queries.empty()) continue;
          ASSERT_EQ(queries.size(), benign.size());
          for (std::size_t q = 0; q < queries.size(); ++q) {
            EXPECT_EQ(Words(Shape(queries[q])), Words(Shape(benign[q]))) << queries[q];
          }
          continue;
        }
        // A text cut by a NUL does not run, so the texts that would follow
        // it are not sent.
        if (hostile.find('\0') != std::string::npos) {
          ASSERT_LE(queries.size(), benign.size());
        } else {
          ASSERT_EQ(queries.size(), benign.size());
        }
        for (std::size_t q = 0; q < queries.size(); ++q) {
          const std::string shape = Shape(queries[q]);
          const std::string expected = Shape(benign[q]);
          if (hostile.find('\0') != std::string::npos && shape.back() != '\'') {
            // Cut inside the literal: the engine refuses a text without
            // its closing quote.
            EXPECT_EQ(expected.compare(0, shape.size(), shape), 0) << queries[q];
          } else {
            EXPECT_EQ(shape, expected) << queries[q];
          }
        }
      }
    }
  }
}

}  // namespace
