// DuckDB beside the engine: the cold start and, for the record, DuckDB's
// point lookups.
//
// Cold start: the engine's first lookup on a table that no handle has read
// (handle made, file read and loaded, index built, row found) on a CSV file
// of 2,300,000 rows (101 MB), against DuckDB loading the same file into a
// table of an in-memory database (opened, connected, "CREATE TABLE T AS
// SELECT * FROM read_csv(...)"), on one thread ("SET threads = 1") and on
// its default threads. Both in this process and each in a fresh process
// (this program started again for one load; the time is taken inside it,
// from before the handle or database is made, the libraries being loaded
// already), where every byte of memory is new to the process.
//
// Beside them, the machine's floor for the same cold start: the file read
// a block at a time as the engine reads it, and its bytes copied into fresh
// memory of the file's size, taken as the engine takes the room of a
// table's rows (Memory.h): what any loader that keeps the rows in memory
// does at the least.
//
// Point lookups: the engine's one-key lookup with a fresh text (as in
// kelbd48f_benchmark) against DuckDB on the same rows, with an index on
// CODE, running a fresh text and a prepared statement with a bound value,
// for the record.
//
// DuckDB is not part of the build: its C library is loaded when the program
// runs, from the path in DUCKDB_LIBRARY (bench/fetch-duckdb fetches it).
// Without it the DuckDB runs report an error and the engine's runs go on.
#include <benchmark/benchmark.h>
#include <dlfcn.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "FileSystem.h"
#include "GeneratedTable.h"
#include "KelBD48F.h"
#include "Memory.h"
#include "RunSummary.h"
#include "TempDirectory.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

constexpr int kColdRows = 2300000;
// The row the first lookup finds.
constexpr std::uint32_t kColdRow = 12345;

// The few functions of DuckDB's C interface used here, as its header
// declares them. A result is only ever passed by address, so it is given
// room enough for DuckDB's struct (six words) without depending on its
// layout.
struct DuckDbApi {
  using Database = void*;
  using Connection = void*;
  using Prepared = void*;
  struct Result {
    alignas(8) unsigned char room[256];
  };
  static constexpr int kSuccess = 0;

  int (*open)(const char* path, Database* database);
  void (*close)(Database* database);
  int (*connect)(Database database, Connection* connection);
  void (*disconnect)(Connection* connection);
  int (*query)(Connection connection, const char* sql, Result* result);
  void (*destroy_result)(Result* result);
  const char* (*result_error)(Result* result);
  std::uint64_t (*row_count)(Result* result);
  char* (*value_varchar)(Result* result, std::uint64_t column, std::uint64_t row);
  void (*free)(void* memory);
  int (*prepare)(Connection connection, const char* sql, Prepared* prepared);
  int (*bind_varchar)(Prepared prepared, std::uint64_t index, const char* value);
  int (*execute_prepared)(Prepared prepared, Result* result);
  void (*destroy_prepare)(Prepared* prepared);
  const char* (*library_version)();
};

// DuckDB's library, loaded at the first call; nullptr (with `error`) when
// DUCKDB_LIBRARY names none that loads.
const DuckDbApi* DuckDb(std::string* error = nullptr) {
  static std::string why;
  static const DuckDbApi* const api = []() -> const DuckDbApi* {
    const char* path = std::getenv("DUCKDB_LIBRARY");
    if (path == nullptr || *path == '\0') {
      why = "DUCKDB_LIBRARY names no libduckdb.so (bench/fetch-duckdb fetches it)";
      return nullptr;
    }
    void* library = dlopen(path, RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) {
      why = dlerror();
      return nullptr;
    }
    static DuckDbApi loaded;
    const auto find = [&](auto& function, const char* name) {
      function =
          reinterpret_cast<std::remove_reference_t<decltype(function)>>(dlsym(library, name));
      if (function == nullptr) why += std::string(why.empty() ? "" : ", ") + "no " + name;
    };
    find(loaded.open, "duckdb_open");
    find(loaded.close, "duckdb_close");
    find(loaded.connect, "duckdb_connect");
    find(loaded.disconnect, "duckdb_disconnect");
    find(loaded.query, "duckdb_query");
    find(loaded.destroy_result, "duckdb_destroy_result");
    find(loaded.result_error, "duckdb_result_error");
    find(loaded.row_count, "duckdb_row_count");
    find(loaded.value_varchar, "duckdb_value_varchar");
    find(loaded.free, "duckdb_free");
    find(loaded.prepare, "duckdb_prepare");
    find(loaded.bind_varchar, "duckdb_bind_varchar");
    find(loaded.execute_prepared, "duckdb_execute_prepared");
    find(loaded.destroy_prepare, "duckdb_destroy_prepare");
    find(loaded.library_version, "duckdb_library_version");
    return why.empty() ? &loaded : nullptr;
  }();
  if (api == nullptr && error != nullptr) *error = why;
  return api;
}

