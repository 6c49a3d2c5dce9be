// `vantorel diff` on two versions of a generated table of 100,000 and of
// 1,000,000 rows: the time of one whole comparison (both files read by the
// engine from disk, rows matched, the lookups tried on the rows that
// changed) and the peak of the process's resident memory during it
// (ResidentMemory.h), per row of the two versions. Both should stay flat per row as the table grows
// tenfold.
//
// Two shapes: a table with the key of single-row lookups (BUR_VEH, rows
// matched by CODE_VEH), and one compared by whole rows (COMPAT). Between
// the versions every 100th row changes, every 200th is removed, and as many
// are added at the end.
//
// Against it, SQLite finds the same counts in one in-memory database that
// holds both versions (loaded beforehand, not timed; the keyed table with
// its key as primary key): rows added and removed with NOT EXISTS on the key
// or EXCEPT of whole rows, rows changed with a join on the key.
//
//   build/bench/bin/diff_benchmark --benchmark_repetitions=3
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "DatabaseDiff.h"
#include "KelBD48F.h"
#include "ResidentMemory.h"
#include "RunSummary.h"
#include "TempDirectory.h"

namespace fs = std::filesystem;

namespace {

struct Shape {
  const char* table;
  const char* header;
  // The row of index `i`, changed in the new version when `changed`.
  std::string (*row)(long i, bool changed);
};

std::string Code(const char* prefix, long i) {
  char text[24];
  std::snprintf(text, sizeof text, "%s%07ld", prefix, i);
  return text;
}

const Shape kShapes[] = {
    {"BUR_VEH", "CODE_VEH,NOMVEH,NOMINTERNE",
     [](long i, bool changed) {
       return Code("V", i) + "," + (changed ? "Renamed " : "Vehicle ") + std::to_string(i) + "," +
              Code("N", i % 5000);
     }},
    {"COMPAT", "VEHICULE,SYSTEME,REFHARD,REFSOFT,FSAVE,GROUPE:number,NIVEAU:number,NOMDUFICHI",
     [](long i, bool changed) {
       const long vehicle = i / 20;
       return Code("A", vehicle) + ",E" + std::to_string(i % 5) + ",H" + std::to_string(i % 5) +
              ",SW" + std::to_string(i % 4) + ",F" + std::to_string(i % 5) + "," +
              std::to_string(i % 5 + 1) + "," + std::to_string(i % 4 + (changed ? 10 : 1)) + "," +
              Code("file", i) + ".bin";
     }},
};

// Two versions of one table of `rows` rows, written once per shape and size.
struct Versions {
  fs::path folder, before, after;
};

std::map<std::pair<int, long>, Versions> made;

const Versions& VersionsOf(int shape, long rows) {
  Versions& versions = made[{shape, rows}];
  if (!versions.folder.empty()) return versions;
  versions.folder = MakeTempDirectory("diff-bench-" + std::to_string(rows));
  versions.before = versions.folder / "old";
  versions.after = versions.folder / "new";
  fs::create_directory(versions.before);
  fs::create_directory(versions.after);
  const Shape& s = kShapes[shape];
  const std::string file = std::string(s.table) + ".csv";
  std::ofstream before(versions.before / file, std::ios::binary);
  std::ofstream after(versions.after / file, std::ios::binary);
  before << s.header << "\n";
  after << s.header << "\n";
  for (long i = 0; i < rows; ++i) {
    before << s.row(i, false) << "\n";
    if (i % 200 == 199) continue;
    after << s.row(i, i % 100 == 0) << "\n";
  }
  for (long i = rows; i < rows + rows / 200; ++i) after << s.row(i, false) << "\n";
  return versions;
}

CallOutcome CallDirectly(const LookupEntry& entry, const std::string& directory,
                         std::vector<Value>& values, void*) {
  return entry.call(directory, values);
}

// Answers every lookup alike without running it: the rows' part alone.
CallOutcome CallNothing(const LookupEntry&, const std::string&, std::vector<Value>&, void*) {
  return CallOutcome();
}

void Diff(benchmark::State& state) {
  const int shape = static_cast<int>(state.range(0));
  const long rows = state.range(1);
  const bool lookups = state.range(2) == 1;
  const Versions& versions = VersionsOf(shape, rows);
  const std::vector<std::string> files = {std::string(kShapes[shape].table) + ".csv"};
  const std::size_t budget = KelBD48F_TableCacheBudget();
  double peak = 0;
  std::size_t changes = 0;
  for (auto _ : state) {
    // Each comparison reads both files from disk.
    state.PauseTiming();
    KelBD48F_SetTableCacheBudget(0);
    KelBD48F_SetTableCacheBudget(budget);
    const double before = ResidentBytes();
    ResetResidentPeak();
    state.ResumeTiming();
    const DatabaseDiff diff =
        DiffDatabases(versions.before.string(), files, versions.after.string(), files,
                      lookups ? CallDirectly : CallNothing, nullptr);
    peak = ResidentPeakBytes() - before;
    const TableDiff& table = diff.tables.front();
    changes = table.added + table.removed + table.changed;
    if (!table.error.empty()) state.SkipWithError(table.error.c_str());
  }
  state.SetLabel(std::string(kShapes[shape].table) + (lookups ? ", lookups tried" : ", rows only"));
  state.counters["changes"] = static_cast<double>(changes);
  state.counters["peak_bytes_per_row"] = peak / static_cast<double>(2 * rows);
}

// The same counts from SQLite, both versions in one in-memory database.
void SqliteDiff(benchmark::State& state) {
  const int shape = static_cast<int>(state.range(0));
  const long rows = state.range(1);
  const bool keyed = shape == 0;
  sqlite3* db = nullptr;
  sqlite3_open(":memory:", &db);
  const std::string columns =
      keyed ? "k TEXT PRIMARY KEY, a TEXT, b TEXT"
            : "v TEXT, s TEXT, h TEXT, r TEXT, f TEXT, g INTEGER, n INTEGER, d TEXT";
  const int count = keyed ? 3 : 8;
  sqlite3_exec(db,
               ("CREATE TABLE old (" + columns + "); CREATE TABLE new (" + columns + ")").c_str(),
               nullptr, nullptr, nullptr);
  sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
  for (const char* version : {"old", "new"}) {
    std::string insert = std::string("INSERT INTO ") + version + " VALUES (?";
    for (int c = 1; c < count; ++c) insert += ", ?";
    sqlite3_stmt* statement = nullptr;
    sqlite3_prepare_v2(db, (insert + ")").c_str(), -1, &statement, nullptr);
    const bool isNew = std::string(version) == "new";
    for (long i = 0; i < rows + (isNew ? rows / 200 : 0); ++i) {
      if (isNew && i < rows && i % 200 == 199) continue;
      const std::string row = kShapes[shape].row(i, isNew && i < rows && i % 100 == 0);
      std::size_t start = 0;
      for (int c = 0; c < count; ++c) {
        const std::size_t end = std::min(row.find(',', start), row.size());
        sqlite3_bind_text(statement, c + 1, row.data() + start, static_cast<int>(end - start),
                          SQLITE_TRANSIENT);
        start = end + 1;
      }
      sqlite3_step(statement);
      sqlite3_reset(statement);
    }
    sqlite3_finalize(statement);
  }
  sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
  const char* const keyedQueries[] = {
      "SELECT count(*) FROM new WHERE NOT EXISTS (SELECT 1 FROM old WHERE old.k = new.k)",
      "SELECT count(*) FROM old WHERE NOT EXISTS (SELECT 1 FROM new WHERE new.k = old.k)",
      "SELECT count(*) FROM old JOIN new USING (k) WHERE old.a IS NOT new.a OR old.b IS NOT new.b",
  };
  const char* const wholeQueries[] = {
      "SELECT count(*) FROM (SELECT * FROM new EXCEPT SELECT * FROM old)",
      "SELECT count(*) FROM (SELECT * FROM old EXCEPT SELECT * FROM new)",
  };
  std::size_t changes = 0;
  for (auto _ : state) {
    changes = 0;
    for (const char* sql :
         keyed ? std::vector<const char*>(std::begin(keyedQueries), std::end(keyedQueries))
               : std::vector<const char*>(std::begin(wholeQueries), std::end(wholeQueries))) {
      sqlite3_stmt* statement = nullptr;
      sqlite3_prepare_v2(db, sql, -1, &statement, nullptr);
      if (sqlite3_step(statement) == SQLITE_ROW) {
        changes += static_cast<std::size_t>(sqlite3_column_int64(statement, 0));
      }
      sqlite3_finalize(statement);
    }
  }
  sqlite3_close(db);
  state.SetLabel(kShapes[shape].table);
  state.counters["changes"] = static_cast<double>(changes);
}

constexpr long kSizes[] = {100000, 1000000};

// Shape, rows, and for Diff whether the lookups run (1) or not (0).
void DiffArguments(benchmark::internal::Benchmark* benchmark) {
  for (int shape = 0; shape < 2; ++shape) {
    for (long rows : kSizes) {
      for (int lookups : {1, 0}) benchmark->Args({shape, rows, lookups});
    }
  }
  benchmark->Unit(benchmark::kMillisecond)->UseRealTime();
}
void SqliteArguments(benchmark::internal::Benchmark* benchmark) {
  for (int shape = 0; shape < 2; ++shape) {
    for (long rows : kSizes) benchmark->Args({shape, rows});
  }
  benchmark->Unit(benchmark::kMillisecond)->UseRealTime();
}

}  // namespace

