// Every lookup of the tool's table (tools/vantorel/LookupTable.h), as the
// application calls it (a fresh instance opened on the database for each
// call), on a database grown from the sample database to 1,000 rows a table
// and to 200,000 (COMPAT, JDD and DESCTLCH to 1,000,000), against SQLite
// running the SQL texts the lookup sent on the same rows.
//
// The grown tables are copies of the sample rows: copy 0 is the sample
// itself, and every non-empty text of copy k has "~k" appended, so the
// sample's arguments find exactly the rows they find in the sample, and
// every lookup must give the sample's answer (a lookup whose answer differs
// fails with SkipWithError). A table that a lookup lists whole (one taking
// no argument: `getListePays`) repeats its first kListedCopies copies, so
// that its list has the same length at both sizes; its expected answer is
// the sample's list followed by the list of each suffixed copy.
//
// SQLite gets the same rows (the tool's SQLite export, copied into memory)
// with one index per query shape: on the columns of the text's equality
// conditions, in their order. Each text is prepared as the lookup sent it,
// stepped through every row with every column read, and finalized.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "CommandLine.h"
#include "EngineRecorder.h"
#include "KelBD48F.h"
#include "LookupSamples.h"
#include "LookupTable.h"
#include "RunSummary.h"
#include "SqliteExport.h"
#include "TempDirectory.h"

namespace fs = std::filesystem;

namespace {

constexpr long kSmallRows = 1000;
constexpr long kLargeRows = 200000;
constexpr long kMillionRows = 1000000;
// The tables grown to a million rows in the large database.
const std::set<std::string> kMillionTables = {"COMPAT", "JDD", "DESCTLCH"};
// The copies a table listed whole repeats: at most this many distinct
// copies at either size (Pays_plt: 6 countries, 240 in the list).
constexpr long kListedCopies = 40;

// Arguments for the lookups that take an SQL text, which have no sample of
// their own (sample/README.md gives these as the found cases).
const std::map<std::string, std::vector<std::string>> kSqlArguments = {
    {"BdD_LectDefCompatibility::runQuery+getValue",
     {"SELECT VEH, VehLectDef FROM LECTDEF WHERE VEH = 'A71' OR VEH='GEN'", "VehLectDef"}},
    {"BdD_SatelliteECU::runQuery+getValue",
     {"SELECT IS_SAT FROM SATELLIT WHERE VEH = 'A71' AND FAMNAME='INJ'"}},
};

// A table file: its header line as written, and its records split into
// fields (quotes removed).
struct TableFile {
  std::string header;
  std::vector<bool> text;  // per column: a text column (no ":number" or ":logical")
  std::vector<std::vector<std::string>> rows;
};

TableFile ReadTableFile(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  TableFile table;
  const std::size_t headerEnd = bytes.find('\n');
  table.header = bytes.substr(0, headerEnd);
  if (!table.header.empty() && table.header.back() == '\r') table.header.pop_back();
  std::istringstream header(table.header);
  for (std::string column; std::getline(header, column, ',');) {
    table.text.push_back(column.find(':') == std::string::npos);
  }
  std::vector<std::string> record;
  std::string field;
  bool quoted = false;
  for (std::size_t at = headerEnd + 1; at < bytes.size(); ++at) {
    const char c = bytes[at];
    if (quoted) {
      if (c != '"') {
        field += c;
      } else if (at + 1 < bytes.size() && bytes[at + 1] == '"') {
        field += '"';
        ++at;
      } else {
        quoted = false;
      }
    } else if (c == '"') {
      quoted = true;
    } else if (c == ',') {
      record.push_back(std::move(field));
      field.clear();
    } else if (c == '\n') {
      record.push_back(std::move(field));
      field.clear();
      table.rows.push_back(std::move(record));
      record.clear();
    } else if (c != '\r') {
      field += c;
    }
  }
  if (!field.empty() || !record.empty()) {
    record.push_back(std::move(field));
    table.rows.push_back(std::move(record));
  }
  return table;
}

void WriteField(std::ostream& out, const std::string& field) {
  if (field.find_first_of(",\"\r\n") == std::string::npos) {
    out << field;
    return;
  }
  out << '"';
  for (const char c : field) out << (c == '"' ? "\"\"" : std::string(1, c));
  out << '"';
}

std::string Suffixed(const std::string& value, long copy) {
  return copy == 0 || value.empty() ? value : value + "~" + std::to_string(copy);
}

// The copy that row `row` of a grown table is of: for a table listed whole,
// the copies after the first kListedCopies repeat copies 1 to
// kListedCopies - 1, never the sample's rows.
long CopyOf(long row, long sampleRows, bool listedWhole) {
  const long copy = row / sampleRows;
  if (!listedWhole || copy < kListedCopies) return copy;
  return 1 + (copy - 1) % (kListedCopies - 1);
}

void WriteGrownTable(const TableFile& sample, const fs::path& file, long rows, bool listedWhole) {
  std::ofstream out(file, std::ios::binary);
  out << sample.header << '\n';
  const long sampleRows = static_cast<long>(sample.rows.size());
  for (long row = 0; row < rows; ++row) {
    const std::vector<std::string>& fields = sample.rows[row % sampleRows];
    const long copy = CopyOf(row, sampleRows, listedWhole);
    for (std::size_t c = 0; c < fields.size(); ++c) {
      if (c > 0) out << ',';
      WriteField(out,
                 c < sample.text.size() && sample.text[c] ? Suffixed(fields[c], copy) : fields[c]);
    }
    out << '\n';
  }
}

// The tables that a lookup lists whole: those of the lookups that take no
// argument from them.
std::set<std::string> TablesListedWhole() {
  std::set<std::string> tables;
  for (const LookupEntry& entry : LookupTable()) {
    if (entry.source.table != nullptr && entry.source.columns.empty()) {
      tables.insert(entry.source.table);
    }
  }
  return tables;
}

void WriteSetup(const fs::path& setup, const fs::path& database) {
  std::ofstream(setup, std::ios::binary) << "PathBdDMoteur=" << database.string() << "\n";
}

// A database directory, its set-up file (the private connection of
// `checkCompatibility` finds the database through it) and, for a grown
// one, its rows in an in-memory SQLite database.
struct Database {
  fs::path root;  // removed with everything in it
  fs::path directory;
  fs::path setup;
  sqlite3* sqlite = nullptr;
  std::map<std::string, long> sampleRows;  // by table: rows of the sample
  std::set<std::string> indexes;           // made so far
  std::string error;                       // why it could not be made