// An in-memory DuckDB database with one connection.
class DuckDbSession {
 public:
  explicit DuckDbSession(const DuckDbApi& api) : api_(api) {
    ok_ = api_.open(nullptr, &database_) == DuckDbApi::kSuccess &&
          api_.connect(database_, &connection_) == DuckDbApi::kSuccess;
  }
  ~DuckDbSession() {
    if (connection_ != nullptr) api_.disconnect(&connection_);
    if (database_ != nullptr) api_.close(&database_);
  }
  DuckDbSession(const DuckDbSession&) = delete;
  DuckDbSession& operator=(const DuckDbSession&) = delete;

  bool ok() const { return ok_; }
  DuckDbApi::Connection connection() const { return connection_; }
  // Runs `sql`; "" when it ran, else DuckDB's error.
  std::string Run(const std::string& sql) {
    DuckDbApi::Result result;
    std::string error;
    if (api_.query(connection_, sql.c_str(), &result) != DuckDbApi::kSuccess) {
      error = api_.result_error(&result);
    }
    api_.destroy_result(&result);
    return error;
  }
  // The rows of T.csv in `directory` as table T; `threads` 0 keeps DuckDB's
  // default.
  std::string Load(const fs::path& directory, int threads) {
    std::string error;
    if (threads > 0) error = Run("SET threads = " + std::to_string(threads));
    if (error.empty()) {
      error =
          Run("CREATE TABLE T AS SELECT * FROM read_csv('" + (directory / "T.csv").string() + "')");
    }
    return error;
  }

 private:
  const DuckDbApi& api_;
  DuckDbApi::Database database_ = nullptr;
  DuckDbApi::Connection connection_ = nullptr;
  bool ok_ = false;
};

// One generated table in a directory of its own, settled, removed when the
// program ends.
struct GeneratedFile {
  std::size_t rows = 0;
  std::string body;
  std::unique_ptr<TableDirectory> files;
};

const GeneratedFile& Table(std::size_t rows) {
  static std::map<std::size_t, std::unique_ptr<GeneratedFile>> tables;
  std::unique_ptr<GeneratedFile>& table = tables[rows];
  if (table) return *table;
  table.reset(new GeneratedFile());
  table->rows = rows;
  table->body = TableBody(rows);
  table->files.reset(new TableDirectory(table->body, "duckdb-bench-" + std::to_string(rows)));
  table->files->WaitUntilSettled();
  return *table;
}

std::int64_t Elapsed(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() -
                                                              since)
      .count();
}

// The cold loads, as the fresh process runs them: nanoseconds, or -1 when
// the load failed (the reason on stderr).
std::int64_t EngineColdLoad(const fs::path& directory) {
  const auto start = std::chrono::steady_clock::now();
  std::string value;
  const bool found = EngineFind<OneKeySql>(*OpenBase(directory), kColdRow, value);
  const std::int64_t elapsed = Elapsed(start);
  if (!found) std::fprintf(stderr, "engine: row %u not found\n", kColdRow);
  return found ? elapsed : -1;
}

// Copies the bytes of a read into fresh memory of the file's size, as the
// loader reserves the room of a table's rows.
class CopyReader : public kelbd48f::FileReader {
 public:
  void Begin(std::uint64_t size) override {
    const std::size_t bytes = static_cast<std::size_t>(size);
    block_ = kelbd48f::MemoryBlock::Room(bytes, 2 * bytes + 4096);
    copied_ = 0;
  }
  bool Take(std::string_view bytes) override {
    std::memcpy(block_.data() + copied_, bytes.data(), bytes.size());
    copied_ += bytes.size();
    return true;
  }

