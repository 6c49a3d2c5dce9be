// CDatabase_48F and CTable_48F over the engine, and the process-wide hooks
// (observer, allocation failures, live counters).
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <mutex>
#include <new>
#include <shared_mutex>
#include <string>
#include <vector>

#include "Executor.h"
#include "KelBD48F.h"
#include "KeptObjects.h"
#include "Shape.h"
#include "SharedMutex.h"
#include "TableStore.h"
#include "Tokenizer.h"

#include <pthread.h>

#if defined(_WIN32)
#include <windows.h>
#endif

namespace kelbd48f {

// The error text of a query object whose state could not be allocated, of a
// query that ran out of memory, and of the queries of a handle whose path
// could not be kept for want of memory.
const char kOutOfMemory[] = "out of memory";

// What a query works with besides its result, kept by a handle.
struct HandleScratch {
  QueryScratch query;
  std::shared_ptr<DatabaseDirectory> directory;  // the handle's, while it stays the same
  std::uint64_t chemin_version = 0;              // ... as DatabaseState::chemin_version says
  TableHolder tables;                            // of that directory
};

class QueryState;

class DatabaseState {
 public:
  ~DatabaseState();

  // The state of a new handle: one that a destroyed handle left, else a
  // new one; nullptr when none can be allocated. A handle's working room
  // (its recent shapes among it, and its query objects' states) goes to
  // the next handle, since the lookups make a handle for every call.
  static DatabaseState* Take();
  // Takes back the state of a destroyed handle: kept for a later handle,
  // without its path (but the directory of a fully qualified path, with
  // the tables the handle held of it, for a handle set to the same text),
  // or deleted when enough are.
  static void Release(DatabaseState* state);
  // Deletes the states kept, when the library is unloaded.
  static void ReleaseKept();
  // Makes the kept states let go of their tables, when a file has let go
  // of one (TableStore::SetTableLetGo), so that they keep no table that
  // the cache does not.
  static void SweepKept();

  std::string chemin;
  std::string chemin_prive;
  // SetChemin ran out of memory: the handle has no path, and its queries
  // say why rather than that no path was given.
  bool chemin_lost = false;
  // The store's entry for chemin, found by the first query after SetChemin.
  std::mutex mutex;
  std::shared_ptr<DatabaseDirectory> directory;
  // The entry of the fully qualified path of the handle that left this
  // state, for a handle set to the same text, which spares it the store's
  // lookup while the store has the entry, and finds the tables that handle
  // held in scratch.tables.
  std::string last_chemin;
  std::shared_ptr<DatabaseDirectory> last_directory;
  // Counts the calls of SetChemin (changed under the mutex), so that a
  // query finds the directory it used before without taking the mutex.
  std::atomic<std::uint64_t> chemin_version{0};
  // Working room of the queries on this handle; one query at a time holds it.
  std::mutex scratch_mutex;
  HandleScratch scratch;

  // The states of this handle's query objects that were destroyed, kept
  // with the room of their results for the next ones.
  static constexpr std::size_t kSpareStates = 4;
  std::atomic<QueryState*> spare[kSpareStates] = {};

  // The state of a new query object, nullptr when it cannot be allocated.
  QueryState* TakeQueryState();
  // Takes back the state of a query object destroyed.
  void GiveBack(QueryState* state);

  // Lets go of what this handle's path and queries left beyond working
  // room of usual size.
  void ResetForReuse();

