// The table-access engine against SQLite and a plain hash map, on generated
// tables of 1,000, 100,000 and 1,000,000 rows.
//
// A lookup is timed as the library issues it: a fresh SQL text with its
// literals, a new query object, ExecQuery, the record count, one value read,
// the query object destroyed. SQLite gets the same rows in memory with an
// index on the key columns, and runs each text either prepared fresh (as a
// library must with texts that carry literals) or through one prepared
// statement with bound values. The floor is one std::unordered_map probe.
// The one-key lookup is timed again on a table loaded late in a long
// process, after other large tables were loaded and let go, and beside it
// the memory floor of a lookup on a large table: two dependent reads at
// random places of memory as large as its index and rows.
//
// Beside the lookups: a lookup object (BdD_Bureau) made, opened, asked once
// and destroyed per call against one kept open; a list of distinct values
// (BdD_PaysPlt::getListePays) on a small and a large table against SQLite;
// lookups from 8 threads against one, next to the same threads probing hash
// maps of their own; the first lookup on a table nobody has read yet;
// loading against splitting the same bytes into fields; the memory of a
// loaded table against its file size.
//
// After the runs a summary prints the ratios that the targets are set on.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <string_view>
#include <thread>
#include <unordered_map>
#include <vector>

#include "BdD_Bureau.h"
#include "BdD_PaysPlt.h"
#include "CsvReader.h"
#include "GeneratedTable.h"
#include "KelBD48F.h"
#include "Memory.h"
#include "ResidentMemory.h"
#include "RunSummary.h"
#include "Table.h"
#include "TempDirectory.h"

namespace {

namespace fs = std::filesystem;

constexpr int kLargest = 1000000;
constexpr int kThreads = 8;

// The same columns under the names BdD_Bureau::getVehicule reads.
constexpr char kBureauHeader[] =
    "CODE_VEH,VEHICULE,SYSTEME,REFHARD,GROUPE:number,NIVEAU:number,NOMVEH\n";

// One generated table: a unique code, a vehicle of 50 systems each, three
// hardware references, two numbers and a file name, like the download
// tables. (VEHICULE, SYSTEME, REFHARD) is unique as well. The directory
// holds it twice: as T.csv and, under BdD_Bureau's names, as BUR_VEH.csv.
//
// No engine handle is kept here: each benchmark opens its own and closes it
// before it returns, so that none keeps tables loaded for another.
struct DataSet {
  std::size_t rows = 0;
  std::string body;  // the rows without the header
  std::string csv;   // the bytes of T.csv
  std::unique_ptr<TableDirectory> files;
  fs::path directory;
  sqlite3* sqlite = nullptr;
  std::unordered_map<std::string, std::uint32_t> by_code;
  std::unordered_map<std::string, std::uint32_t> by_triple;
  std::vector<std::string> file_names;

  ~DataSet() { sqlite3_close(sqlite); }
};

// An in-memory SQLite database holding the table that `create` makes, a
// transaction begun on it, and the statement `insert` prepared for its rows.
sqlite3_stmt* StartSqliteTable(sqlite3*& database, const char* create, const char* insert) {
  sqlite3_open(":memory:", &database);
  sqlite3_exec(database, (std::string(create) + "; BEGIN").c_str(), nullptr, nullptr, nullptr);
  sqlite3_stmt* statement = nullptr;
  sqlite3_prepare_v2(database, insert, -1, &statement, nullptr);
  return statement;
}

DataSet& Data(std::size_t rows) {
  static std::map<std::size_t, std::unique_ptr<DataSet>> sets;
  std::unique_ptr<DataSet>& set = sets[rows];
  if (set) return *set;
  set.reset(new DataSet());
  set->rows = rows;
  set->body = TableBody(rows);
  set->csv = kHeader + set->body;
  set->files.reset(new TableDirectory(set->body, "kelbd48f-bench-" + std::to_string(rows)));
  set->directory = set->files->directory();
  set->files->Write("BUR_VEH.csv", kBureauHeader, set->body);

  sqlite3_stmt* insert = StartSqliteTable(set->sqlite,
                                          "CREATE TABLE T (CODE TEXT, VEHICULE TEXT, SYSTEME "
                                          "TEXT, REFHARD TEXT, GROUPE REAL, NIVEAU REAL, "
                                          "NOMDUFICHI TEXT)",
                                          "INSERT INTO T VALUES (?, ?, ?, ?, ?, ?, ?)");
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
    set->file_names.push_back(file);
  }
  sqlite3_finalize(insert);
  sqlite3_exec(set->sqlite,
               "COMMIT; CREATE INDEX T_CODE ON T (CODE); "
               "CREATE INDEX T_KEYS ON T (VEHICULE, SYSTEME, REFHARD)",
               nullptr, nullptr, nullptr);
  set->files->WaitUntilSettled();
  return *set;
}