 private:
  kelbd48f::MemoryBlock block_;
  std::size_t copied_ = 0;
};

std::int64_t FloorLoad(const fs::path& directory) {
  const auto start = std::chrono::steady_clock::now();
  std::string error;
  bool read = false;
  {
    CopyReader reader;
    kelbd48f::FileStamp stamp;
    read = kelbd48f::ReadStableFile(directory / "T.csv", "T.csv", reader, stamp, error);
  }
  const std::int64_t elapsed = Elapsed(start);
  if (!read) std::fprintf(stderr, "floor: %s\n", error.c_str());
  return read ? elapsed : -1;
}

std::int64_t DuckDbColdLoad(const DuckDbApi& api, const fs::path& directory, int threads) {
  const auto start = std::chrono::steady_clock::now();
  std::int64_t elapsed = -1;
  std::string error = "no database";
  {
    DuckDbSession session(api);
    if (session.ok()) error = session.Load(directory, threads);
    elapsed = Elapsed(start);
  }
  if (!error.empty()) std::fprintf(stderr, "DuckDB: %s\n", error.c_str());
  return error.empty() ? elapsed : -1;
}

void EngineCold(benchmark::State& state) {
  const GeneratedFile& table = Table(kColdRows);
  std::vector<std::unique_ptr<TableDirectory>> copies;
  for (benchmark::IterationCount i = 0; i < state.max_iterations; ++i) {
    copies.emplace_back(new TableDirectory(table.body, "duckdb-bench-copy"));
  }
  copies.back()->WaitUntilSettled();
  std::size_t next = 0;
  for (auto _ : state) {
    const std::int64_t elapsed = EngineColdLoad(copies[next++]->directory());
    if (elapsed < 0) state.SkipWithError("row not found");
  }
  state.SetBytesProcessed(
      static_cast<std::int64_t>(state.iterations() * table.files->file_bytes()));
}

void FloorCold(benchmark::State& state) {
  const GeneratedFile& table = Table(kColdRows);
  for (auto _ : state) {
    if (FloorLoad(table.files->directory()) < 0) state.SkipWithError("read failed");
  }
  state.SetBytesProcessed(
      static_cast<std::int64_t>(state.iterations() * table.files->file_bytes()));
}

void DuckDbCold(benchmark::State& state, int threads) {
  std::string error;
  const DuckDbApi* api = DuckDb(&error);
  if (api == nullptr) {
    state.SkipWithError(error.c_str());
    return;
  }
  const GeneratedFile& table = Table(kColdRows);
  for (auto _ : state) {
    if (DuckDbColdLoad(*api, table.files->directory(), threads) < 0)
      state.SkipWithError("load failed");
  }
  state.SetBytesProcessed(
      static_cast<std::int64_t>(state.iterations() * table.files->file_bytes()));
}

