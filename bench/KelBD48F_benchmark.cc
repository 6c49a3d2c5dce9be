// The table-access engine against SQLite and a plain hash map, on generated
// tables of 1,000, 100,000 and 1,000,000 rows.
//
// A lookup is timed as the library issues it: a fresh SQL text with its
// literals, a new query object, ExecQuery, the record count, one value read,
// the query object destroyed. SQLite gets the same rows in memory with an
// index on the key columns, and runs each text either prepared fresh (as a
// library must with texts that carry literals) or through one prepared
// statement with bound values. The floor is one std::unordered_map probe.
// Loading is timed against splitting the same bytes into fields, and the
// memory of a loaded table against its file size.
//
// After the runs a summary prints the ratios that the targets are set on.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "CsvReader.h"
#include "KelBD48F.h"
#include "Table.h"

namespace {

namespace fs = std::filesystem;

// One generated table: a unique code, a vehicle of 50 systems each, three
// hardware references, two numbers and a file name, like the download
// tables. (VEHICULE, SYSTEME, REFHARD) is unique as well.
struct DataSet {
  std::size_t rows = 0;
  fs::path directory;
  std::string csv;
  sqlite3* sqlite = nullptr;
  std::unordered_map<std::string, std::uint32_t> by_code;
  std::unordered_map<std::string, std::uint32_t> by_triple;
  std::vector<std::string> files;
  std::unique_ptr<CDatabase_48F> base;