void ThreeKeySql(char* sql, std::size_t size, std::uint32_t row) {
  TextWriter(sql, size)
      .Put("SELECT NIVEAU, NOMDUFICHI FROM T WHERE VEHICULE = 'V")
      .Digits(row / 50, 5)
      .Put("' AND SYSTEME = 'S")
      .Digits(row % 50, 2)
      .Put("' AND REFHARD = 'H")
      .Digits(row % 3, 1)
      .Put("'");
}

template <void (*MakeSql)(char*, std::size_t, std::uint32_t)>
void EngineLookup(benchmark::State& state) {
  DataSet& data = Data(static_cast<std::size_t>(state.range(0)));
  TimeEngineLookups<MakeSql>(state, data.directory, data.rows);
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
  TextWriter(keys.vehicle, sizeof keys.vehicle).Put("V").Digits(row / 50, 5);
  TextWriter(keys.system, sizeof keys.system).Put("S").Digits(row % 50, 2);
  TextWriter(keys.hard, sizeof keys.hard).Put("H").Digits(row % 3, 1);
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
  TextWriter(key, size)
      .Put("V")
      .Digits(row / 50, 5)
      .Put("|S")
      .Digits(row % 50, 2)
      .Put("|H")
      .Digits(row % 3, 1);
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
      value = data.file_names[hit->second];
      found += IsFileOf(value, row);
    }
  }
  if (found != state.iterations()) state.SkipWithError("wrong rows");
}

// The memory floor of a one-key lookup on a large table: two reads that
// depend on each other, at random places of blocks as large as the table's
// index slots and rows (8 bytes a slot, 1.5 slots a row, 44 bytes a row)
// and taken as the engine takes them (Memory.h, large pages): the slot
// gives the row. Each pair of reads also gives the place of the next, so
// that none starts before the one before it has ended, as a lookup's own
// work keeps one lookup's reads from overlapping the next one's.
void TwoDependentReads(benchmark::State& state) {
  const std::size_t rows = static_cast<std::size_t>(state.range(0));
  const std::size_t slot_count = rows + rows / 2;
  kelbd48f::MemoryBlock slot_block = kelbd48f::MemoryBlock::Zeroed(slot_count * 8);
  kelbd48f::MemoryBlock row_block = kelbd48f::MemoryBlock::Zeroed(44 * rows);
  std::uint64_t* const slots = reinterpret_cast<std::uint64_t*>(slot_block.data());
  // One cycle through every row in a random order, each row at a slot of
  // its own and in a place of its own: no read finds its line in cache
  // sooner than chance would have it.
  std::vector<std::uint32_t> order(rows);
  std::vector<std::uint32_t> place(rows);
  for (std::uint32_t i = 0; i < rows; ++i) order[i] = place[i] = i;
  std::mt19937 random(7);
  std::shuffle(order.begin(), order.end(), random);
  std::shuffle(place.begin(), place.end(), random);
  const auto slot_of = [](std::uint32_t row) { return row + row / 2; };
  for (std::size_t k = 0; k < rows; ++k) {
    const std::uint32_t row = order[k];
    const std::uint64_t next = slot_of(order[(k + 1) % rows]);
    slots[slot_of(row)] = std::uint64_t{44} * place[row];
    std::memcpy(row_block.data() + 44 * place[row], &next, sizeof next);
  }
  std::uint64_t slot = slot_of(order[0]);
  for (auto _ : state) {
    std::memcpy(&slot, row_block.data() + slots[slot], sizeof slot);
  }
  benchmark::DoNotOptimize(slot);
}