BENCHMARK(Diff)->Apply(DiffArguments);
BENCHMARK(SqliteDiff)->Apply(SqliteArguments);

namespace {

void Summarize(const RunSummary& summary) {
  std::printf("\nFrom 100,000 to 1,000,000 rows (10 times the rows):\n");
  for (int shape = 0; shape < 2; ++shape) {
    const std::string name = "/" + std::to_string(shape) + "/";
    const auto time = [&](const char* rows, const char* lookups) {
      return summary.Time("Diff" + name + rows + "/" + lookups + "/real_time");
    };
    const auto memory = [&](const char* rows) {
      return summary.Counter("Diff" + name + rows + "/1/real_time", "peak_bytes_per_row");
    };
    std::printf(
        "  %-8s time x%.1f (rows only x%.1f), peak bytes per row %.0f -> %.0f; "
        "SQLite / diff at 1,000,000 rows %.2f (rows only %.2f)\n",
        kShapes[shape].table, time("1000000", "1") / time("100000", "1"),
        time("1000000", "0") / time("100000", "0"), memory("100000"), memory("1000000"),
        summary.Time("SqliteDiff" + name + "1000000/real_time") / time("1000000", "1"),
        summary.Time("SqliteDiff" + name + "1000000/real_time") / time("1000000", "0"));
  }
  for (const auto& [size, versions] : made) fs::remove_all(versions.folder);
}

}  // namespace

int main(int argc, char** argv) {
  return RunBenchmarks(argc, argv, Summarize);
}