  ~Database() {
    if (sqlite != nullptr) sqlite3_close(sqlite);
    std::error_code ignored;
    if (!root.empty()) fs::remove_all(root, ignored);
  }
  // The table `table` is listed whole, and the copies of its sample rows
  // that the database has.
  long ListedCopies(const std::string& table, long rows) const {
    const auto found = sampleRows.find(table);
    if (found == sampleRows.end() || found->second == 0) return 1;
    return std::min(kListedCopies, (rows + found->second - 1) / found->second);
  }
};

bool LoadIntoSqlite(Database& database, const std::vector<std::string>& files) {
  const std::string file = (database.root / "replay.sqlite").string();
  ExportSummary summary;
  if (ExportToSqlite(database.directory.string(), files, file, false, summary, database.error) !=
      ExportOutcome::Written) {
    return false;
  }
  sqlite3* exported = nullptr;
  sqlite3_open(file.c_str(), &exported);
  sqlite3_open(":memory:", &database.sqlite);
  // ANALYZE of an index samples it rather than reading all of it.
  sqlite3_exec(database.sqlite, "PRAGMA analysis_limit = 1000", nullptr, nullptr, nullptr);
  sqlite3_backup* backup = sqlite3_backup_init(database.sqlite, "main", exported, "main");
  const bool copied = backup != nullptr && sqlite3_backup_step(backup, -1) == SQLITE_DONE;
  if (backup != nullptr) sqlite3_backup_finish(backup);
  if (!copied) database.error = sqlite3_errmsg(database.sqlite);
  sqlite3_close(exported);
  fs::remove(file);
  return copied;
}

// The sample database (with a set-up file naming it), or a database grown
// from it with `rows` rows a table (kMillionRows for the million tables
// when `rows` is kLargeRows), written once, then left 2.5 s to rest: the
// engine checks a file or directory changed in the last two seconds at
// every query (tables/TableStore.h).
std::unique_ptr<Database> MakeDatabase(long rows) {
  auto database = std::make_unique<Database>();
  database->root = MakeTempDirectory("vantorel-bench-every-" + std::to_string(rows));
  database->setup = database->root / "setup.ini";
  const fs::path sample = SampleDatabase();
  if (rows == 0) {
    database->directory = sample;
    WriteSetup(database->setup, sample);
    return database;
  }
  database->directory = database->root / "engine-db";
  fs::create_directory(database->directory);
  WriteSetup(database->setup, database->directory);
  const std::set<std::string> listed = TablesListedWhole();
  std::vector<std::string> files;
  for (const fs::directory_entry& entry : fs::directory_iterator(sample)) {
    if (entry.path().extension() != ".csv") continue;
    const std::string table = entry.path().stem().string();
    const TableFile file = ReadTableFile(entry.path());
    if (file.rows.empty()) continue;
    database->sampleRows[table] = static_cast<long>(file.rows.size());
    const long tableRows =
        rows == kLargeRows && kMillionTables.count(table) == 1 ? kMillionRows : rows;
    WriteGrownTable(file, database->directory / entry.path().filename(), tableRows,
                    listed.count(table) == 1);
    files.push_back(entry.path().filename().string());
  }
  if (!LoadIntoSqlite(*database, files)) return database;
  std::this_thread::sleep_for(std::chrono::milliseconds(2500));
  return database;
}

Database& GetDatabase(long rows) {
  static std::map<long, std::unique_ptr<Database>> databases;
  std::unique_ptr<Database>& database = databases[rows];
  if (!database) database = MakeDatabase(rows);
  return *database;
}

// The lookup's answer: its result and every out-parameter, as one text.
std::string Answer(const LookupEntry& entry, const CallOutcome& outcome,
                   const std::vector<Value>& values) {
  std::string answer = outcome.opened ? "" : "(not opened) ";
  answer += entry.result == ResultType::Status ? std::to_string(outcome.status) : outcome.text;
  for (std::size_t p = 0; p < entry.parameters.size(); ++p) {
    if (entry.parameters[p].role != Role::Out) continue;
    answer += std::string(" ") + entry.parameters[p].name + "=";
    switch (entry.parameters[p].type) {
      case ValueType::Text:
        answer += values[p].text;
        break;
      case ValueType::Number:
        answer += std::to_string(values[p].flag);
        break;
      case ValueType::List:
        for (const std::string& item : values[p].list) answer += item + "|";
        break;
    }
  }
  return answer;
}

// Out-parameters as the tool starts them, keeping their room.
void ResetOutputs(const LookupEntry& entry, std::vector<Value>& values) {
  for (std::size_t p = 0; p < entry.parameters.size(); ++p) {
    if (entry.parameters[p].role != Role::Out) continue;
    values[p].text.clear();
    values[p].flag = 0;
    values[p].list.clear();
  }
}

// A lookup with its arguments, and its answer on the sample database.
struct LookupCase {
  const LookupEntry* entry = nullptr;
  std::vector<Value> inputs;
  std::vector<Value> sampleValues;
  CallOutcome sampleOutcome;
  std::string error;