// The engine's own one-key text query on BUR_VEH, as BdD_Bureau::getVehicule
// makes it: what a lookup costs beyond it is the lookup library's.
constexpr char kBureauColumn[] = "NOMVEH";
void BureauSql(char* sql, std::size_t size, std::uint32_t row) {
  TextWriter(sql, size)
      .Put("SELECT NOMVEH FROM BUR_VEH WHERE CODE_VEH = 'C")
      .Digits(row, 7)
      .Put("'");
}

void BureauEngine(benchmark::State& state) {
  DataSet& data = Data(static_cast<std::size_t>(state.range(0)));
  std::unique_ptr<CDatabase_48F> base = OpenBase(data.directory);
  KeyWalk keys(data.rows);
  std::string value;
  EngineFind<BureauSql, kBureauColumn>(*base, 0, value);
  benchmark::IterationCount found = 0;
  for (auto _ : state) found += EngineFind<BureauSql, kBureauColumn>(*base, keys.Next(), value);
  if (found != state.iterations()) state.SkipWithError("wrong rows");
}

// BdD_PaysPlt::getListePays ("SELECT DISTINCT CODE_PAY FROM Pays_plt") on
// a generated Pays_plt of 1,000 and 200,000 rows holding kCountries
// countries (each on several platforms and in several languages), on an
// object kept open; against SQLite running the same text on the same rows
// with an index on CODE_PAY, prepared for each call and stepped to the end
// with every value read.
constexpr std::uint32_t kCountries = 250;
struct CountryTable {
  fs::path directory;
  sqlite3* sqlite = nullptr;
  ~CountryTable() {
    sqlite3_close(sqlite);
    std::error_code ignored;
    fs::remove_all(directory, ignored);
  }
};

CountryTable& Countries(std::size_t rows) {
  static std::map<std::size_t, std::unique_ptr<CountryTable>> tables;
  std::unique_ptr<CountryTable>& table = tables[rows];
  if (table) return *table;
  table.reset(new CountryTable());
  table->directory = MakeTempDirectory("kelbd48f-bench-countries");
  sqlite3_stmt* insert = StartSqliteTable(
      table->sqlite, "CREATE TABLE Pays_plt (CODE_PAY TEXT, PF TEXT, CODE_LGE TEXT, NOM_DICO TEXT)",
      "INSERT INTO Pays_plt VALUES (?, ?, ?, ?)");
  std::string body;
  for (std::uint32_t row = 0; row < rows; ++row) {
    char country[16], platform[16], language[16], dictionary[32];
    std::snprintf(country, sizeof country, "P%03u", row % kCountries);
    std::snprintf(platform, sizeof platform, "PF%u", row / kCountries % 9);
    std::snprintf(language, sizeof language, "L%u", row % 11);
    std::snprintf(dictionary, sizeof dictionary, "DICO_%06u", row);
    body += std::string(country) + "," + platform + "," + language + "," + dictionary + "\n";
    sqlite3_reset(insert);
    sqlite3_bind_text(insert, 1, country, -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(insert, 2, platform, -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(insert, 3, language, -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(insert, 4, dictionary, -1, SQLITE_TRANSIENT);
    sqlite3_step(insert);
  }
  sqlite3_finalize(insert);
  sqlite3_exec(table->sqlite, "COMMIT; CREATE INDEX PAYS_CODE ON Pays_plt (CODE_PAY); ANALYZE",
               nullptr, nullptr, nullptr);
  WriteTable(table->directory / "Pays_plt.csv", "CODE_PAY,PF,CODE_LGE,NOM_DICO\n", body);
  std::this_thread::sleep_for(kSettle);
  return *table;
}

void CountryListLookup(benchmark::State& state) {
  CountryTable& table = Countries(static_cast<std::size_t>(state.range(0)));
  BdD_PaysPlt countries;
  countries.open(table.directory.string());
  StringArray list;
  countries.getListePays(list);
  benchmark::IterationCount found = 0;
  for (auto _ : state) {
    found += countries.getListePays(list) == 1 && list.size() == kCountries;
  }
  if (found != state.iterations()) state.SkipWithError("wrong countries");
}

void CountryListSqlite(benchmark::State& state) {
  CountryTable& table = Countries(static_cast<std::size_t>(state.range(0)));
  StringArray list;
  benchmark::IterationCount found = 0;
  for (auto _ : state) {
    list.clear();
    sqlite3_stmt* statement = nullptr;
    sqlite3_prepare_v2(table.sqlite, "SELECT DISTINCT CODE_PAY FROM Pays_plt", -1, &statement,
                       nullptr);
    while (sqlite3_step(statement) == SQLITE_ROW) {
      list.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0)));
    }
    sqlite3_finalize(statement);
    found += list.size() == kCountries;
  }
  if (found != state.iterations()) state.SkipWithError("wrong countries");
}

