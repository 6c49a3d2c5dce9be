// BdD_Compatibilite::checkCompatibility for four ECUs, on a generated COMPAT
// of 1,000 and of 1,000,000 rows (with a depend of a tenth of that). Every
// vehicle has the same shape, so the vehicle checked has the same rows at
// both sizes: with the engine's hash indexes the two times should be close.
//
// Against it, SQLite runs the SQL texts the check sent (recorded through the
// engine's observer) on the same rows, loaded into an in-memory database with
// indexes on the columns the texts compare: each text prepared, stepped
// through every row with every column read, finalized.
//
// Each vehicle: 5 ECUs (E0..E4) in 5 groups at 4 levels. E4, which the check
// is not given, belongs to groups 1 to 4, so those are removed and group 5
// is the one common group; every ECU is at level 2 and gets its level-4 file.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "EngineRecorder.h"
#include "Keldial.h"
#include "RunSummary.h"
#include "TempDirectory.h"
#include "Vantorel.h"

namespace fs = std::filesystem;

namespace {

constexpr int kEcus = 5;
constexpr int kGroups = 5;
constexpr int kLevels = 4;
constexpr int kDependRowsPerVehicle = 10;

std::string VehicleName(int vehicle) {
  char name[16];
  std::snprintf(name, sizeof name, "V%06d", vehicle);
  return name;
}

void WriteCompat(const fs::path& file, long rows) {
  std::ofstream compat(file, std::ios::binary);
  compat << "VEHICULE,SYSTEME,REFHARD,REFSOFT,FSAVE,GROUPE:number,NIVEAU:number,NOMDUFICHI\n";
  long written = 0;
  for (int v = 0; written < rows; ++v) {
    const std::string vehicle = VehicleName(v);
    for (int g = 1; g <= kGroups && written < rows; ++g) {
      for (int e = 0; e < kEcus && written < rows; ++e) {
        if (e == kEcus - 1 && g == kGroups) continue;  // E4 is not in the last group
        for (int l = 1; l <= kLevels && written < rows; ++l, ++written) {
          const std::string ecu = "E" + std::to_string(e);
          // The current software (level 2) is FSAV F<e>.BIN; the files that
          // replace it name F<e>.
          const std::string fsave = l == 2 ? "F" + ecu + ".BIN" : "F" + ecu;
          compat << vehicle << ',' << ecu << ",H" << ecu << ",SW" << l << ',' << fsave << ',' << g
                 << ',' << l << ',' << vehicle << '_' << ecu << '_' << g << '_' << l << ".bin\n";
        }
      }
    }
  }
}

void WriteDepend(const fs::path& file, long rows) {
  std::ofstream depend(file, std::ios::binary);
  depend << "VEHICULE,IEA,IDGRPIEA:number,NOMINTERNE\n";
  for (long row = 0; row < rows; ++row) {
    const int e = static_cast<int>(row % kDependRowsPerVehicle);
    depend << VehicleName(static_cast<int>(row / kDependRowsPerVehicle)) << ",E" << e << ','
           << e % 3 + 1 << ",N" << e << '\n';
  }
}

// Writes COMPAT.csv with `rows` rows, depend.csv with a tenth of that and
// the set-up file of the check's private connection, then waits until the
// engine takes them as at rest: it checks a file or directory changed in
// the last two seconds at every query (TableStore.h).
void WriteDatabase(const fs::path& directory, long rows) {
  WriteCompat(directory / "COMPAT.csv", rows);
  WriteDepend(directory / "depend.csv", rows / 10);
  std::ofstream(directory / "setup.ini", std::ios::binary)
      << "PathBdDMoteur=" << directory.string() << "\n";
  std::this_thread::sleep_for(std::chrono::milliseconds(2500));
}

// One generated database per size, removed when the program ends.
class Databases {
 public:
  ~Databases() {
    std::error_code ignored;
    for (const auto& entry : directories_) fs::remove_all(entry.second, ignored);
  }
  const fs::path& get(long rows) {
    auto found = directories_.find(rows);
    if (found != directories_.end()) return found->second;
    const fs::path directory = MakeTempDirectory("vantorel-bench-compat-" + std::to_string(rows));
    WriteDatabase(directory, rows);
    return directories_.emplace(rows, directory).first->second;
  }

