// A table file read piece by piece, cut anywhere, loads as the whole file
// does: the same rows and values, or the same error.
#include "CsvReader.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using kelbd48f::CsvStream;
using kelbd48f::Table;

// Every value of every row as text, or the error.
std::string Contents(const std::unique_ptr<Table>& table, const std::string& error) {
  if (!table) return "error " + error;
  std::string text;
  for (kelbd48f::RowCursor cursor(*table); !cursor.done(); cursor.Next()) {
    for (std::size_t column = 0; column < table->column_count(); ++column) {
      text += column == 0 ? "\n" : "|";
      kelbd48f::AppendText(text, table->value(cursor.row(), column));
    }
  }
  return text;
}

std::string Streamed(const std::string& bytes, const std::vector<std::size_t>& cuts) {
  CsvStream stream("T.csv", bytes.size());
  std::size_t at = 0;
  for (const std::size_t cut : cuts) {
    stream.Take(std::string_view(bytes).substr(at, cut - at));
    at = cut;
  }
  stream.Take(std::string_view(bytes).substr(at));
  std::string error;
  const std::unique_ptr<Table> table = stream.Finish(error);
  return Contents(table, error);
}

TEST(CsvStream, ACutAnywhereLoadsAsTheWholeFile) {
  const std::string files[] = {
      "\xEF\xBB\xBFK,V:number\r\na,1\r\n\"b,\"\"x\"\"\ny\",2.5\r\n\r\n\n",
      "K\na\n\n\nb\n\n",
      "K,V\na,1\n\nb,2\n",
      "K,V\n\"open\n,1\n",
      "K,V\na,1\nb\n",
      "K,L:logical\nx,true\ny,\"FALSE\"\nz,",
      "\xEF\xBB\xBF",
      "",
  };
  for (const std::string& file : files) {
    SCOPED_TRACE(file);
    std::string error;
    const std::string whole = Contents(kelbd48f::ReadCsvTable(file, "T.csv", error), error);
    for (std::size_t cut = 0; cut <= file.size(); ++cut) {
      EXPECT_EQ(Streamed(file, {cut}), whole) << "cut at " << cut;
    }
    std::vector<std::size_t> every_byte;
    for (std::size_t cut = 1; cut < file.size(); ++cut) every_byte.push_back(cut);
    EXPECT_EQ(Streamed(file, every_byte), whole);
  }
}

TEST(CsvStream, RowsAreWalkedAndFoundByPlace) {
  // More rows than one start of rows covers, of every width.
  std::string file = "K,N:number\n";
  for (int row = 0; row < 100; ++row) {
    file += std::string(static_cast<std::size_t>(row % 7), 'x') + "," + std::to_string(row) + "\n";
  }
  std::string error;
  const std::unique_ptr<Table> table = kelbd48f::ReadCsvTable(file, "T.csv", error);
  ASSERT_TRUE(table) << error;
  ASSERT_EQ(table->row_count(), 100u);
  std::size_t index = 0;
  for (kelbd48f::RowCursor cursor(*table); !cursor.done(); cursor.Next(), ++index) {
    EXPECT_EQ(cursor.row(), table->row(index));
    EXPECT_EQ(table->value(table->row(index), 1).number, static_cast<double>(index));
  }
  EXPECT_EQ(index, 100u);
}

TEST(TableRows, NumbersKeepTheirExactValue) {
  // Small integers, decimals kept as an integer and a power of ten, and
  // doubles: each reads back as the double its text reads as.
  const char* const numbers[] = {"0",
                                 "-128",
                                 "40000",
                                 "-2147483648",
                                 "2147483648",
                                 "2.5",
                                 "-0.125",
                                 "0.1",
                                 "123456.789",
                                 "0.000000001",
                                 "9e9",
                                 "-1.5E10",
                                 "1e22",
                                 "1e23",
                                 "12345678901",
                                 "1e-30",
                                 "3.14159265358979",
                                 "4.9e-324",
                                 "1.7976931348623157e308"};
  std::string file = "N:number\n";
  for (const char* number : numbers) file += std::string(number) + "\n";
  std::string error;
  const std::unique_ptr<Table> table = kelbd48f::ReadCsvTable(file, "T.csv", error);
  ASSERT_TRUE(table) << error;
  std::size_t index = 0;
  for (kelbd48f::RowCursor cursor(*table); !cursor.done(); cursor.Next(), ++index) {
    double expected = 0;
    ASSERT_TRUE(kelbd48f::ParseDecimal(numbers[index], expected));
    EXPECT_EQ(table->value(cursor.row(), 0).number, expected) << numbers[index];
  }
  EXPECT_EQ(index, sizeof numbers / sizeof numbers[0]);
}

}  // namespace