// BdD_Bureau::getVehicule on an instance kept open, and on one made, opened,
// asked once and destroyed per call, as the application uses these classes.
// The first call of each loads the table, as a first call does.
void BureauKeptOpen(benchmark::State& state) {
  DataSet& data = Data(static_cast<std::size_t>(state.range(0)));
  KeyWalk keys(data.rows);
  char code[16];
  std::string name;
  BdD_Bureau bureau;
  bureau.open(data.directory.string());
  bureau.getVehicule("C0000000", name);
  benchmark::IterationCount found = 0;
  for (auto _ : state) {
    const std::uint32_t row = keys.Next();
    Code(code, sizeof code, row);
    found += bureau.getVehicule(code, name) == 1 && IsFileOf(name, row);
  }
  if (found != state.iterations()) state.SkipWithError("wrong rows");
}

void BureauFreshObject(benchmark::State& state) {
  DataSet& data = Data(static_cast<std::size_t>(state.range(0)));
  // Another handle alive would keep the table for these calls.
  if (KelBD48F_LiveDatabases() != 0) {
    state.SkipWithError("an engine handle is alive");
    return;
  }
  KeyWalk keys(data.rows);
  char code[16];
  std::string name;
  {
    BdD_Bureau first;
    first.open(data.directory.string());
    first.getVehicule("C0000000", name);
  }
  const long long loads = KelBD48F_TableLoads();
  benchmark::IterationCount found = 0;
  for (auto _ : state) {
    const std::uint32_t row = keys.Next();
    Code(code, sizeof code, row);
    BdD_Bureau bureau;
    bureau.open(data.directory.string());
    found += bureau.getVehicule(code, name) == 1 && IsFileOf(name, row);
  }
  // Table files the calls read and parsed again, per call.
  state.counters["loads_per_call"] =
      static_cast<double>(KelBD48F_TableLoads() - loads) / static_cast<double>(state.iterations());
  if (found != state.iterations()) state.SkipWithError("wrong rows");
}

// One-key lookups from several threads, each with its own handle and query
// objects, on one table. Throughput is in items per second.
void ThreadsEngine(benchmark::State& state) {
  static DataSet& data = Data(static_cast<std::size_t>(state.range(0)));
  std::unique_ptr<CDatabase_48F> base = OpenBase(data.directory);
  KeyWalk keys(data.rows, 42 + static_cast<std::uint64_t>(state.thread_index()));
  std::string value;
  EngineFind<OneKeySql>(*base, 0, value);
  benchmark::IterationCount found = 0;
  for (auto _ : state) found += EngineFind<OneKeySql>(*base, keys.Next(), value);
  state.SetItemsProcessed(state.iterations());
  if (found != state.iterations()) state.SkipWithError("wrong rows");
}

// The control without the engine: the same threads, each hashing the key
// and probing a map of its own (code to file name), built once per thread
// slot and kept across runs.
void ThreadsMap(benchmark::State& state) {
  using FileMap = std::unordered_map<std::string, std::string>;
  static std::vector<std::unique_ptr<FileMap>> maps(kThreads);
  const std::size_t rows = static_cast<std::size_t>(state.range(0));
  std::unique_ptr<FileMap>& map = maps[static_cast<std::size_t>(state.thread_index())];
  if (!map) {
    map.reset(new FileMap());
    map->reserve(rows);
    char code[16], file[32];
    for (std::uint32_t row = 0; row < rows; ++row) {
      Code(code, sizeof code, row);
      std::snprintf(file, sizeof file, "file_%07u.bin", row);
      map->emplace(code, file);
    }
  }
  KeyWalk keys(rows, 42 + static_cast<std::uint64_t>(state.thread_index()));
  char key[16];
  std::string value;
  benchmark::IterationCount found = 0;
  for (auto _ : state) {
    const std::uint32_t row = keys.Next();
    Code(key, sizeof key, row);
    const auto hit = map->find(key);
    if (hit != map->end()) {
      value = hit->second;
      found += IsFileOf(value, row);
    }
  }
  state.SetItemsProcessed(state.iterations());
  if (found != state.iterations()) state.SkipWithError("wrong rows");
}