  ~DataSet() {
    sqlite3_close(sqlite);
    base.reset();
    std::error_code ignored;
    fs::remove_all(directory, ignored);
  }
};

void Code(char* out, std::size_t size, std::uint32_t row) {
  std::snprintf(out, size, "C%07u", row);
}

std::string RowText(std::uint32_t row, char separator) {
  char text[128];
  std::snprintf(text, sizeof text, "C%07u%cV%05u%cS%02u%cH%u%c%u%c%u%cfile_%07u.bin", row,
                separator, row / 50, separator, row % 50, separator, row % 3, separator, row % 7,
                separator, row % 10, separator, row);
  return text;
}

DataSet& Data(std::size_t rows) {
  static std::map<std::size_t, std::unique_ptr<DataSet>> sets;
  std::unique_ptr<DataSet>& set = sets[rows];
  if (set) return *set;
  set.reset(new DataSet());
  set->rows = rows;
  set->directory = fs::temp_directory_path() / ("kelbd48f-bench-" + std::to_string(rows));
  fs::create_directories(set->directory);
  set->csv = "CODE,VEHICULE,SYSTEME,REFHARD,GROUPE:number,NIVEAU:number,NOMDUFICHI\n";
  for (std::uint32_t row = 0; row < rows; ++row) set->csv += RowText(row, ',') + "\n";
  std::ofstream(set->directory / "T.csv", std::ios::binary) << set->csv;
  // A database at rest, as lookups meet it: not written for an hour (a file
  // written moments ago is checked at every query, see TableStore.h).
  fs::last_write_time(set->directory / "T.csv",
                      fs::last_write_time(set->directory / "T.csv") - std::chrono::hours(1));

  sqlite3_open(":memory:", &set->sqlite);
  sqlite3_exec(set->sqlite,
               "CREATE TABLE T (CODE TEXT, VEHICULE TEXT, SYSTEME TEXT, REFHARD TEXT, "
               "GROUPE REAL, NIVEAU REAL, NOMDUFICHI TEXT); BEGIN",
               nullptr, nullptr, nullptr);
  sqlite3_stmt* insert = nullptr;
  sqlite3_prepare_v2(set->sqlite, "INSERT INTO T VALUES (?, ?, ?, ?, ?, ?, ?)", -1, &insert,
                     nullptr);
  for (std::uint32_t row = 0; row < rows; ++row) {
    char code[16], vehicle[16], system[16], hard[16], file[32];
    std::snprintf(code, sizeof code, "C%07u", row);
    std::snprintf(vehicle, sizeof vehicle, "V%05u", row / 50);
    std::snprintf(system, sizeof system, "S%02u", row % 50);
    std::snprintf(hard, sizeof hard, "H%u", row % 3);
    std::snprintf(file, sizeof file, "file_%07u.bin", row);
    sqlite3_reset(insert);
    sqlite3_bind_text(insert, 1, code, -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(insert, 2, vehicle, -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(insert, 3, system, -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(insert, 4, hard, -1, SQLITE_TRANSIENT);
    sqlite3_bind_double(insert, 5, row % 7);
    sqlite3_bind_double(insert, 6, row % 10);
    sqlite3_bind_text(insert, 7, file, -1, SQLITE_TRANSIENT);
    sqlite3_step(insert);
    set->by_code.emplace(code, row);
    set->by_triple.emplace(std::string(vehicle) + "|" + system + "|" + hard, row);
    set->files.push_back(file);
  }
  sqlite3_finalize(insert);
  sqlite3_exec(set->sqlite,
               "COMMIT; CREATE INDEX T_CODE ON T (CODE); "
               "CREATE INDEX T_KEYS ON T (VEHICULE, SYSTEME, REFHARD)",
               nullptr, nullptr, nullptr);

  set->base.reset(new (std::nothrow) CDatabase_48F("", "", nullptr));
  set->base->SetChemin(set->directory.string().c_str());
  set->base->SetCheminPrive(set->directory.string().c_str());
  return *set;
}

// Whether `value` is the file name of `row`, "file_%07u.bin", checked
// without reading memory that the lookup under test did not read.
bool IsFileOf(const std::string& value, std::uint32_t row) {
  if (value.size() != 16 || value.compare(0, 5, "file_") != 0 ||
      value.compare(12, 4, ".bin") != 0) {
    return false;
  }
  std::uint32_t number = 0;
  for (std::size_t i = 5; i < 12; ++i)
    number = number * 10 + static_cast<std::uint32_t>(value[i] - '0');
  return number == row;
}

// Keys in a scattered order, so that large tables are not read from cache.
struct KeyWalk {
  explicit KeyWalk(std::size_t rows) : rows(static_cast<std::uint32_t>(rows)) {}
  std::uint32_t Next() {
    state = state * 6364136223846793005ULL + 1442695040888963407ULL;
    return static_cast<std::uint32_t>((state >> 33) % rows);
  }
  std::uint32_t rows;
  std::uint64_t state = 42;
};

void OneKeySql(char* sql, std::size_t size, std::uint32_t row) {
  std::snprintf(sql, size, "SELECT NOMDUFICHI FROM T WHERE CODE = 'C%07u'", row);
}
void ThreeKeySql(char* sql, std::size_t size, std::uint32_t row) {
  std::snprintf(sql, size,
                "SELECT NIVEAU, NOMDUFICHI FROM T WHERE VEHICULE = 'V%05u' AND SYSTEME = "
                "'S%02u' AND REFHARD = 'H%u'",
                row / 50, row % 50, row % 3);
}

template <void (*MakeSql)(char*, std::size_t, std::uint32_t)>
void EngineLookup(benchmark::State& state) {
  DataSet& data = Data(static_cast<std::size_t>(state.range(0)));
  KeyWalk keys(data.rows);
  char sql[256];
  std::string value;
  MakeSql(sql, sizeof sql, 0);
  {
    CTable_48F warm(*data.base, "");  // loads the table and builds its indexes
    warm.ExecQuery(sql);
  }
  benchmark::IterationCount found = 0;
  for (auto _ : state) {
    const std::uint32_t row = keys.Next();
    MakeSql(sql, sizeof sql, row);
    CTable_48F* table = new (std::nothrow) CTable_48F(*data.base, "");
    if (table->ExecQuery(sql) == 1 && table->GetRecordCount() == 1) {
      table->MoveFirst();
      table->GetStringValueAt(value, "NOMDUFICHI");
      found += IsFileOf(value, row);
    }
    delete table;
  }
  if (found != state.iterations()) state.SkipWithError("wrong rows");
}

template <void (*MakeSql)(char*, std::size_t, std::uint32_t), int kColumn>
void SqliteFresh(benchmark::State& state) {
  DataSet& data = Data(static_cast<std::size_t>(state.range(0)));
  KeyWalk keys(data.rows);
  char sql[256];
  std::string value;
  benchmark::IterationCount found = 0;
  for (auto _ : state) {
    const std::uint32_t row = keys.Next();
    MakeSql(sql, sizeof sql, row);
    sqlite3_stmt* statement = nullptr;
    sqlite3_prepare_v2(data.sqlite, sql, -1, &statement, nullptr);
    if (sqlite3_step(statement) == SQLITE_ROW) {
      value = reinterpret_cast<const char*>(sqlite3_column_text(statement, kColumn));
      found += IsFileOf(value, row);
    }
    sqlite3_finalize(statement);
  }
  if (found != state.iterations()) state.SkipWithError("wrong rows");
}

// The caller's values of a lookup, as texts, bound to a prepared statement.
struct KeyTexts {
  char vehicle[16];
  char system[16];
  char hard[16];
};
void BindOneKey(sqlite3_stmt* statement, std::uint32_t row, KeyTexts& keys) {
  Code(keys.vehicle, sizeof keys.vehicle, row);
  sqlite3_bind_text(statement, 1, keys.vehicle, -1, SQLITE_STATIC);
}
void BindThreeKeys(sqlite3_stmt* statement, std::uint32_t row, KeyTexts& keys) {
  std::snprintf(keys.vehicle, sizeof keys.vehicle, "V%05u", row / 50);
  std::snprintf(keys.system, sizeof keys.system, "S%02u", row % 50);
  std::snprintf(keys.hard, sizeof keys.hard, "H%u", row % 3);
  sqlite3_bind_text(statement, 1, keys.vehicle, -1, SQLITE_STATIC);
  sqlite3_bind_text(statement, 2, keys.system, -1, SQLITE_STATIC);
  sqlite3_bind_text(statement, 3, keys.hard, -1, SQLITE_STATIC);
}

template <void (*Bind)(sqlite3_stmt*, std::uint32_t, KeyTexts&), int kColumn>
void SqliteReused(benchmark::State& state, const char* sql) {
  DataSet& data = Data(static_cast<std::size_t>(state.range(0)));
  KeyWalk keys(data.rows);
  sqlite3_stmt* statement = nullptr;
  sqlite3_prepare_v2(data.sqlite, sql, -1, &statement, nullptr);
  KeyTexts texts;
  std::string value;
  benchmark::IterationCount found = 0;
  for (auto _ : state) {
    const std::uint32_t row = keys.Next();
    Bind(statement, row, texts);
    if (sqlite3_step(statement) == SQLITE_ROW) {
      value = reinterpret_cast<const char*>(sqlite3_column_text(statement, kColumn));
      found += IsFileOf(value, row);
    }
    sqlite3_reset(statement);
  }
  sqlite3_finalize(statement);
  if (found != state.iterations()) state.SkipWithError("wrong rows");
}

void SqliteReusedOneKey(benchmark::State& state) {
  SqliteReused<BindOneKey, 0>(state, "SELECT NOMDUFICHI FROM T WHERE CODE = ?");
}
void SqliteReusedThreeKeys(benchmark::State& state) {
  SqliteReused<BindThreeKeys, 1>(
      state, "SELECT NIVEAU, NOMDUFICHI FROM T WHERE VEHICULE = ? AND SYSTEME = ? AND REFHARD = ?");
}

void OneKeyText(char* key, std::size_t size, std::uint32_t row) {
  Code(key, size, row);
}
void ThreeKeyText(char* key, std::size_t size, std::uint32_t row) {
  std::snprintf(key, size, "V%05u|S%02u|H%u", row / 50, row % 50, row % 3);
}

template <void (*KeyText)(char*, std::size_t, std::uint32_t),
          std::unordered_map<std::string, std::uint32_t> DataSet::*kMap>
void MapLookup(benchmark::State& state) {
  DataSet& data = Data(static_cast<std::size_t>(state.range(0)));
  const std::unordered_map<std::string, std::uint32_t>& map = data.*kMap;
  KeyWalk keys(data.rows);
  char key[64];
  std::string value;
  benchmark::IterationCount found = 0;
  for (auto _ : state) {
    const std::uint32_t row = keys.Next();
    KeyText(key, sizeof key, row);
    const auto hit = map.find(key);
    if (hit != map.end()) {
      value = data.files[hit->second];
      found += IsFileOf(value, row);
    }
  }
  if (found != state.iterations()) state.SkipWithError("wrong rows");
}

void LoadTable(benchmark::State& state) {
  DataSet& data = Data(static_cast<std::size_t>(state.range(0)));
  std::string error;
  std::size_t memory = 0;
  for (auto _ : state) {
    std::unique_ptr<kelbd48f::Table> table = kelbd48f::ReadCsvTable(data.csv, "T.csv", error);
    if (!table) {
      state.SkipWithError(error.c_str());
      break;
    }
    memory = table->MemoryUsed();
    benchmark::DoNotOptimize(table.get());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * data.csv.size()));
  state.counters["file_bytes"] = static_cast<double>(data.csv.size());
  state.counters["table_bytes"] = static_cast<double>(memory);
  state.counters["table_per_file"] = static_cast<double>(memory) / data.csv.size();
}

// Every field of the same bytes as a view (quotes honoured, nothing
// converted or stored): the floor of loading. Fresh: into a new vector, as
// a one-time split of a file does (its memory is new, like a loaded
// table's); reused: into one vector kept across runs, the bare scan.
void SplitInto(const std::string& csv, std::vector<std::string_view>& fields) {
  const char* at = csv.data();
  const char* end = at + csv.size();
  while (at < end) {
    const char* start = at;
    if (*at == '"') {
      ++at;
      while (at < end && !(*at == '"' && (at + 1 == end || at[1] != '"'))) at += *at == '"' ? 2 : 1;
      fields.emplace_back(start + 1, static_cast<std::size_t>(at - start - 1));
      ++at;
    } else {
      while (at < end && *at != ',' && *at != '\n' && *at != '\r') ++at;
      fields.emplace_back(start, static_cast<std::size_t>(at - start));
    }
    if (at < end && *at == '\r') ++at;
    ++at;
  }
}

void SplitFieldsFresh(benchmark::State& state) {
  DataSet& data = Data(static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) {
    std::vector<std::string_view> fields;
    SplitInto(data.csv, fields);
    benchmark::DoNotOptimize(fields.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * data.csv.size()));
}

void SplitFieldsReused(benchmark::State& state) {
  DataSet& data = Data(static_cast<std::size_t>(state.range(0)));
  std::vector<std::string_view> fields;
  for (auto _ : state) {
    fields.clear();
    SplitInto(data.csv, fields);
    benchmark::DoNotOptimize(fields.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * data.csv.size()));
}

// Memory of the hash indexes a three-key and a one-key lookup build.
void IndexMemory(benchmark::State& state) {
  DataSet& data = Data(static_cast<std::size_t>(state.range(0)));
  std::string error;
  std::unique_ptr<kelbd48f::Table> table = kelbd48f::ReadCsvTable(data.csv, "T.csv", error);
  std::size_t memory = 0;
  for (auto _ : state) {
    for (std::size_t column = 0; column < 4; ++column) memory += table->Index(column).MemoryUsed();
  }
  memory = 0;
  for (std::size_t column = 0; column < 4; ++column) memory += table->Index(column).MemoryUsed();
  state.counters["index_bytes"] = static_cast<double>(memory);
  state.counters["index_per_file"] = static_cast<double>(memory) / data.csv.size();
}

void Sizes(benchmark::internal::Benchmark* benchmark) {
  benchmark->Arg(1000)->Arg(100000)->Arg(1000000);
}

BENCHMARK(EngineLookup<OneKeySql>)->Name("Engine/OneKey")->Apply(Sizes);
BENCHMARK(SqliteFresh<OneKeySql, 0>)->Name("SqliteFresh/OneKey")->Apply(Sizes);
BENCHMARK(SqliteReusedOneKey)->Name("SqliteReused/OneKey")->Apply(Sizes);
BENCHMARK(MapLookup<OneKeyText, &DataSet::by_code>)->Name("Map/OneKey")->Apply(Sizes);
BENCHMARK(EngineLookup<ThreeKeySql>)->Name("Engine/ThreeKeys")->Apply(Sizes);
BENCHMARK(SqliteFresh<ThreeKeySql, 1>)->Name("SqliteFresh/ThreeKeys")->Apply(Sizes);
BENCHMARK(SqliteReusedThreeKeys)->Name("SqliteReused/ThreeKeys")->Apply(Sizes);
BENCHMARK(MapLookup<ThreeKeyText, &DataSet::by_triple>)->Name("Map/ThreeKeys")->Apply(Sizes);
BENCHMARK(LoadTable)->Name("Load/Table")->Apply(Sizes)->Unit(benchmark::kMillisecond);
BENCHMARK(SplitFieldsFresh)->Name("Load/SplitFresh")->Apply(Sizes)->Unit(benchmark::kMillisecond);
BENCHMARK(SplitFieldsReused)->Name("Load/SplitReused")->Apply(Sizes)->Unit(benchmark::kMillisecond);
BENCHMARK(IndexMemory)->Name("Memory/Indexes")->Apply(Sizes)->Iterations(1);

// Keeps each run's time and counters for the summary.
class SummaryReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      times_[run.benchmark_name()] = run.GetAdjustedRealTime();
      for (const auto& [name, counter] : run.counters) {
        counters_[run.benchmark_name() + ":" + name] = counter.value;
      }
    }
    ConsoleReporter::ReportRuns(runs);
  }