  // The directory, also in `handle` (its own reference, copied only when
  // it changes: a copy per query would make every thread write the count
  // of the directory that they share; the tables held of another directory
  // let go of); nullptr with `error` set.
  DatabaseDirectory* Directory(HandleScratch& handle, std::string& error) {
    if (handle.directory &&
        handle.chemin_version == chemin_version.load(std::memory_order_acquire)) {
      return handle.directory.get();
    }
    std::lock_guard<std::mutex> lock(mutex);
    if (!directory) {
      if (chemin_lost) {
        error = kOutOfMemory;
        return nullptr;
      }
      if (chemin.empty()) {
        error = "no database directory: SetChemin was not called";
        return nullptr;
      }
      if (last_directory && last_directory->remembered() && chemin == last_chemin) {
        directory = std::move(last_directory);  // its first query's Open marks its use
      } else {
        last_directory.reset();
        directory = TableStore::Instance().Directory(chemin);
      }
    }
    if (handle.directory != directory) {
      handle.directory = directory;
      handle.tables.Clear();
    }
    handle.chemin_version = chemin_version.load(std::memory_order_relaxed);
    return handle.directory.get();
  }
};

// A table as a query object first read it: its later queries read the same
// version, so that a lookup that runs two queries on one table never mixes
// two versions of it, whatever a writer does in between.
struct ReadTable {
  std::uint64_t chemin_version = 0;  // of the handle, when the table was read
  std::string name;                  // as the SQL text wrote it
  bool quoted = false;
  const TableFile* file = nullptr;  // the file it was read from, whatever the name's spelling
  // The table, as HeldTable keeps it, through the handle's own count: a
  // query copies no count that other threads' queries write.
  std::shared_ptr<const std::shared_ptr<const Table>> own;

  // The store's table, for planning (shapes kept by the process hold it).
  const std::shared_ptr<const Table>& table() const { return *own; }
  // The table for a result, which owns no count of it: the query object
  // that holds the result holds `own` at least as long (a later query or
  // the object's end clears the result first), so a query takes no count
  // and lets none go beyond the one that pins the table.
  std::shared_ptr<const Table> Lent() const {
    return std::shared_ptr<const Table>(std::shared_ptr<const Table>(), own->get());
  }
};

class QueryState {
 public:
  explicit QueryState(DatabaseState& database_state) : database_state(database_state) {}

  DatabaseState& database_state;
  Result result;
  bool has_result = false;
  std::size_t current = 0;  // index into result.rows; == size when none
  std::string error;
  std::string scratch;  // a value read as text, for float and logical readings
  // Every table read so far, at its version. More distinct tables than any
  // lookup reads; a query object that reads more reads the later ones at
  // their current version.
  static constexpr std::size_t kReadTables = 4;
  ReadTable read_tables[kReadTables];
  std::size_t read_count = 0;
  // The table of a query once read_tables are full, until the next query.
  ReadTable overflow;

  // The version of the table that an earlier query read under this name;
  // nullptr when none did.
  const ReadTable* ReadBefore(std::uint64_t chemin_version, const std::string& name,
                              bool quoted) const {
    for (std::size_t i = 0; i < read_count; ++i) {
      const ReadTable& read = read_tables[i];
      if (read.chemin_version == chemin_version && read.quoted == quoted && read.name == name) {
        return &read;
      }
    }
    return nullptr;
  }
  // The version to read of the table `held` (found under `name`): the one an
  // earlier query read from the same file under another spelling, else the
  // one found, which later queries then read. Kept among the tables read,
  // or in `overflow` once they are full: the query reads it in place,
  // copying no count.
  const ReadTable& Read(std::uint64_t chemin_version, const std::string& name, bool quoted,
                        const HeldTable& held) {
    const TableFile* const file = held.file.get();
    const std::shared_ptr<const std::shared_ptr<const Table>>* own = &held.own;
    for (std::size_t i = 0; i < read_count; ++i) {
      if (read_tables[i].chemin_version == chemin_version && read_tables[i].file == file) {
        own = &read_tables[i].own;
        break;
      }
    }
    ReadTable* kept = &overflow;
    if (read_count < kReadTables) {
      kept = &read_tables[read_count];
      // First: a name that cannot be copied keeps nothing. A state given
      // back to its handle keeps the names its queries read, most often
      // the one read again.
      if (kept->name != name) kept->name = name;
      ++read_count;
    }
    kept->chemin_version = chemin_version;
    kept->quoted = quoted;
    kept->file = file;
    kept->own = *own;
    return *kept;
  }