// This program started again with `arguments`; the nanoseconds it printed,
// or -1.
std::int64_t RunChild(const std::vector<std::string>& arguments) {
  int output[2];
  if (pipe(output) != 0) return -1;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, output[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, output[0]);
  std::vector<char*> argv;
  static std::string self = fs::read_symlink("/proc/self/exe").string();
  argv.push_back(self.data());
  std::vector<std::string> copies = arguments;
  for (std::string& argument : copies) argv.push_back(argument.data());
  argv.push_back(nullptr);
  pid_t child = 0;
  const int spawned = posix_spawn(&child, self.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  close(output[1]);
  std::string text;
  char block[64];
  for (ssize_t n; (n = read(output[0], block, sizeof block)) > 0;) text.append(block, n);
  close(output[0]);
  if (spawned != 0) return -1;
  int status = 0;
  waitpid(child, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
  return std::strtoll(text.c_str(), nullptr, 10);
}

// The cold load in a fresh process: "engine", "floor", or "duckdb" on
// `threads` threads (0: its default).
void ColdInFreshProcess(benchmark::State& state, const std::string& side, int threads) {
  const GeneratedFile& table = Table(kColdRows);
  if (side == "duckdb") {
    std::string error;
    if (DuckDb(&error) == nullptr) {
      state.SkipWithError(error.c_str());
      return;
    }
  }
  for (auto _ : state) {
    const std::int64_t elapsed =
        RunChild({"--cold-load", side, std::to_string(threads), table.files->directory().string()});
    if (elapsed < 0) {
      state.SkipWithError("the fresh process failed");
      break;
    }
    state.SetIterationTime(static_cast<double>(elapsed) / 1e9);
  }
  state.SetBytesProcessed(
      static_cast<std::int64_t>(state.iterations() * table.files->file_bytes()));
}

// What this program does when started for one cold load: prints its
// nanoseconds; false when it was not started so.
bool RunColdLoadChild(int argc, char** argv, int& status) {
  if (argc != 5 || std::strcmp(argv[1], "--cold-load") != 0) return false;
  const std::string side = argv[2];
  const int threads = std::atoi(argv[3]);
  const fs::path directory = argv[4];
  std::int64_t elapsed = -1;
  if (side == "engine") {
    elapsed = EngineColdLoad(directory);
  } else if (side == "floor") {
    elapsed = FloorLoad(directory);
  } else if (const DuckDbApi* api = DuckDb()) {
    elapsed = DuckDbColdLoad(*api, directory, threads);
  }
  std::printf("%lld\n", static_cast<long long>(elapsed));
  status = elapsed < 0 ? 1 : 0;
  return true;
}

void EngineLookup(benchmark::State& state) {
  const GeneratedFile& table = Table(static_cast<std::size_t>(state.range(0)));
  TimeEngineLookups<OneKeySql>(state, table.files->directory(), table.rows);
}

// DuckDB with the rows of the same file and an index on CODE, on one thread
// (a point lookup has nothing to share out, and on a busy machine more
// threads only cost it more): a fresh text per lookup, or one prepared
// statement with the code bound.
void DuckDbLookup(benchmark::State& state, bool prepared) {
  std::string error;
  const DuckDbApi* api = DuckDb(&error);
  if (api == nullptr) {
    state.SkipWithError(error.c_str());
    return;
  }
  const GeneratedFile& table = Table(static_cast<std::size_t>(state.range(0)));
  DuckDbSession session(*api);
  if (session.ok()) error = session.Load(table.files->directory(), 1);
  if (error.empty()) error = session.Run("CREATE INDEX T_CODE ON T (CODE)");
  if (!error.empty()) {
    state.SkipWithError(error.c_str());
    return;
  }
  DuckDbApi::Prepared statement = nullptr;
  if (prepared && api->prepare(session.connection(), "SELECT NOMDUFICHI FROM T WHERE CODE = ?",
                               &statement) != DuckDbApi::kSuccess) {
    state.SkipWithError("prepare failed");
    return;
  }
  KeyWalk keys(table.rows);
  char text[256];
  std::string value;
  benchmark::IterationCount found = 0;
  for (auto _ : state) {
    const std::uint32_t row = keys.Next();
    DuckDbApi::Result result;
    int ran = 0;
    if (prepared) {
      Code(text, sizeof text, row);
      ran = api->bind_varchar(statement, 1, text) == DuckDbApi::kSuccess &&
            api->execute_prepared(statement, &result) == DuckDbApi::kSuccess;
    } else {
      OneKeySql(text, sizeof text, row);
      ran = api->query(session.connection(), text, &result) == DuckDbApi::kSuccess;
    }
    if (ran && api->row_count(&result) == 1) {
      char* cell = api->value_varchar(&result, 0, 0);
      value = cell;
      api->free(cell);
      found += IsFileOf(value, row);
    }
    api->destroy_result(&result);
  }
  if (statement != nullptr) api->destroy_prepare(&statement);
  if (found != state.iterations()) state.SkipWithError("wrong rows");
}

void Sizes(benchmark::internal::Benchmark* benchmark) {
  benchmark->Arg(1000)->Arg(100000)->Arg(1000000);
}

// Three loads a repetition, three repetitions, whatever the flags: each is
// seconds long, and the engine's copies must settle first.
void ColdRuns(benchmark::internal::Benchmark* benchmark) {
  benchmark->Iterations(3)->Repetitions(3)->Unit(benchmark::kMillisecond);
}

BENCHMARK(EngineCold)->Name("Cold/Engine")->Apply(ColdRuns);
BENCHMARK(FloorCold)->Name("Cold/Floor")->Apply(ColdRuns);
BENCHMARK_CAPTURE(DuckDbCold, OneThread, 1)->Name("Cold/DuckDB/OneThread")->Apply(ColdRuns);
BENCHMARK_CAPTURE(DuckDbCold, DefaultThreads, 0)
    ->Name("Cold/DuckDB/DefaultThreads")
    ->Apply(ColdRuns);
BENCHMARK_CAPTURE(ColdInFreshProcess, Engine, std::string("engine"), 0)
    ->Name("ColdProcess/Engine")
    ->UseManualTime()
    ->Apply(ColdRuns);
BENCHMARK_CAPTURE(ColdInFreshProcess, Floor, std::string("floor"), 0)
    ->Name("ColdProcess/Floor")
    ->UseManualTime()
    ->Apply(ColdRuns);
BENCHMARK_CAPTURE(ColdInFreshProcess, DuckDBOneThread, std::string("duckdb"), 1)
    ->Name("ColdProcess/DuckDB/OneThread")
    ->UseManualTime()
    ->Apply(ColdRuns);
BENCHMARK_CAPTURE(ColdInFreshProcess, DuckDBDefaultThreads, std::string("duckdb"), 0)
    ->Name("ColdProcess/DuckDB/DefaultThreads")
    ->UseManualTime()
    ->Apply(ColdRuns);
BENCHMARK(EngineLookup)->Name("Lookup/Engine")->Apply(Sizes);
BENCHMARK_CAPTURE(DuckDbLookup, Fresh, false)->Name("Lookup/DuckDBFresh")->Apply(Sizes);
BENCHMARK_CAPTURE(DuckDbLookup, Prepared, true)->Name("Lookup/DuckDBPrepared")->Apply(Sizes);

void PrintSummary(const RunSummary& run) {
  std::printf("\nSummary (ratios from this run; targets in brackets)\n");
  if (const DuckDbApi* api = DuckDb()) std::printf("DuckDB %s\n", api->library_version());
  // MB of file per second of the median load (0 for a load not run).
  const auto speed = [&](const std::string& name, const char* timing) {
    const double time = run.Time(name + "/iterations:3/repeats:3" + timing);
    return time > 0 ? static_cast<double>(Table(kColdRows).files->file_bytes()) / time * 1e3 : 0;
  };
  struct Side {
    const char* title;
    const char* prefix;
    const char* timing;
    const char* target;
  };
  for (const Side& side : {Side{"in this process", "Cold/", "", "2"},
                           Side{"in fresh processes", "ColdProcess/", "/manual_time", "1.5"}}) {
    const std::string prefix = side.prefix;
    const double engine = speed(prefix + "Engine", side.timing);
    if (engine == 0) continue;
    const double one = speed(prefix + "DuckDB/OneThread", side.timing);
    const double all = speed(prefix + "DuckDB/DefaultThreads", side.timing);
    const double floor = speed(prefix + "Floor", side.timing);
    std::printf(
        "cold start %s, %d rows: engine %.0f MB/s; DuckDB on 1 thread %.0f MB/s: engine %.2fx "
        "[>= %s]; DuckDB on its default threads %.0f MB/s: engine %.2fx; the floor (read and "
        "copy into fresh memory) %.0f MB/s: engine %.2fx of its time\n",
        side.title, kColdRows, engine, one, engine / one, side.target, all, engine / all, floor,
        floor / engine);
  }
  for (const std::string rows : {"1000", "100000", "1000000"}) {
    const double engine = run.Time("Lookup/Engine/" + rows);
    if (engine == 0) continue;
    std::printf(
        "one-key lookup %8s rows: engine %.0f ns; DuckDB fresh text / engine %.1fx, DuckDB "
        "prepared / engine %.1fx\n",
        rows.c_str(), engine, run.Time("Lookup/DuckDBFresh/" + rows) / engine,
        run.Time("Lookup/DuckDBPrepared/" + rows) / engine);
  }
}

}  // namespace

int main(int argc, char** argv) {
  int status = 0;
  if (RunColdLoadChild(argc, argv, status)) return status;
  return RunBenchmarks(argc, argv, PrintSummary);
}