  // The answer expected on `database` of `rows` rows: the sample's, a list
  // of a table listed whole extended by the lists of its suffixed copies.
  std::string Expected(const Database& database, long rows) const {
    std::vector<Value> values = sampleValues;
    if (entry->source.table != nullptr && entry->source.columns.empty()) {
      const long copies = database.ListedCopies(entry->source.table, rows);
      for (Value& value : values) {
        const StringArray list = value.list;
        for (long copy = 1; copy < copies; ++copy) {
          for (const std::string& item : list) value.list.push_back(Suffixed(item, copy));
        }
      }
    }
    return Answer(*entry, sampleOutcome, values);
  }
};

LookupCase MakeCase(const LookupEntry& entry) {
  LookupCase c;
  c.entry = &entry;
  const auto sql = kSqlArguments.find(entry.name);
  if (sql != kSqlArguments.end()) {
    BindArguments(entry, sql->second, true, c.inputs, c.error);
  } else if (!HasSample(entry.name) &&
             std::any_of(entry.parameters.begin(), entry.parameters.end(),
                         [](const ParameterInfo& p) { return p.role == Role::In; })) {
    c.error = "no sample arguments for this lookup";
  } else {
    SampleInputs(entry, c.inputs, c.error);
  }
  if (!c.error.empty()) return c;
  const Database& sample = GetDatabase(0);
  setenv("VANTOREL_SETUP", sample.setup.string().c_str(), 1);
  c.sampleValues = c.inputs;
  c.sampleOutcome = entry.call(sample.directory.string(), c.sampleValues);
  return c;
}

const LookupCase& GetCase(const LookupEntry& entry) {
  static std::map<const LookupEntry*, LookupCase> cases;
  const auto found = cases.find(&entry);
  if (found != cases.end()) return found->second;
  return cases.emplace(&entry, MakeCase(entry)).first->second;
}

// Whether the lookup gave the answer expected on `database`; if not, the
// benchmark is skipped with both answers.
bool SameAnswer(benchmark::State& state, const LookupCase& c, const Database& database, long rows,
                const CallOutcome& outcome, const std::vector<Value>& values) {
  const std::string answer = Answer(*c.entry, outcome, values);
  const std::string expected = c.Expected(database, rows);
  if (answer == expected) return true;
  state.SkipWithError(("answer " + answer + ", on the sample " + expected).c_str());
  return false;
}

// The database of `rows` rows ready for `entry`, its set-up named by
// VANTOREL_SETUP; one call of the lookup made, its texts recorded: false
// (with the benchmark skipped) when anything is wrong, the answer first.
bool Prepare(benchmark::State& state, const LookupEntry& entry, long rows, Database*& database,
             std::vector<std::string>& queries) {
  const LookupCase& c = GetCase(entry);
  if (!c.error.empty()) {
    state.SkipWithError(c.error.c_str());
    return false;
  }
  database = &GetDatabase(rows);
  if (!database->error.empty()) {
    state.SkipWithError(database->error.c_str());
    return false;
  }
  setenv("VANTOREL_SETUP", database->setup.string().c_str(), 1);
  std::vector<Value> values = c.inputs;
  CallOutcome outcome;
  {
    EngineRecorder recorder;
    outcome = entry.call(database->directory.string(), values);
    queries = recorder.queries;
    for (const std::string& path : recorder.paths) {
      std::error_code failed;
      if (!fs::equivalent(path, database->directory, failed)) {
        state.SkipWithError(("a handle was set to another directory: " + path).c_str());
        return false;
      }
    }
  }
  if (!SameAnswer(state, c, *database, rows, outcome, values)) return false;
  if (queries.empty()) {
    state.SkipWithError("the lookup sent no query");
    return false;
  }
  return true;
}

void BM_Lookup(benchmark::State& state, const LookupEntry* entry, long rows) {
  Database* database = nullptr;
  std::vector<std::string> queries;
  if (!Prepare(state, *entry, rows, database, queries)) return;
  const std::string directory = database->directory.string();
  std::vector<Value> values = GetCase(*entry).inputs;
  for (auto _ : state) {
    ResetOutputs(*entry, values);
    const CallOutcome outcome = entry->call(directory, values);
    benchmark::DoNotOptimize(outcome.status);
  }
  state.counters["queries"] = static_cast<double>(queries.size());
}

// The same on one instance opened before the runs and kept open.
void BM_KeptOpen(benchmark::State& state, const LookupEntry* entry, long rows) {
  Database* database = nullptr;
  std::vector<std::string> queries;
  if (!Prepare(state, *entry, rows, database, queries)) return;
  const std::shared_ptr<Requete_BdD> instance = entry->make();
  if (instance->open(database->directory.string()) != 1) {
    state.SkipWithError("the instance could not be opened");
    return;
  }
  std::vector<Value> values = GetCase(*entry).inputs;
  if (!SameAnswer(state, GetCase(*entry), *database, rows, entry->callOn(*instance, values),
                  values)) {
    return;
  }
  for (auto _ : state) {
    ResetOutputs(*entry, values);
    const CallOutcome outcome = entry->callOn(*instance, values);
    benchmark::DoNotOptimize(outcome.status);
  }
}

// The table a text reads, and the columns of its equality conditions in the
// order they appear (literals left out, so that no text inside one counts);
// for a DISTINCT list of one column without conditions, that column, whose
// index SQLite walks from one value to the next.
struct QueryShape {
  std::string table;
  std::vector<std::string> columns;
};

QueryShape ShapeOf(const std::string& sql) {
  static const std::regex from("FROM\\s+('([^']*)'|([A-Za-z_][A-Za-z_0-9]*))", std::regex::icase);
  static const std::regex distinct("^SELECT\\s+DISTINCT\\s+([A-Za-z_][A-Za-z_0-9]*)\\s+FROM",
                                   std::regex::icase);
  static const std::regex literal("'([^']|'')*'");
  static const std::regex equality("([A-Za-z_][A-Za-z_0-9]*)\\s*=\\s*('|-?[0-9])");
  QueryShape shape;
  std::smatch match;
  if (std::regex_search(sql, match, from)) {
    shape.table = match[2].matched ? match[2].str() : match[3].str();
  }
  const std::string plain = std::regex_replace(sql, literal, "'");
  for (auto at = std::sregex_iterator(plain.begin(), plain.end(), equality);
       at != std::sregex_iterator(); ++at) {
    const std::string column = (*at)[1].str();
    if (std::find(shape.columns.begin(), shape.columns.end(), column) == shape.columns.end()) {
      shape.columns.push_back(column);
    }
  }
  if (shape.columns.empty() && std::regex_search(sql, match, distinct)) {
    shape.columns.push_back(match[1].str());
  }
  return shape;
}

std::string Quoted(const std::string& name) {
  return "\"" + name + "\"";
}

// The index of the text's shape, and for a table named as a file
// ('FINDIDX.DB') a view of that name over the table.
bool MakeIndex(Database& database, const std::string& sql, std::string& error) {
  const QueryShape shape = ShapeOf(sql);
  std::string table = shape.table;
  const std::size_t dot = table.find('.');
  std::string statements;
  if (dot != std::string::npos) {
    table = table.substr(0, dot);
    statements += "CREATE VIEW IF NOT EXISTS " + Quoted(shape.table) + " AS SELECT * FROM " +
                  Quoted(table) + ";";
  }
  if (!shape.columns.empty()) {
    std::string name = "ix_" + table;
    std::string columns;
    for (const std::string& column : shape.columns) {
      name += "_" + column;
      columns += (columns.empty() ? "" : ", ") + Quoted(column);
    }
    if (database.indexes.insert(name).second) {
      statements += "CREATE INDEX " + Quoted(name) + " ON " + Quoted(table) + " (" + columns +
                    "); ANALYZE " + Quoted(name) + ";";
    }
  }
  char* message = nullptr;
  if (sqlite3_exec(database.sqlite, statements.c_str(), nullptr, nullptr, &message) != SQLITE_OK) {
    error = (message != nullptr ? message : "SQLite failed") + std::string(": ") + statements;
    sqlite3_free(message);
    return false;
  }
  return true;
}

// Runs every text once; the values read, or -1 with `error` when a text
// does not run.
long RunTexts(sqlite3* sqlite, const std::vector<std::string>& queries, std::string& error) {
  long values = 0;
  for (const std::string& sql : queries) {
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(sqlite, sql.c_str(), -1, &statement, nullptr) != SQLITE_OK) {
      error = sqlite3_errmsg(sqlite) + std::string(": ") + sql;
      return -1;
    }
    const int columns = sqlite3_column_count(statement);
    while (sqlite3_step(statement) == SQLITE_ROW) {
      for (int column = 0; column < columns; ++column) {
        if (sqlite3_column_type(statement, column) == SQLITE_FLOAT) {
          values += sqlite3_column_double(statement, column) > 0;
        } else {
          values += sqlite3_column_text(statement, column) != nullptr;
        }
      }
    }
    sqlite3_finalize(statement);
  }
  return values;
}

