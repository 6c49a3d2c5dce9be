// GeneratedTable: the table that the engine benchmarks read, and the one-key
// lookup they time on it, shared by the benchmark programs.
//
//   const std::string body = TableBody(1000);
//   WriteTable(directory / "T.csv", kHeader, body);
//   std::this_thread::sleep_for(kSettle);
//   std::unique_ptr<CDatabase_48F> base = OpenBase(directory);
//   std::string value;
//   EngineFind<OneKeySql>(*base, 42, value);   // true: value is row 42's file
//
// One row per number: a unique code, a vehicle of 50 systems each, three
// hardware references, two numbers and a file name, like the download
// tables; (VEHICULE, SYSTEME, REFHARD) is unique as well. Rows are 44 bytes:
// 1,000,000 rows make a file of 44 MB, 2,300,000 rows one of 101 MB.
#ifndef VANTOREL_BENCH_GENERATEDTABLE_H_
#define VANTOREL_BENCH_GENERATEDTABLE_H_

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <thread>

#include <benchmark/benchmark.h>

#include "KelBD48F.h"
#include "TempDirectory.h"

constexpr char kHeader[] = "CODE,VEHICULE,SYSTEME,REFHARD,GROUPE:number,NIVEAU:number,NOMDUFICHI\n";

// The engine checks a file or directory changed in the last two seconds at
// every query, and by content too within the first second (TableStore.h);
// the time of a status change cannot be set back. Lookups meet a database
// at rest: the benchmarks wait this long after writing one.
constexpr std::chrono::milliseconds kSettle{2500};

// Writes the texts of the timed loops without printf, about as cheaply as
// the library's own SQL builder appends its pieces, so that making a text
// costs each side of a comparison little and the same.
class TextWriter {
 public:
  TextWriter(char* out, std::size_t size) : at_(out), end_(out + size - 1) { *at_ = '\0'; }
  TextWriter& Put(std::string_view text) {
    const std::size_t room = static_cast<std::size_t>(end_ - at_);
    const std::size_t count = text.size() < room ? text.size() : room;
    std::memcpy(at_, text.data(), count);
    at_ += count;
    *at_ = '\0';
    return *this;
  }
  // `value` in `width` digits, zeros first.
  TextWriter& Digits(std::uint32_t value, int width) {
    char digits[10];
    for (int i = width - 1; i >= 0; --i, value /= 10)
      digits[i] = static_cast<char>('0' + value % 10);
    return Put(std::string_view(digits, static_cast<std::size_t>(width)));
  }

 private:
  char* at_;
  char* const end_;
};

// The code of `row`: "C0000042".
inline void Code(char* out, std::size_t size, std::uint32_t row) {
  TextWriter(out, size).Put("C").Digits(row, 7);
}

inline std::string RowText(std::uint32_t row) {
  char text[128];
  std::snprintf(text, sizeof text, "C%07u,V%05u,S%02u,H%u,%u,%u,file_%07u.bin\n", row, row / 50,
                row % 50, row % 3, row % 7, row % 10, row);
  return text;
}

// The rows of a table of `rows` rows, without the header.
inline std::string TableBody(std::size_t rows) {
  std::string body;
  body.reserve(rows * 44);
  for (std::uint32_t row = 0; row < rows; ++row) body += RowText(row);
  return body;
}

inline void WriteTable(const std::filesystem::path& file, const std::string& header,
                       const std::string& body) {
  std::ofstream out(file, std::ios::binary);
  out << header << body;
}

// A handle on `directory`, made as Requete_BdD::open makes one.
inline std::unique_ptr<CDatabase_48F> OpenBase(const std::filesystem::path& directory) {
  std::unique_ptr<CDatabase_48F> base(new (std::nothrow) CDatabase_48F("", "", nullptr));
  base->SetChemin(directory.string().c_str());
  base->SetCheminPrive(directory.string().c_str());
  return base;
}