  bool HasRow() const { return has_result && current < result.rows.size(); }
  // Lets the result go, keeping its room when it is small (the room of a
  // large value or a long name goes too: a state outlives its handle).
  void Reset() {
    constexpr std::size_t kKeptRows = 256;
    constexpr std::size_t kKeptColumns = 16;
    constexpr std::size_t kKeptText = 256;
    result.Clear();
    LetGoPast(result.rows, kKeptRows);
    LetGoPast(result.columns, kKeptColumns);
    has_result = false;
    current = 0;
    error.clear();
    LetGoPast(error, kKeptText);
    scratch.clear();
    LetGoPast(scratch, kKeptText);
    for (std::size_t i = 0; i < read_count; ++i) {
      read_tables[i].own.reset();
      LetGoPast(read_tables[i].name, kKeptText);
    }
    read_count = 0;
    overflow.own.reset();
    LetGoPast(overflow.name, kKeptText);
  }
  // The result column read as `name`: its alias or name first, then the
  // table name of a selected column; -1 when none.
  int FindColumn(const char* name) const {
    if (!has_result || name == nullptr) return -1;
    return result.FindColumn(name);
  }
  // The current row's value of result column `name`; false when there is
  // no such column or no current row.
  bool ValueAt(const char* name, Value& value) const {
    if (!HasRow()) return false;
    const int index = FindColumn(name);
    if (index < 0) return false;
    const int column = result.columns[index].column;
    if (column == kCountColumn) {
      value = Value::Integer(static_cast<std::int64_t>(result.count));
    } else {
      value = result.table->value(result.rows[current], column);
    }
    return true;
  }
};

DatabaseState::~DatabaseState() {
  for (std::atomic<QueryState*>& slot : spare) delete slot.load();
}

namespace {

// The states of destroyed handles, for the next ones: as many as threads
// that make handles at once are likely to be.
KeptObjects<DatabaseState, 4> kept_database_states;

}  // namespace

DatabaseState* DatabaseState::Take() {
  if (DatabaseState* state = kept_database_states.Take()) return state;
  return new (std::nothrow) DatabaseState();
}

void DatabaseState::Release(DatabaseState* state) {
  if (state == nullptr) return;
  // A file that lets go of a table makes the kept states let theirs go.
  static const bool sweep_registered = [] {
    TableStore::Instance().SetTableLetGo(&SweepKept);
    return true;
  }();
  static_cast<void>(sweep_registered);
  state->ResetForReuse();
  // The tables it holds are those the cache holds as long as no file let
  // go of one since this count: a file that does so before the state is
  // kept, whose sweep may have passed its place, is seen by the count
  // read after (both in one order of every thread's atomic operations).
  const std::uint64_t let_go = TableStore::Instance().tables_let_go();
  if (!kept_database_states.Keep(state)) {
    delete state;
    return;
  }
  if (TableStore::Instance().tables_let_go() != let_go) SweepKept();
}

void DatabaseState::SweepKept() {
  kept_database_states.TakeEach([](DatabaseState* state) {
    state->scratch.tables.Clear();
    if (!kept_database_states.Keep(state)) delete state;
  });
}

void DatabaseState::ReleaseKept() {
  kept_database_states.TakeEach([](DatabaseState* state) { delete state; });
}

void DatabaseState::ResetForReuse() {
  // Paths of usual length keep their room; a new handle sets its own.
  constexpr std::size_t kKeptPath = 1024;
  // The path goes: a query before the next SetChemin finds no directory.
  chemin_version.fetch_add(1, std::memory_order_release);
  if (directory && scratch.directory == directory && chemin.size() <= kKeptPath &&
      FullyQualified(chemin)) {
    last_chemin.swap(chemin);
    last_directory = std::move(directory);
    scratch.tables.Bequeath();
  } else {
    last_directory.reset();
    scratch.directory.reset();
    scratch.tables.Clear();
  }
  chemin.clear();
  chemin_prive.clear();
  LetGoPast(chemin, kKeptPath);
  LetGoPast(chemin_prive, kKeptPath);
  chemin_lost = false;
  directory.reset();
  scratch.query.Trim();
}

// The spare states are taken and given back without a lock: a slot is
// emptied by exchange and filled only when empty.
QueryState* DatabaseState::TakeQueryState() {
  for (std::atomic<QueryState*>& slot : spare) {
    if (slot.load(std::memory_order_relaxed) == nullptr) continue;
    if (QueryState* state = slot.exchange(nullptr, std::memory_order_acquire)) return state;
  }
  return new (std::nothrow) QueryState(*this);
}

void DatabaseState::GiveBack(QueryState* state) {
  state->Reset();
  for (std::atomic<QueryState*>& slot : spare) {
    QueryState* empty = nullptr;
    if (slot.load(std::memory_order_relaxed) == nullptr &&
        slot.compare_exchange_strong(empty, state, std::memory_order_release,
                                     std::memory_order_relaxed)) {
      return;
    }
  }
  delete state;
}

namespace {

// The observer is called with the lock held shared, so that calls from
// several threads run at once and a change of observer waits for the calls
// in progress. Without an observer an event costs one atomic load.
struct Observer {
  SharedMutex mutex;
  std::atomic<bool> set{false};
  KelObserver callback = nullptr;
  void* context = nullptr;
};

// Made in static storage, which allocates nothing (no bad_alloc out of the
// first engine call of a process), and never destroyed, so that events sent
// after static destruction still find it.
Observer& TheObserver() {
  alignas(Observer) static unsigned char storage[sizeof(Observer)];
  static Observer* const observer = new (storage) Observer();
  return *observer;
}

void Notify(KelEvent event, const char* text) {
  Observer& observer = TheObserver();
  if (!observer.set.load(std::memory_order_acquire)) return;
  std::shared_lock<SharedMutex> lock(observer.mutex);
  if (observer.callback != nullptr) {
    observer.callback(event, text != nullptr ? text : "", observer.context);
  }
}

std::atomic<int> failing_databases{0};
std::atomic<int> failing_tables{0};
// A count that threads change at once: spread over cache lines by the
// calling thread (ThreadPlace), so that threads making and releasing
// objects at once do not contend for one line (nor for the line of what
// lies beside it); an object may be counted in one slot and let go of in
// another, only the total means something.
class SpreadCount {
 public:
  void Add(int delta) { slots_[ThreadPlace<kSlotBits>()].value += delta; }
  int Total() const {
    int total = 0;
    for (const Slot& slot : slots_) total += slot.value.load();
    return total;
  }