// The first lookup on a table: the file read and loaded, the index built,
// the row found. Bytes per second are the file's.
void ColdFirstLookup(benchmark::State& state) {
  DataSet& data = Data(static_cast<std::size_t>(state.range(0)));
  std::vector<std::unique_ptr<TableDirectory>> copies;
  for (benchmark::IterationCount i = 0; i < state.max_iterations; ++i) {
    copies.emplace_back(new TableDirectory(data.body, "kelbd48f-bench-copy"));
  }
  copies.back()->WaitUntilSettled();
  std::string value;
  std::size_t next = 0;
  benchmark::IterationCount found = 0;
  for (auto _ : state) {
    std::unique_ptr<CDatabase_48F> base = OpenBase(copies[next++]->directory());
    found += EngineFind<OneKeySql>(*base, 12345 % data.rows, value);
    state.PauseTiming();
    base.reset();
    state.ResumeTiming();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * data.csv.size()));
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

// Building the index of CODE (1 row per value) on a table just loaded, as
// the first lookup on a table does after loading it.
void BuildCodeIndex(benchmark::State& state) {
  DataSet& data = Data(static_cast<std::size_t>(state.range(0)));
  std::string error;
  for (auto _ : state) {
    state.PauseTiming();
    std::unique_ptr<kelbd48f::Table> table = kelbd48f::ReadCsvTable(data.csv, "T.csv", error);
    state.ResumeTiming();
    benchmark::DoNotOptimize(&table->Index(0));
    state.PauseTiming();
    table.reset();
    state.ResumeTiming();
  }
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

// Memory of the table and of four single-column indexes (CODE, VEHICULE,
// SYSTEME, REFHARD), as the engine counts them (MemoryUsed).
void CountedMemory(benchmark::State& state) {
  DataSet& data = Data(static_cast<std::size_t>(state.range(0)));
  std::string error;
  std::unique_ptr<kelbd48f::Table> table = kelbd48f::ReadCsvTable(data.csv, "T.csv", error);
  std::size_t indexes = 0;
  for (auto _ : state) {
    indexes = 0;
    for (std::size_t column = 0; column < 4; ++column) indexes += table->Index(column).MemoryUsed();
  }
  const double file = static_cast<double>(data.csv.size());
  state.counters["index_per_file"] = static_cast<double>(indexes) / file;
  state.counters["table_and_indexes_per_file"] =
      static_cast<double>(table->MemoryUsed() + indexes) / file;
}

// Runs `sql` on a fresh query object of `base`.
void Run(const CDatabase_48F& base, const char* sql, benchmark::State& state) {
  CTable_48F* table = new (std::nothrow) CTable_48F(base, "");
  if (table->ExecQuery(sql) != 1) state.SkipWithError(table->GetErrorText());
  delete table;
}

#if defined(__GLIBC__)
// The same through the public interface: the memory a handle holds after
// four queries on a table nobody had read, whose conditions build the four
// indexes above, the query objects destroyed. Measured twice: as the
// system sees it (resident memory: whatever the engine keeps, rows,
// indexes, directory listing, caches), and as the engine's table cache
// counts it. The cache budget is lifted meanwhile, so that no other table
// goes while measuring.
void ResidentMemory(benchmark::State& state) {
  DataSet& data = Data(static_cast<std::size_t>(state.range(0)));
  const std::size_t budget = KelBD48F_TableCacheBudget();
  KelBD48F_SetTableCacheBudget(static_cast<std::size_t>(-1));
  double resident = 0;
  double cached = 0;
  for (auto _ : state) {
    TableDirectory copy(data.body, "kelbd48f-bench-copy");
    copy.WaitUntilSettled();
    const double resident_before = ResidentBytes();
    const double cached_before = static_cast<double>(KelBD48F_CachedTableBytes());
    std::unique_ptr<CDatabase_48F> base = OpenBase(copy.directory());
    for (const char* sql : {"SELECT NOMDUFICHI FROM T WHERE CODE = 'C0000001'",
                            "SELECT NOMDUFICHI FROM T WHERE VEHICULE = 'V00001'",
                            "SELECT NOMDUFICHI FROM T WHERE SYSTEME = 'S01'",
                            "SELECT NOMDUFICHI FROM T WHERE REFHARD = 'H1'"}) {
      Run(*base, sql, state);
    }
    resident = ResidentBytes() - resident_before;
    cached = static_cast<double>(KelBD48F_CachedTableBytes()) - cached_before;
  }
  KelBD48F_SetTableCacheBudget(budget);
  state.counters["resident_per_file"] = resident / static_cast<double>(data.csv.size());
  state.counters["cached_per_file"] = cached / static_cast<double>(data.csv.size());
}
#endif

// One-key lookups as above, on a table loaded late in a long process: after
// kLateTables other large tables (whole and half copies of this one, in
// turn) were loaded, indexed on a key and on a column of repeated values,
// and let go, as an application that has run for hours meets a table.
// The table is loaded once, by the first run, and stays in the engine's
// cache for the next ones, as the early one does.
constexpr int kLateTables = 4;

const TableDirectory& LateTable(const DataSet& data, benchmark::State& state) {
  static std::unique_ptr<TableDirectory> late;
  if (late) return *late;
  // While the budget is 0, each load lets every other table go.
  const std::size_t budget = KelBD48F_TableCacheBudget();
  KelBD48F_SetTableCacheBudget(0);
  for (int loaded = 0; loaded < kLateTables; ++loaded) {
    const std::size_t half = data.body.find('\n', data.body.size() / 2) + 1;
    TableDirectory copy(loaded % 2 == 0 ? data.body : data.body.substr(0, half),
                        "kelbd48f-bench-late");
    std::unique_ptr<CDatabase_48F> base = OpenBase(copy.directory());
    Run(*base, "SELECT NOMDUFICHI FROM T WHERE CODE = 'C0000001'", state);
    Run(*base, "SELECT NOMDUFICHI FROM T WHERE VEHICULE = 'V00001'", state);
  }
  late.reset(new TableDirectory(data.body, "kelbd48f-bench-late"));
  late->WaitUntilSettled();
  Run(*OpenBase(late->directory()), "SELECT NOMDUFICHI FROM T WHERE CODE = 'C0000001'", state);
  KelBD48F_SetTableCacheBudget(budget);
  return *late;
}

void EngineLookupLate(benchmark::State& state) {
  DataSet& data = Data(static_cast<std::size_t>(state.range(0)));
  TimeEngineLookups<OneKeySql>(state, LateTable(data, state).directory(), data.rows);
}

void Sizes(benchmark::internal::Benchmark* benchmark) {
  benchmark->Arg(1000)->Arg(100000)->Arg(1000000);
}

BENCHMARK(EngineLookup<OneKeySql>)->Name("Engine/OneKey")->Apply(Sizes);
BENCHMARK(SqliteFresh<OneKeySql, 0>)->Name("SqliteFresh/OneKey")->Apply(Sizes);
BENCHMARK(SqliteReusedOneKey)->Name("SqliteReused/OneKey")->Apply(Sizes);
BENCHMARK(MapLookup<OneKeyText, &DataSet::by_code>)->Name("Map/OneKey")->Apply(Sizes);
BENCHMARK(TwoDependentReads)->Name("Floor/TwoReads")->Arg(kLargest);
BENCHMARK(EngineLookupLate)->Name("Engine/OneKeyLate")->Arg(kLargest);
BENCHMARK(EngineLookup<ThreeKeySql>)->Name("Engine/ThreeKeys")->Apply(Sizes);
BENCHMARK(SqliteFresh<ThreeKeySql, 1>)->Name("SqliteFresh/ThreeKeys")->Apply(Sizes);
BENCHMARK(SqliteReusedThreeKeys)->Name("SqliteReused/ThreeKeys")->Apply(Sizes);
BENCHMARK(MapLookup<ThreeKeyText, &DataSet::by_triple>)->Name("Map/ThreeKeys")->Apply(Sizes);
BENCHMARK(BureauEngine)->Name("Bureau/Engine")->Arg(1000)->Arg(kLargest);
BENCHMARK(BureauKeptOpen)->Name("Bureau/KeptOpen")->Arg(1000)->Arg(kLargest);
BENCHMARK(BureauFreshObject)->Name("Bureau/FreshObject")->Arg(kLargest);
BENCHMARK(CountryListLookup)->Name("CountryList/Lookup")->Arg(1000)->Arg(200000);
BENCHMARK(CountryListSqlite)->Name("CountryList/Sqlite")->Arg(1000)->Arg(200000);
BENCHMARK(ThreadsEngine)
    ->Name("Threads/Engine")
    ->Arg(kLargest)
    ->Threads(1)
    ->Threads(kThreads)
    ->UseRealTime();
BENCHMARK(ThreadsMap)
    ->Name("Threads/Map")
    ->Arg(kLargest)
    ->Threads(1)
    ->Threads(kThreads)
    ->UseRealTime();
// Three repetitions whatever the flags: each waits for its copies to settle.
BENCHMARK(ColdFirstLookup)
    ->Name("Cold/FirstLookup")
    ->Arg(kLargest)
    ->Iterations(3)
    ->Repetitions(3)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(LoadTable)->Name("Load/Table")->Apply(Sizes)->Unit(benchmark::kMillisecond);
BENCHMARK(BuildCodeIndex)->Name("Load/CodeIndex")->Apply(Sizes)->Unit(benchmark::kMillisecond);
BENCHMARK(SplitFieldsFresh)->Name("Load/SplitFresh")->Apply(Sizes)->Unit(benchmark::kMillisecond);
BENCHMARK(SplitFieldsReused)->Name("Load/SplitReused")->Apply(Sizes)->Unit(benchmark::kMillisecond);
BENCHMARK(CountedMemory)->Name("Memory/Counted")->Apply(Sizes)->Iterations(1)->Repetitions(1);
#if defined(__GLIBC__)
BENCHMARK(ResidentMemory)->Name("Memory/Resident")->Apply(Sizes)->Iterations(1)->Repetitions(1);
#endif

// The ratios the targets are set on, from this run.
void PrintSummary(const RunSummary& run) {
  std::printf("\nSummary (ratios from this run; targets in brackets)\n");
  for (const std::string lookup : {"OneKey", "ThreeKeys"}) {
    const bool one = lookup == "OneKey";
    for (const std::string rows : {"1000", "100000", "1000000"}) {
      const double engine = run.Time("Engine/" + lookup + "/" + rows);
      std::printf(
          "%-9s %8s rows: engine %6.0f ns; SQLite fresh / engine %5.1fx [>= %s]; SQLite "
          "reused / engine %4.2fx [>= %s]; engine / map %4.1fx\n",
          lookup.c_str(), rows.c_str(), engine,
          run.Time("SqliteFresh/" + lookup + "/" + rows) / engine, one ? "15" : "10",
          run.Time("SqliteReused/" + lookup + "/" + rows) / engine, one ? "2" : "1.5",
          engine / run.Time("Map/" + lookup + "/" + rows));
    }
    std::printf("%-9s per lookup at 1,000,000 rows / at 1,000 rows: %4.2fx [<= 1.6]\n",
                lookup.c_str(),
                run.Time("Engine/" + lookup + "/1000000") / run.Time("Engine/" + lookup + "/1000"));
  }
  const double reads = run.Time("Floor/TwoReads/1000000");
  std::printf(
      "OneKey    memory floor at 1,000,000 rows: two dependent reads %.0f ns; the lookup at 1,000 "
      "rows and them %.0f ns, %.2fx the lookup at 1,000 rows\n",
      reads, run.Time("Engine/OneKey/1000") + reads,
      (run.Time("Engine/OneKey/1000") + reads) / run.Time("Engine/OneKey/1000"));
  const double late = run.Time("Engine/OneKeyLate/1000000");
  std::printf(
      "OneKey    late in a long process, 1,000,000 rows: %.0f ns, %.2fx the lookup early; "
      "%.2fx at 1,000 rows [<= 1.6]; SQLite fresh / engine %.1fx [>= 15]\n",
      late, late / run.Time("Engine/OneKey/1000000"), late / run.Time("Engine/OneKey/1000"),
      run.Time("SqliteFresh/OneKey/1000000") / late);
  for (const std::string rows : {"1000", "1000000"}) {
    const double engine = run.Time("Bureau/Engine/" + rows);
    std::printf(
        "BdD_Bureau::getVehicule kept open, %7s rows: %.0f ns; the engine's own query on "
        "BUR_VEH %.0f ns: %.2fx [<= 1.5]\n",
        rows.c_str(), run.Time("Bureau/KeptOpen/" + rows), engine,
        run.Time("Bureau/KeptOpen/" + rows) / engine);
  }
  const double list_small = run.Time("CountryList/Lookup/1000");
  const double list_large = run.Time("CountryList/Lookup/200000");
  std::printf(
      "BdD_PaysPlt::getListePays kept open, %u countries: %.1f us at 1,000 rows, %.1f us at "
      "200,000 rows: %.2fx [<= 3]; SQLite / lookup %.1fx at 1,000 rows, %.1fx at 200,000 rows "
      "[>= 3]\n",
      kCountries, list_small / 1e3, list_large / 1e3, list_large / list_small,
      run.Time("CountryList/Sqlite/1000") / list_small,
      run.Time("CountryList/Sqlite/200000") / list_large);
  const double kept = run.Time("Bureau/KeptOpen/1000000");
  const double fresh = run.Time("Bureau/FreshObject/1000000");
  std::printf(
      "BdD_Bureau::getVehicule, 1,000,000 rows: kept open %.0f ns, fresh object per call %.0f "
      "ns: %.2fx [<= 3]; table loads per fresh call %.2f\n",
      kept, fresh, fresh / kept, run.Counter("Bureau/FreshObject/1000000", "loads_per_call"));
  const auto speedup = [&run](const std::string& name) {
    return run.Counter(name + "/real_time/threads:" + std::to_string(kThreads),
                       "items_per_second") /
           run.Counter(name + "/real_time/threads:1", "items_per_second");
  };
  const double engine = speedup("Threads/Engine/1000000");
  const double control = speedup("Threads/Map/1000000");
  std::printf(
      "%d threads / 1 thread (%u cores): engine %.2fx, control map %.2fx; engine / control %.2f "
      "[>= 0.8]\n",
      kThreads, std::thread::hardware_concurrency(), engine, control, engine / control);
  const std::string cold = "Cold/FirstLookup/1000000/iterations:3/repeats:3";
  std::printf(
      "first lookup on a 1,000,000-row table: %.1f ms, %.0f MB/s of file (of which loading the "
      "bytes %.1f ms, the index %.1f ms)\n",
      run.Time(cold) / 1e6, run.Counter(cold, "bytes_per_second") / 1e6,
      run.Time("Load/Table/1000000") / 1e6, run.Time("Load/CodeIndex/1000000") / 1e6);
  for (const std::string rows : {"1000", "100000", "1000000"}) {
    const std::string load = "Load/Table/" + rows;
    std::printf(
        "load %8s rows: %7.2f ms, %4.0f MB/s [>= 300]; split (fresh) / load %4.2fx; table and 4 "
        "indexes / file size: counted %4.2fx, resident %4.2fx, cache %4.2fx [<= 2]\n",
        rows.c_str(), run.Time(load) / 1e6, run.Counter(load, "bytes_per_second") / 1e6,
        run.Time("Load/SplitFresh/" + rows) / run.Time(load),
        run.Counter("Memory/Counted/" + rows + "/iterations:1/repeats:1",
                    "table_and_indexes_per_file"),
        run.Counter("Memory/Resident/" + rows + "/iterations:1/repeats:1", "resident_per_file"),
        run.Counter("Memory/Resident/" + rows + "/iterations:1/repeats:1", "cached_per_file"));
  }
}

}  // namespace

int main(int argc, char** argv) {
  return RunBenchmarks(argc, argv, PrintSummary);
}