// Whether `value` is the file name of `row`, "file_%07u.bin", checked
// without reading memory that the lookup under test did not read.
inline bool IsFileOf(const std::string& value, std::uint32_t row) {
  if (value.size() != 16 || value.compare(0, 5, "file_") != 0 ||
      value.compare(12, 4, ".bin") != 0) {
    return false;
  }
  std::uint32_t number = 0;
  for (std::size_t i = 5; i < 12; ++i)
    number = number * 10 + static_cast<std::uint32_t>(value[i] - '0');
  return number == row;
}

// Keys in a scattered order, so that large tables are not read from cache;
// each seed walks its own order.
struct KeyWalk {
  explicit KeyWalk(std::size_t rows, std::uint64_t seed = 42)
      : rows(static_cast<std::uint32_t>(rows)), state(seed) {}
  std::uint32_t Next() {
    state = state * 6364136223846793005ULL + 1442695040888963407ULL;
    return static_cast<std::uint32_t>((state >> 33) % rows);
  }
  std::uint32_t rows;
  std::uint64_t state;
};

inline void OneKeySql(char* sql, std::size_t size, std::uint32_t row) {
  TextWriter(sql, size).Put("SELECT NOMDUFICHI FROM T WHERE CODE = 'C").Digits(row, 7).Put("'");
}

constexpr char kFileColumn[] = "NOMDUFICHI";

// One lookup as the library issues it, the file name read from `kColumn`;
// true when it found `row`'s file.
template <void (*MakeSql)(char*, std::size_t, std::uint32_t), const char* kColumn = kFileColumn>
bool EngineFind(const CDatabase_48F& base, std::uint32_t row, std::string& value) {
  char sql[256];
  MakeSql(sql, sizeof sql, row);
  CTable_48F* table = new (std::nothrow) CTable_48F(base, "");
  bool found = false;
  if (table->ExecQuery(sql) == 1 && table->GetRecordCount() == 1) {
    table->MoveFirst();
    table->GetStringValueAt(value, kColumn);
    found = IsFileOf(value, row);
  }
  delete table;
  return found;
}

// One-key lookups as the library issues them, in a scattered order, on the
// table T of `rows` rows in `directory`; the first, untimed, loads the table
// and builds its index.
template <void (*MakeSql)(char*, std::size_t, std::uint32_t)>
void TimeEngineLookups(benchmark::State& state, const std::filesystem::path& directory,
                       std::size_t rows) {
  std::unique_ptr<CDatabase_48F> base = OpenBase(directory);
  KeyWalk keys(rows);
  std::string value;
  EngineFind<MakeSql>(*base, 0, value);
  benchmark::IterationCount found = 0;
  for (auto _ : state) found += EngineFind<MakeSql>(*base, keys.Next(), value);
  if (found != state.iterations()) state.SkipWithError("wrong rows");
}

// T.csv holding `body` under kHeader, in a directory of its own, which no
// handle has read yet; removed with its directory on destruction.
class TableDirectory {
 public:
  TableDirectory(const std::string& body, const std::string& stem)
      : directory_(MakeTempDirectory(stem)), file_bytes_(sizeof kHeader - 1 + body.size()) {
    WriteTable(directory_ / "T.csv", kHeader, body);
    written_ = std::chrono::steady_clock::now();
  }
  ~TableDirectory() {
    std::error_code ignored;
    std::filesystem::remove_all(directory_, ignored);
  }
  TableDirectory(const TableDirectory&) = delete;
  TableDirectory& operator=(const TableDirectory&) = delete;

  // Writes another table file beside T.csv.
  void Write(const std::string& name, const std::string& header, const std::string& body) {
    WriteTable(directory_ / name, header, body);
    written_ = std::chrono::steady_clock::now();
  }

  const std::filesystem::path& directory() const { return directory_; }
  // The size of T.csv.
  std::size_t file_bytes() const { return file_bytes_; }
  // Waits until the files written so far are at rest for the engine.
  void WaitUntilSettled() const { std::this_thread::sleep_until(written_ + kSettle); }

 private:
  std::filesystem::path directory_;
  std::size_t file_bytes_;
  std::chrono::steady_clock::time_point written_;
};

#endif  // VANTOREL_BENCH_GENERATEDTABLE_H_