 private:
  static constexpr unsigned kSlotBits = 6;
  struct alignas(64) Slot {
    std::atomic<int> value{0};
  };
  Slot slots_[std::size_t{1} << kSlotBits];
};

SpreadCount live_databases;
SpreadCount live_tables;

// Each thread's text of its last failed query, under a key of the thread
// library, which frees it when the thread ends. Not a thread_local
// std::string: the runtime keeps a library loaded until every thread that
// made one of its thread_local objects with a destructor has ended, so that
// unloading the engine from a thread that had queried it would leave it
// loaded, with its caches. At unload the key goes, and with it the text of
// the unloading thread; other threads that are still running keep theirs.
class ThreadErrorText {
 public:
  ThreadErrorText() : made_(pthread_key_create(&key_, &Free) == 0) {}
  ~ThreadErrorText() {
    if (!made_) return;
    Free(pthread_getspecific(key_));
    pthread_key_delete(key_);
    made_ = false;
  }
  ThreadErrorText(const ThreadErrorText&) = delete;
  ThreadErrorText& operator=(const ThreadErrorText&) = delete;

  // Keeps `text` for the calling thread; an empty text when there is no
  // room for it.
  void Set(const std::string& text) noexcept {
    std::string* kept = Kept();
    try {
      if (kept == nullptr) {
        kept = new std::string(text);
        if (pthread_setspecific(key_, kept) != 0) {
          delete kept;
          return;
        }
      } else {
        *kept = text;
      }
    } catch (const std::bad_alloc&) {
      if (kept != nullptr) kept->clear();
    }
  }

  void Clear() noexcept {
    if (std::string* kept = Kept()) kept->clear();
  }

  // The calling thread's text, valid until its next query.
  const char* Text() const noexcept {
    const std::string* kept = Kept();
    return kept != nullptr ? kept->c_str() : "";
  }