void BM_Sqlite(benchmark::State& state, const LookupEntry* entry, long rows) {
  Database* database = nullptr;
  std::vector<std::string> queries;
  if (!Prepare(state, *entry, rows, database, queries)) return;
  std::string error;
  for (const std::string& sql : queries) {
    if (!MakeIndex(*database, sql, error)) {
      state.SkipWithError(error.c_str());
      return;
    }
  }
  if (RunTexts(database->sqlite, queries, error) < 0) {
    state.SkipWithError(error.c_str());
    return;
  }
  long values = 0;
  for (auto _ : state) values += RunTexts(database->sqlite, queries, error);
  benchmark::DoNotOptimize(values);
  state.counters["queries"] = static_cast<double>(queries.size());
}

std::string RunName(const char* side, const LookupEntry& entry, long rows) {
  return std::string(side) + "/" + entry.name + "/" + std::to_string(rows);
}

void RegisterAll() {
  for (const LookupEntry& entry : LookupTable()) {
    for (const long rows : {kSmallRows, kLargeRows}) {
      benchmark::RegisterBenchmark(RunName("Lookup", entry, rows).c_str(), BM_Lookup, &entry, rows)
          ->Unit(benchmark::kMicrosecond);
      benchmark::RegisterBenchmark(RunName("KeptOpen", entry, rows).c_str(), BM_KeptOpen, &entry,
                                   rows)
          ->Unit(benchmark::kMicrosecond);
      benchmark::RegisterBenchmark(RunName("Sqlite", entry, rows).c_str(), BM_Sqlite, &entry, rows)
          ->Unit(benchmark::kMicrosecond);
    }
  }
}

