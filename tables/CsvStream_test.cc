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

TEST(CsvStream, TextsOfEveryLengthAroundSixteenBytesKeepTheirBytes) {
  // Fields read sixteen bytes at a time: lengths on both sides of each
  // sixteen, up to the longest short text and past it, each ended by a
  // comma, a line end or the end of the file, then the same with a quote
  // or a carriage return at each place of a long field.
  std::vector<std::size_t> lengths;
  for (std::size_t length = 0; length <= 50; ++length) lengths.push_back(length);
  for (std::size_t length = 250; length <= 260; ++length) lengths.push_back(length);
  std::string file = "K,N:number,L\n";
  std::string expected;
  for (const std::size_t length : lengths) {
    std::string text;
    for (std::size_t i = 0; i < length; ++i) text += static_cast<char>('a' + (length + i) % 26);
    file += text + "," + std::to_string(length) + "," + text + "\r\n";
    expected += "\n" + text + "|" + std::to_string(length) + "|" + text;
  }
  std::string error;
  EXPECT_EQ(Contents(kelbd48f::ReadCsvTable(file, "T.csv", error), error), expected);
  std::vector<std::size_t> cuts;
  for (std::size_t cut = 7; cut < file.size(); cut += 13) cuts.push_back(cut);
  EXPECT_EQ(Streamed(file, cuts), expected);
  EXPECT_EQ(Streamed(file.substr(0, file.size() - 2), {}), expected);

  for (const std::string stray : {"\"", "\r"}) {
    for (std::size_t at = 0; at < 40; ++at) {
      std::string field(40, 'x');
      field.insert(at, stray);
      const std::string bad = "K,L\nfirst,row\n" + field + ",y\n";
      const std::string fault = at == 0 && stray == "\"" ? "quoted field not closed"
                                : stray == "\""          ? "quote inside an unquoted field"
                                                : "carriage return not followed by a line feed";
      const std::string whole = Contents(kelbd48f::ReadCsvTable(bad, "T.csv", error), error);
      EXPECT_NE(whole.find(fault), std::string::npos) << at << ": " << whole;
      EXPECT_EQ(Streamed(bad, {at + 10}), whole) << at;
    }
  }
}

TEST(CsvStream, LargeFilesLoadAsTheWholeFileWhateverSizeWasTold) {
  // Files large enough for their rows to be reserved from the system at
  // once (Memory.h): rows that take less room than their text, and rows
  // that take twice it (".5" and its line end, 3 bytes, make a decimal of
  // 6). The size the stream is told, wrong either way, only sizes room.
  constexpr std::size_t kBytes = 3 << 19;
  std::string text = "K,N:number,L:logical\n";
  for (int row = 0; text.size() < kBytes; ++row) {
    text += "key" + std::to_string(row) + "," + std::to_string(row % 1000) + "," +
            (row % 2 ? "true" : "false") + "\n";
  }
  std::string fractions = "N:number\n";
  while (fractions.size() < kBytes) fractions += ".5\n";
  for (const std::string& file : {text, fractions}) {
    std::string error;
    const std::string whole = Contents(kelbd48f::ReadCsvTable(file, "T.csv", error), error);
    ASSERT_EQ(whole.find("error"), std::string::npos) << whole.substr(0, 200);
    const std::uint64_t told[] = {file.size(), file.size() / 10, file.size() * 10, 0};
    for (const std::uint64_t size : told) {
      CsvStream stream("T.csv", size);
      for (std::size_t at = 0; at < file.size(); at += 65536) {
        stream.Take(std::string_view(file).substr(at, 65536));
      }
      EXPECT_EQ(Contents(stream.Finish(error), error), whole) << "told " << size;
    }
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
  // Small integers, decimals kept as an integer and a power of ten,
  // doubles and whole numbers of 64 bits: each reads back as the number its
  // text reads as, whole numbers exactly.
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
                                 "1.7976931348623157e308",
                                 "9007199254740993",
                                 "-9223372036854775808",
                                 "9223372036854775807",
                                 "1e18",
                                 "-0",
                                 "007",
                                 "123456789",
                                 "-123456789",
                                 "1234567890",
                                 "-1234567890",
                                 "00000000001"};
  std::string file = "N:number\n";
  for (const char* number : numbers) file += std::string(number) + "\n";
  std::string error;
  const std::unique_ptr<Table> table = kelbd48f::ReadCsvTable(file, "T.csv", error);
  ASSERT_TRUE(table) << error;
  std::size_t index = 0;
  for (kelbd48f::RowCursor cursor(*table); !cursor.done(); cursor.Next(), ++index) {
    kelbd48f::Value expected;
    ASSERT_TRUE(kelbd48f::ParseNumber(numbers[index], expected));
    EXPECT_TRUE(kelbd48f::SameNumber(table->value(cursor.row(), 0), expected)) << numbers[index];
  }
  EXPECT_EQ(index, sizeof numbers / sizeof numbers[0]);
}

// The file as ReadStableFile gives it, 512 KiB at a time; the error, or
// "rows N" for a table that loaded.
std::string LoadedInBlocks(const std::string& file, std::size_t* taken = nullptr) {
  constexpr std::size_t kBlock = 512 * 1024;
  CsvStream stream("T.csv", file.size());
  std::size_t at = 0;
  while (at < file.size() && stream.Take(std::string_view(file).substr(at, kBlock))) at += kBlock;
  if (taken != nullptr) *taken = at;
  std::string error;
  const std::unique_ptr<Table> table = stream.Finish(error);
  return table ? "rows " + std::to_string(table->row_count()) : error;
}

TEST(CsvStream, FieldsAndRecordsUpToTheirLimits) {
  using kelbd48f::kMaxFieldBytes;
  using kelbd48f::kMaxRecordBytes;
  const std::string field_error = "T.csv:2: column 1 'A': field too long: the limit is " +
                                  std::to_string(kMaxFieldBytes) + " bytes";
  const std::string record_error =
      "T.csv:2: record too long: the limit is " + std::to_string(kMaxRecordBytes) + " bytes";
  // A record of A, a comma, B and its line end.
  const auto file = [](std::size_t a, std::size_t b) {
    return "A,B\n" + std::string(a, 'a') + "," + std::string(b, 'b') + "\nx,y\n";
  };
  const std::size_t rest = kMaxRecordBytes - kMaxFieldBytes - 2;
  EXPECT_EQ(LoadedInBlocks(file(kMaxFieldBytes, 1)), "rows 2");
  EXPECT_EQ(LoadedInBlocks(file(kMaxFieldBytes + 1, 1)), field_error);
  EXPECT_EQ(LoadedInBlocks(file(kMaxFieldBytes, rest)), "rows 2");
  EXPECT_EQ(LoadedInBlocks(file(kMaxFieldBytes, rest + 1)), record_error);
  // Whole, as ReadCsvTable takes a file.
  std::string error;
  EXPECT_FALSE(kelbd48f::ReadCsvTable(file(kMaxFieldBytes, rest + 1), "T.csv", error));
  EXPECT_EQ(error, record_error);
  // A record that does not end is refused once it is too long, before the
  // rest of the file is read.
  std::size_t taken = 0;
  const std::string endless = "A,B\n" + std::string(2 * kMaxRecordBytes, 'a');
  EXPECT_EQ(LoadedInBlocks(endless, &taken), record_error);
  EXPECT_LT(taken, kMaxRecordBytes + 1024 * 1024);
}

}  // namespace