 private:
  static void Free(void* kept) { delete static_cast<std::string*>(kept); }

  std::string* Kept() const noexcept {
    return made_ ? static_cast<std::string*>(pthread_getspecific(key_)) : nullptr;
  }

  pthread_key_t key_;
  bool made_;
};

ThreadErrorText last_error;

// Takes one pending failure from `pending`; true when this allocation fails.
bool TakeFailure(std::atomic<int>& pending) {
  int left = pending.load();
  while (left > 0) {
    if (pending.compare_exchange_weak(left, left - 1)) return true;
  }
  return false;
}

// ExecQuery calls left before the one that fails on demand; 0 when none.
std::atomic<int> failing_query{0};

// Counts this query down; true when it is the one that fails.
bool TakeQueryFailure() {
  int left = failing_query.load(std::memory_order_relaxed);
  while (left > 0) {
    if (failing_query.compare_exchange_weak(left, left - 1)) return left == 1;
  }
  return false;
}

void RunQuery(QueryState& state, const char* sql) {
  if (sql == nullptr) {
    state.error = "no SQL text";
    return;
  }
  // Queries on one handle from several threads at once each get room of
  // their own; the usual single one reuses the handle's.
  std::unique_lock<std::mutex> lock(state.database_state.scratch_mutex, std::try_to_lock);
  std::unique_ptr<HandleScratch> own;
  if (!lock.owns_lock()) own.reset(new HandleScratch());
  HandleScratch& handle = own ? *own : state.database_state.scratch;
  QueryScratch& scratch = handle.query;
  if (!PrepareShape(sql, scratch, state.error)) return;
  DatabaseDirectory* directory = state.database_state.Directory(handle, state.error);
  if (directory == nullptr) return;
  const Statement& statement = scratch.shape().statement;
  const ReadTable* read =
      state.ReadBefore(handle.chemin_version, statement.table, statement.table_quoted);
  if (read == nullptr) {
    const HeldTable* held =
        directory->Open(statement.table, statement.table_quoted, handle.tables, state.error);
    if (held == nullptr) return;
    read = &state.Read(handle.chemin_version, statement.table, statement.table_quoted, *held);
  }
  if (!PlanShape(scratch, read->table(), state.error)) return;
  const PreparedStatement& prepared = scratch.shape();
  // An index that cannot be built for want of memory is tried once more
  // after every other cached table has gone, as a load is; then the query
  // fails naming it (and a later query tries again).
  for (int attempt = 0;; ++attempt) {
    try {
      Execute(prepared.statement, prepared.plan, scratch.parameters, read->Lent(), scratch.execute,
              state.result);
      break;
    } catch (const IndexOutOfMemory& failure) {
      if (attempt == 1) {
        state.result.Clear();
        state.error = failure.Describe(*read->table());
        return;
      }
    }
    // ... and every table but this one that this handle holds.
    TableStore::Instance().Evict(read->file, true);
    for (HeldTable& held : handle.tables.tables) {
      if (held.file.get() != read->file) held = HeldTable();
    }
  }
  state.has_result = true;
  state.current = 0;
}

}  // namespace

}  // namespace kelbd48f

using kelbd48f::QueryState;
using kelbd48f::Value;

// No exception leaves these methods: on Windows it could not cross the
// module's boundary. A handle or query object whose state could not be
// allocated (state_ null) answers every call as one that did not run.
CDatabase_48F::CDatabase_48F(const char*, const char*, const char*)
    : state_(kelbd48f::DatabaseState::Take()) {
  kelbd48f::live_databases.Add(1);
  kelbd48f::Notify(KelEvent::DatabaseCreated, "");
}

CDatabase_48F::~CDatabase_48F() {
  kelbd48f::Notify(KelEvent::DatabaseDestroyed, "");
  kelbd48f::DatabaseState::Release(state_);
  kelbd48f::live_databases.Add(-1);
}