 private:
  std::map<long, fs::path> directories_;
};

Databases g_databases;

const StringArray kSystems{"E0", "E1", "E2", "E3"};
const StringArray kHard{"HE0", "HE1", "HE2", "HE3"};
const StringArray kSoft{"SW2", "SW2", "SW2", "SW2"};
const StringArray kFsavs{"FE0.BIN", "FE1.BIN", "FE2.BIN", "FE3.BIN"};

// The vehicle checked: one in the middle of the table.
std::string CheckedVehicle(long rows) {
  return VehicleName(static_cast<int>(rows / 2 / 96));
}

// A check on the database of `rows` rows; the first call loads the tables
// and builds the indexes, and must find the vehicle's files downloadable.
class Check {
 public:
  Check(benchmark::State& state, long rows)
      : directory_(g_databases.get(rows)), vehicle_(CheckedVehicle(rows)) {
    // The check's private connection reads its path from the set-up.
    setenv("VANTOREL_SETUP", (directory_ / "setup.ini").string().c_str(), 1);
    compat_.open(directory_.string());
    if (Run() != 1) state.SkipWithError(("unexpected verdict: " + files_).c_str());
  }
  int Run() {
    int downloadable = 0;
    compat_.checkCompatibility(vehicle_, kSystems, kHard, kSoft, kFsavs, files_, downloadable);
    return downloadable;
  }
  const std::string& files() const { return files_; }

