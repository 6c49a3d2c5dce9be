// Memory of loading a table file, by table shape: the peak of the process's
// resident memory while one file is read from disk into a table, as the
// table store reads it (a block at a time into a CsvStream), and what the
// table keeps afterwards, each per byte of the file.
// Resident memory (ResidentMemory.h) counts every page the load touched,
// from operator new or from a block the engine mapped of its own
// (Memory.h), and none that was only reserved.
//
//   build/bench/bin/load_memory_benchmark
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "CsvReader.h"
#include "FileSystem.h"
#include "ResidentMemory.h"
#include "TempDirectory.h"

namespace {

constexpr std::size_t kFileBytes = 8 << 20;

// A file of about kFileBytes: the header, then `row` until the size is
// reached, then `last`.
std::string FileOf(const std::string& header, std::string (*row)(std::size_t),
                   const std::string& last) {
  std::string csv = header;
  for (std::size_t index = 0; csv.size() < kFileBytes; ++index) csv += row(index);
  return csv + last;
}

std::string TextRow(std::size_t index) {
  return "C" + std::to_string(10000000 + index) + ",Vehicle " + std::to_string(index % 977) + ",S" +
         std::to_string(index % 50) + ",H" + std::to_string(index % 7) + "\n";
}
std::string EmptyRow(std::size_t) {
  return "\n";
}
std::string ShortRow(std::size_t index) {
  return std::string(1, static_cast<char>('a' + index % 26)) + "\n";
}
std::string FractionRow(std::size_t index) {
  return std::to_string(index % 9) + ".5\n";
}
std::string DoubleRow(std::size_t index) {
  return std::to_string(index % 9 + 1) + "e-30\n";
}
std::string IntegerRow(std::size_t index) {
  std::string row;
  for (int column = 0; column < 10; ++column) {
    row += (column ? "," : "") + std::to_string((index + column) % 100);
  }
  return row + "\n";
}

struct Shape {
  const char* name;
  const char* header;
  std::string (*row)(std::size_t);
  const char* last;  // blank lines at the end would be no rows
};
const Shape kShapes[] = {
    {"text", "CODE,NAME,SYSTEME,REFHARD\n", TextRow, ""},
    {"one_column_empty", "K\n", EmptyRow, "x\n"},
    {"one_column_short", "K\n", ShortRow, ""},
    {"fractions", "N:number\n", FractionRow, ""},
    {"doubles", "N:number\n", DoubleRow, ""},
    {"ten_small_integers",
     "A:number,B:number,C:number,D:number,E:number,F:number,G:number,H:number,I:number,J:number\n",
     IntegerRow, ""},
};

// Feeds a read to a CsvStream, as the table store does.
class StreamReader : public kelbd48f::FileReader {
 public:
  void Begin(std::uint64_t size) override { stream_.reset(new kelbd48f::CsvStream("T.csv", size)); }
  bool Take(std::string_view bytes) override { return stream_->Take(bytes); }
  std::unique_ptr<kelbd48f::Table> Finish(std::string& error) { return stream_->Finish(error); }

 private:
  std::unique_ptr<kelbd48f::CsvStream> stream_;
};

void LoadMemory(benchmark::State& state) {
  const Shape& shape = kShapes[state.range(0)];
  state.SetLabel(shape.name);
  const std::string file = FileOf(shape.header, shape.row, shape.last);
  const std::filesystem::path directory =
      MakeTempDirectory("load-memory-" + std::to_string(state.range(0)));
  const std::filesystem::path path = directory / "T.csv";
  std::ofstream(path, std::ios::binary) << file;
  double peak_per_file = 0;
  double kept_per_file = 0;
  double with_index_per_file = 0;
  for (auto _ : state) {
    const double before = ResidentBytes();
    ResetResidentPeak();
    std::unique_ptr<kelbd48f::Table> table;
    std::string error;
    {
      StreamReader reader;
      kelbd48f::FileStamp stamp;
      if (kelbd48f::ReadStableFile(path, "T.csv", reader, stamp, error)) {
        table = reader.Finish(error);
      }
    }
    if (!table) state.SkipWithError(error.c_str());
    const double size = static_cast<double>(file.size());
    peak_per_file = (ResidentPeakBytes() - before) / size;
    kept_per_file = (ResidentBytes() - before) / size;
    if (table) table->Index(0);
    with_index_per_file = (ResidentBytes() - before) / size;
  }
  std::filesystem::remove_all(directory);
  state.counters["peak_per_file"] = peak_per_file;
  state.counters["kept_per_file"] = kept_per_file;
  state.counters["kept_with_index_per_file"] = with_index_per_file;
}

}  // namespace

BENCHMARK(LoadMemory)
    ->Name("Memory/Load")
    ->DenseRange(0, 5)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