int CDatabase_48F::SetChemin(const char* path) {
  kelbd48f::Notify(KelEvent::SetChemin, path);
  if (state_ == nullptr) return 0;
  try {
    std::lock_guard<std::mutex> lock(state_->mutex);
    state_->chemin_version.fetch_add(1, std::memory_order_release);
    // Cleared first, so that a path that cannot be kept leaves none (queries
    // fail) rather than the previous one.
    state_->directory.reset();
    state_->chemin.clear();
    state_->chemin_lost = true;
    state_->chemin = path != nullptr ? path : "";
    state_->chemin_lost = false;
  } catch (...) {
    return 0;
  }
  return 1;
}

int CDatabase_48F::SetCheminPrive(const char* path) {
  kelbd48f::Notify(KelEvent::SetCheminPrive, path);
  if (state_ == nullptr) return 0;
  try {
    state_->chemin_prive.clear();
    state_->chemin_prive = path != nullptr ? path : "";
  } catch (...) {
    return 0;
  }
  return 1;
}

const char* CDatabase_48F::GetChemin() const {
  return state_ != nullptr ? state_->chemin.c_str() : "";
}
const char* CDatabase_48F::GetCheminPrive() const {
  return state_ != nullptr ? state_->chemin_prive.c_str() : "";
}

void* CDatabase_48F::operator new(std::size_t size, const std::nothrow_t&) noexcept {
  if (kelbd48f::TakeFailure(kelbd48f::failing_databases)) return nullptr;
  return ::operator new(size, std::nothrow);
}
void CDatabase_48F::operator delete(void* memory, const std::nothrow_t&) noexcept {
  ::operator delete(memory);
}
void* CDatabase_48F::operator new(std::size_t size) {
  return ::operator new(size);
}
void CDatabase_48F::operator delete(void* memory) noexcept {
  ::operator delete(memory);
}

CTable_48F::CTable_48F(const CDatabase_48F& database, const char*)
    : state_(database.state_ != nullptr ? database.state_->TakeQueryState() : nullptr) {
  kelbd48f::live_tables.Add(1);
  kelbd48f::Notify(KelEvent::TableCreated, "");
}

CTable_48F::~CTable_48F() {
  kelbd48f::Notify(KelEvent::TableDestroyed, "");
  if (state_ != nullptr) state_->database_state.GiveBack(state_);
  kelbd48f::live_tables.Add(-1);
}

int CTable_48F::ExecQuery(const char* sql) {
  kelbd48f::Notify(KelEvent::ExecQuery, sql);
  if (state_ == nullptr) return 0;
  QueryState& state = *state_;
  state.has_result = false;
  state.result.Clear();
  state.error.clear();
  try {
    if (kelbd48f::TakeQueryFailure()) {
      state.error = "query failed on demand";
    } else {
      kelbd48f::RunQuery(state, sql);
    }
  } catch (const std::bad_alloc&) {
    state.error = kelbd48f::kOutOfMemory;
  } catch (const std::exception& failure) {
    try {
      state.error = failure.what();
    } catch (...) {
      state.error = kelbd48f::kOutOfMemory;
    }
  } catch (...) {
    state.error.clear();
  }
  if (!state.has_result) {
    state.result.Clear();
    if (state.error.empty()) state.error = "query failed";
    kelbd48f::last_error.Set(state.error);
    return 0;
  }
  kelbd48f::last_error.Clear();
  return 1;
}

int CTable_48F::GetRecordCount() {
  if (state_ == nullptr || !state_->has_result || state_->result.rows.empty()) return -1;
  return static_cast<int>(state_->result.rows.size());
}

int CTable_48F::MoveFirst() {
  if (state_ == nullptr) return 0;
  state_->current = 0;
  return state_->HasRow() ? 1 : 0;
}

int CTable_48F::MoveNext() {
  if (state_ == nullptr) return 0;
  if (state_->HasRow()) ++state_->current;
  return state_->HasRow() ? 1 : 0;
}