  void PrintSummary() const {
    std::printf("\nSummary (ratios from this run)\n");
    for (const char* lookup : {"OneKey", "ThreeKeys"}) {
      for (const char* rows : {"1000", "100000", "1000000"}) {
        const double engine = Time(std::string("Engine/") + lookup + "/" + rows);
        std::printf(
            "%-9s %8s rows: engine %7.0f ns; SQLite fresh / engine %5.1fx; SQLite reused / "
            "engine %4.2fx; engine / map %5.1fx\n",
            lookup, rows, engine, Time(std::string("SqliteFresh/") + lookup + "/" + rows) / engine,
            Time(std::string("SqliteReused/") + lookup + "/" + rows) / engine,
            engine / Time(std::string("Map/") + lookup + "/" + rows));
      }
      std::printf("%-9s per lookup at 1,000,000 rows / at 1,000 rows: %4.2fx\n", lookup,
                  Time(std::string("Engine/") + lookup + "/1000000") /
                      Time(std::string("Engine/") + lookup + "/1000"));
    }
    for (const char* rows : {"1000", "100000", "1000000"}) {
      const std::string load = std::string("Load/Table/") + rows;
      std::printf(
          "load %8s rows: %7.2f ms; split (fresh) / load %4.2fx; split (reused) / load %4.2fx; "
          "table memory / file size %4.2fx; 4 column indexes / file size %4.2fx\n",
          rows, Time(load) / 1e6, Time(std::string("Load/SplitFresh/") + rows) / Time(load),
          Time(std::string("Load/SplitReused/") + rows) / Time(load),
          Counter(load + ":table_per_file"),
          Counter(std::string("Memory/Indexes/") + rows + "/iterations:1:index_per_file"));
    }
  }

 private:
  // The median of repeated runs where there are repetitions.
  double Time(const std::string& name) const {
    auto found = times_.find(name + "_median");
    if (found == times_.end()) found = times_.find(name);
    return found == times_.end() ? 0 : found->second * Scale(name);
  }
  // Nanoseconds per unit of each benchmark's reported time.
  static double Scale(const std::string& name) { return name.rfind("Load/", 0) == 0 ? 1e6 : 1; }
  double Counter(const std::string& name) const {
    auto found = counters_.find(name);
    if (found == counters_.end()) {
      const std::size_t colon = name.rfind(':');
      found = counters_.find(name.substr(0, colon) + "_median" + name.substr(colon));
    }
    return found == counters_.end() ? 0 : found->second;
  }

  std::map<std::string, double> times_;
  std::map<std::string, double> counters_;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  SummaryReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.PrintSummary();
  benchmark::Shutdown();
  return 0;
}