 private:
  const fs::path directory_;
  const std::string vehicle_;
  BdD_Compatibilite compat_;
  std::string files_;
};

void BM_CheckCompatibility(benchmark::State& state) {
  Check check(state, state.range(0));
  for (auto _ : state) {
    check.Run();
    benchmark::DoNotOptimize(check.files());
  }
}

// Loads table file NAME.csv into table NAME (a NAME:number column as REAL,
// any other as TEXT). The generated files have no quoted fields.
void LoadIntoSqlite(sqlite3* sqlite, const fs::path& directory, const std::string& name) {
  std::ifstream in(directory / (name + ".csv"), std::ios::binary);
  std::string line;
  std::getline(in, line);
  std::vector<bool> numbers;
  std::string create = "CREATE TABLE " + name + " (";
  std::string insert = "INSERT INTO " + name + " VALUES (";
  std::istringstream header(line);
  for (std::string column; std::getline(header, column, ',');) {
    const std::size_t colon = column.find(':');
    numbers.push_back(colon != std::string::npos && column.substr(colon + 1) == "number");
    create += (numbers.size() > 1 ? ", " : "") + column.substr(0, colon) +
              (numbers.back() ? " REAL" : " TEXT");
    insert += numbers.size() > 1 ? ", ?" : "?";
  }
  sqlite3_exec(sqlite, (create + ")").c_str(), nullptr, nullptr, nullptr);
  sqlite3_exec(sqlite, "BEGIN", nullptr, nullptr, nullptr);
  sqlite3_stmt* statement = nullptr;
  sqlite3_prepare_v2(sqlite, (insert + ")").c_str(), -1, &statement, nullptr);
  while (std::getline(in, line)) {
    std::istringstream fields(line);
    int column = 0;
    for (std::string field; std::getline(fields, field, ',');) {
      if (numbers[column]) {
        sqlite3_bind_double(statement, column + 1, std::stod(field));
      } else {
        sqlite3_bind_text(statement, column + 1, field.c_str(), -1, SQLITE_TRANSIENT);
      }
      ++column;
    }
    sqlite3_step(statement);
    sqlite3_reset(statement);
  }
  sqlite3_finalize(statement);
  sqlite3_exec(sqlite, "COMMIT", nullptr, nullptr, nullptr);
}

// The texts the check sends, prepared fresh by SQLite each time and run to
// the end on the same rows.
void BM_SqliteReplay(benchmark::State& state) {
  std::vector<std::string> queries;
  {
    Check check(state, state.range(0));
    EngineRecorder recorder;
    check.Run();
    queries = recorder.queries;
  }
  const fs::path& directory = g_databases.get(state.range(0));
  sqlite3* sqlite = nullptr;
  sqlite3_open(":memory:", &sqlite);
  LoadIntoSqlite(sqlite, directory, "COMPAT");
  LoadIntoSqlite(sqlite, directory, "depend");
  sqlite3_exec(sqlite,
               "CREATE INDEX COMPAT_ECU ON COMPAT (VEHICULE, SYSTEME, REFHARD); "
               "CREATE INDEX COMPAT_GROUP ON COMPAT (VEHICULE, GROUPE); "
               "CREATE INDEX depend_VEHICULE ON depend (VEHICULE); "
               "CREATE INDEX depend_NOMINTERNE ON depend (NOMINTERNE); ANALYZE",
               nullptr, nullptr, nullptr);
  std::size_t values = 0;
  for (auto _ : state) {
    for (const std::string& sql : queries) {
      sqlite3_stmt* statement = nullptr;
      if (sqlite3_prepare_v2(sqlite, sql.c_str(), -1, &statement, nullptr) != SQLITE_OK) {
        state.SkipWithError(sqlite3_errmsg(sqlite));
        break;
      }
      while (sqlite3_step(statement) == SQLITE_ROW) {
        for (int column = 0; column < sqlite3_column_count(statement); ++column) {
          if (sqlite3_column_type(statement, column) == SQLITE_FLOAT) {
            values += sqlite3_column_double(statement, column) > 0;
          } else {
            values += sqlite3_column_text(statement, column) != nullptr;
          }
        }
      }
      sqlite3_finalize(statement);
    }
  }
  benchmark::DoNotOptimize(values);
  state.counters["queries"] = static_cast<double>(queries.size());
  sqlite3_close(sqlite);
}

// The set-up read that the check's private connection makes at each call
// (LoadSetupPath of "PathBdDMoteur=", the file at rest).
void BM_SetupRead(benchmark::State& state) {
  Check check(state, 1000);
  std::string path;
  for (auto _ : state) {
    LoadSetupPath("PathBdDMoteur=", "C:\\PELKARO", path);
    benchmark::DoNotOptimize(path.data());
  }
}

BENCHMARK(BM_CheckCompatibility)->Arg(1000)->Arg(1000000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SetupRead)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SqliteReplay)->Arg(1000)->Arg(1000000)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  RunSummary summary;
  benchmark::RunSpecifiedBenchmarks(&summary);
  std::printf("\nSummary (ratios from this run; targets in brackets)\n");
  for (const std::string rows : {"1000", "1000000"}) {
    const double check = summary.Time("BM_CheckCompatibility/" + rows);
    std::printf(
        "COMPAT of %7s rows: check %.1f us; SQLite running its %.0f texts / check %.1fx [>= 5 "
        "at 1,000,000]\n",
        rows.c_str(), check / 1e3, summary.Counter("BM_SqliteReplay/" + rows, "queries"),
        summary.Time("BM_SqliteReplay/" + rows) / check);
  }
  std::printf("set-up read (LoadSetupPath, a file at rest): %.3f us\n",
              summary.Time("BM_SetupRead") / 1e3);
  std::printf(
      "check at 1,000,000 rows / at 1,000 rows: %.2fx\n",
      summary.Time("BM_CheckCompatibility/1000000") / summary.Time("BM_CheckCompatibility/1000"));
  benchmark::Shutdown();
  return 0;
}