// The readers copy a cell, which allocates for a text: a failure reads as
// no value.
int CTable_48F::GetStringValueAt(std::string& value, const char* column) {
  value.clear();
  if (state_ == nullptr) return 0;
  try {
    Value cell;
    if (!state_->ValueAt(column, cell)) return 0;
    kelbd48f::AppendText(value, cell);
  } catch (...) {
    value.clear();
    // Within the string's own room: the assignment itself needs no memory.
    state_->error = kelbd48f::kOutOfMemory;
    return 0;
  }
  return 1;
}

float CTable_48F::GetFloatValueAt(float& value, const char* column) {
  value = 0;
  Value cell;
  try {
    if (state_ == nullptr || !state_->ValueAt(column, cell) || cell.null) return value;
  } catch (...) {
    state_->error = kelbd48f::kOutOfMemory;
    return value;
  }
  double number = cell.number;
  if (cell.type == kelbd48f::ColumnType::Text && !kelbd48f::ParseDecimal(cell.text, number)) {
    number = 0;
  }
  value = static_cast<float>(number);
  return value;
}

int CTable_48F::GetBoolValueAt(int& value, const char* column) {
  value = 0;
  Value cell;
  try {
    if (state_ == nullptr || !state_->ValueAt(column, cell) || cell.null) return value;
  } catch (...) {
    state_->error = kelbd48f::kOutOfMemory;
    return value;
  }
  if (cell.type == kelbd48f::ColumnType::Text) {
    bool logical = false;
    double number = 0;
    if (kelbd48f::ParseLogical(cell.text, logical)) {
      value = logical ? 1 : 0;
    } else if (kelbd48f::ParseDecimal(cell.text, number)) {
      value = number != 0 ? 1 : 0;
    }
  } else {
    value = cell.number != 0 ? 1 : 0;
  }
  return value;
}

int CTable_48F::GetColumnCount() const {
  return state_ != nullptr && state_->has_result ? static_cast<int>(state_->result.columns.size())
                                                 : 0;
}

const char* CTable_48F::GetColumnName(int index) const {
  if (index < 0 || index >= GetColumnCount()) return "";
  return state_->result.columns[index].name.c_str();
}

const char* CTable_48F::GetColumnType(int index) const {
  if (index < 0 || index >= GetColumnCount()) return "";
  const kelbd48f::Result& result = state_->result;
  const int column = result.columns[index].column;
  if (column == kelbd48f::kCountColumn)
    return kelbd48f::ColumnTypeName(kelbd48f::ColumnType::Number);
  return kelbd48f::ColumnTypeName(result.table->column(column).type());
}

int CTable_48F::IsNullAt(const char* column) {
  try {
    Value cell;
    return state_ != nullptr && state_->ValueAt(column, cell) && cell.null ? 1 : 0;
  } catch (...) {
    return 0;
  }
}

const char* CTable_48F::GetErrorText() const {
  return state_ != nullptr ? state_->error.c_str() : kelbd48f::kOutOfMemory;
}

void* CTable_48F::operator new(std::size_t size, const std::nothrow_t&) noexcept {
  if (kelbd48f::TakeFailure(kelbd48f::failing_tables)) return nullptr;
  return ::operator new(size, std::nothrow);
}
void CTable_48F::operator delete(void* memory, const std::nothrow_t&) noexcept {
  ::operator delete(memory);
}
void* CTable_48F::operator new(std::size_t size) {
  return ::operator new(size);
}
void CTable_48F::operator delete(void* memory) noexcept {
  ::operator delete(memory);
}

void KelBD48F_SetObserver(KelObserver observer, void* context) {
  kelbd48f::Observer& target = kelbd48f::TheObserver();
  std::unique_lock<kelbd48f::SharedMutex> lock(target.mutex);
  target.callback = observer;
  target.context = context;
  target.set.store(observer != nullptr, std::memory_order_release);
}

namespace {

void FailNextAllocations(int databases, int tables) {
  kelbd48f::failing_databases = databases > 0 ? databases : 0;
  kelbd48f::failing_tables = tables > 0 ? tables : 0;
}

void FailNthQuery(int n) {
  kelbd48f::failing_query = n > 0 ? n : 0;
}

int LiveDatabases() {
  return kelbd48f::live_databases.Total();
}
int LiveTables() {
  return kelbd48f::live_tables.Total();
}

}  // namespace