// The worst of a ratio over the lookups, and how many meet its target.
struct Worst {
  Worst(const char* what_, bool atMost_, double target_)
      : what(what_), atMost(atMost_), target(target_) {}
  const char* what;
  bool atMost;  // the target is an upper bound
  double target;
  double value = 0;
  std::string lookup;
  int met = 0;
  int measured = 0;

  void Add(double ratio, const char* name) {
    ++measured;
    met += atMost ? ratio <= target : ratio >= target;
    if (lookup.empty() || (atMost ? ratio > value : ratio < value)) {
      value = ratio;
      lookup = name;
    }
  }
  void Print() const {
    std::printf("%s [%s %.0f]: %d of %d met, worst %.2fx (%s)\n", what,
                atMost ? "<=" : ">=", target, met, measured, value, lookup.c_str());
  }
};

void Summarize(const RunSummary& run) {
  std::printf(
      "\nSummary (this run; large: 200,000 rows a table, COMPAT, JDD and DESCTLCH 1,000,000; "
      "us a call; fresh: an instance made and opened per call)\n");
  std::printf("%-52s %5s %8s %8s %8s %8s %8s %8s %8s %8s %8s\n", "lookup", "texts", "fresh 1k",
              "kept 1k", "fresh lg", "kept lg", "SQLite", "SQ/fresh", "SQ/kept", "fresh x",
              "kept x");
  Worst overFresh{"SQLite / fresh lookup, large", false, 3};
  Worst overKept{"SQLite / kept-open lookup, large", false, 3};
  Worst growthFresh{"fresh lookup, large / 1,000 rows", true, 3};
  Worst growthKept{"kept-open lookup, large / 1,000 rows", true, 3};
  for (const LookupEntry& entry : LookupTable()) {
    const double fresh = run.Time(RunName("Lookup", entry, kSmallRows));
    const double kept = run.Time(RunName("KeptOpen", entry, kSmallRows));
    const double freshLarge = run.Time(RunName("Lookup", entry, kLargeRows));
    const double keptLarge = run.Time(RunName("KeptOpen", entry, kLargeRows));
    const double sqlite = run.Time(RunName("Sqlite", entry, kLargeRows));
    if (fresh <= 0 || kept <= 0 || freshLarge <= 0 || keptLarge <= 0 || sqlite <= 0) {
      std::printf("%-52s not measured\n", entry.name);
      continue;
    }
    overFresh.Add(sqlite / freshLarge, entry.name);
    overKept.Add(sqlite / keptLarge, entry.name);
    growthFresh.Add(freshLarge / fresh, entry.name);
    growthKept.Add(keptLarge / kept, entry.name);
    std::printf("%-52s %5.0f %8.2f %8.2f %8.2f %8.2f %8.2f %7.1fx %7.1fx %7.2fx %7.2fx\n",
                entry.name, run.Counter(RunName("Sqlite", entry, kLargeRows), "queries"),
                fresh / 1e3, kept / 1e3, freshLarge / 1e3, keptLarge / 1e3, sqlite / 1e3,
                sqlite / freshLarge, sqlite / keptLarge, freshLarge / fresh, keptLarge / kept);
  }
  overFresh.Print();
  overKept.Print();
  growthFresh.Print();
  growthKept.Print();
  std::printf("tables held by the engine's cache: %.0f MB\n", KelBD48F_CachedTableBytes() / 1e6);
}

}  // namespace

int main(int argc, char** argv) {
  // Both grown databases stay loaded, as one database would in the
  // application: no table is let go and loaded again between runs.
  KelBD48F_SetTableCacheBudget(std::size_t{4} << 30);
  RegisterAll();
  return RunBenchmarks(argc, argv, Summarize);
}