const KelBD48F_Hooks& KelBD48F_TestHooks() {
  static const KelBD48F_Hooks hooks = {&FailNextAllocations,
                                       &FailNthQuery,
                                       &LiveDatabases,
                                       &LiveTables,
                                       &kelbd48f::FilesOpened,
                                       &kelbd48f::FilesOpen,
                                       &kelbd48f::MemoryBlock::FailNext};
  return hooks;
}

const char* KelBD48F_LastErrorText() {
  return kelbd48f::last_error.Text();
}

int KelBD48F_SameName(const char* a, const char* b) {
  return a != nullptr && b != nullptr && kelbd48f::SameName(a, b) ? 1 : 0;
}

int KelBD48F_ListTableFiles(const char* directory, KelTableFileVisitor visit, void* context) {
  namespace fs = std::filesystem;
  std::vector<std::pair<std::string, std::string>> files;  // name, fault
  try {
    std::string absolute_fault;
    const fs::path path = kelbd48f::AbsolutePath(kelbd48f::PathFromText(directory), absolute_fault);
    if (path.empty()) return 0;
    std::vector<fs::path> names;
    if (!kelbd48f::ListDirectory(path, names)) return 0;
    const fs::path final_directory = kelbd48f::FinalPath(path);
    for (const fs::path& name : names) {
      std::string text = kelbd48f::PathToText(name);
      if (kelbd48f::TableNameOf(text).empty()) continue;
      fs::path final;
      std::string fault = kelbd48f::TableFileFault(path / name, kelbd48f::StatPath(path / name),
                                                   final_directory, final);
      files.emplace_back(std::move(text), std::move(fault));
    }
  } catch (...) {
    return 0;
  }
  // Outside the guard: what the visitor throws is the caller's.
  for (const auto& [name, fault] : files) visit(name.c_str(), fault.c_str(), context);
  return 1;
}

const char* KelBD48F_ColumnNameFault(const char* name) {
  // A query names a column by one word token that is no keyword.
  std::vector<kelbd48f::Token> tokens;
  std::string error;
  try {
    const std::string_view text = name;
    if (!kelbd48f::Tokenize(text, tokens, error) || tokens.size() != 2 ||
        tokens[0].kind != kelbd48f::TokenKind::Word || tokens[0].length != text.size()) {
      return "not a word of the SQL (letters, digits, '_' and bytes from 0x80 up, not starting "
             "with a digit)";
    }
  } catch (...) {
    return "";
  }
  return tokens[0].keyword == kelbd48f::Keyword::None ? "" : "a keyword of the SQL";
}

void KelBD48F_SetTableCacheBudget(std::size_t bytes) {
  kelbd48f::TableStore::Instance().SetBudget(bytes);
}
std::size_t KelBD48F_TableCacheBudget() {
  return kelbd48f::TableStore::Instance().budget();
}
std::size_t KelBD48F_CachedTableBytes() {
  return kelbd48f::TableStore::Instance().CachedBytes();
}
long long KelBD48F_TableLoads() {
  return kelbd48f::TableStore::Instance().loads();
}

// When the library is unloaded from a process that goes on (FreeLibrary),
// the process-wide caches let their tables and shapes go with it, so that
// loading and unloading it again and again costs nothing for ever. At the
// end of a process they stay: other threads may have been stopped in the
// middle of a lookup, and the system takes the memory back anyway.
#if defined(_WIN32)
namespace kelbd48f {
namespace {

bool g_unloaded_by_process_end = false;

struct CachesRelease {
  ~CachesRelease() {
    if (g_unloaded_by_process_end) return;
    DatabaseState::ReleaseKept();
    TableStore::Release();
    ShapeCache::Release();
  }
} g_caches_release;

}  // namespace
}  // namespace kelbd48f

// Runs before the static destructors, with `reserved` null for FreeLibrary.
extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID reserved) {
  if (reason == DLL_PROCESS_DETACH) kelbd48f::g_unloaded_by_process_end = reserved != nullptr;
  return TRUE;
}
#endif
