// KelBD48F: the table-access engine as the lookup library uses it.
//
// A database is a directory of CSV table files; a query object runs one SQL
// SELECT text on it at a time and exposes the rows of the result. Only the
// engine (tables/) implements these declarations; nothing in them knows
// about lookups.
//
//   CDatabase_48F* base = new (std::nothrow) CDatabase_48F("", "", nullptr);
//   base->SetChemin("/data/engine-db");
//   base->SetCheminPrive("/data/engine-db");
//   CTable_48F* table = new (std::nothrow) CTable_48F(*base, "");
//   if (table->ExecQuery("SELECT NOMVEH FROM BUR_VEH WHERE CODE_VEH = '0A'") == 1 &&
//       table->GetRecordCount() == 1) {
//     std::string name;
//     table->MoveFirst();
//     table->GetStringValueAt(name, "NOMVEH");
//   }
//   delete table;  // every query object before its database
//   delete base;
//
// Both classes are allocated with new (std::nothrow) by their users; the
// class-level operators below let tests make such allocations fail. No
// exception leaves a method: a call that runs out of memory answers as one
// that did not run (ExecQuery 0 with the error text "out of memory", a read
// ""/0 with GetErrorText() then "out of memory"), and a handle or query object made while memory
// ran out answers every call so.
#ifndef VANTOREL_PLATFORM_KELBD48F_H_
#define VANTOREL_PLATFORM_KELBD48F_H_

#include <cstddef>
#include <new>
#include <string>

#include "KelBD48FLimits.h"

#if defined(_WIN32)
#if defined(KELBD48F_BUILDING)
#define KELBD48F_API __declspec(dllexport)
#else
#define KELBD48F_API __declspec(dllimport)
#endif
#else
#define KELBD48F_API __attribute__((visibility("default")))
#endif

class CTable_48F;

namespace kelbd48f {
class DatabaseState;
class QueryState;
}  // namespace kelbd48f

// A database handle: names the directory whose table files queries read.
// Reads nothing until a query runs; tables are loaded on first use and shared
// (immutable) with every other handle of the process that reads the same file.
class KELBD48F_API CDatabase_48F {
 public:
  // The three texts are accepted for compatibility and not interpreted.
  CDatabase_48F(const char* name, const char* user, const char* password);
  ~CDatabase_48F();
  CDatabase_48F(const CDatabase_48F&) = delete;
  CDatabase_48F& operator=(const CDatabase_48F&) = delete;

  // The directory of the tables. Returns 1, or 0 when it could not be kept
  // for lack of memory (queries then fail); a wrong directory shows in the
  // queries, whose ExecQuery then returns 0.
  int SetChemin(const char* path);
  // The private directory; kept and reported, not read. Returns 1, or 0
  // when it could not be kept for lack of memory.
  int SetCheminPrive(const char* path);
  // What SetChemin / SetCheminPrive last received ("" before).
  const char* GetChemin() const;
  const char* GetCheminPrive() const;

  // Allocation of handles; fails (nullptr) on demand, see
  // KelBD48F_FailNextAllocations.
  static void* operator new(std::size_t size, const std::nothrow_t&) noexcept;
  static void operator delete(void* memory, const std::nothrow_t&) noexcept;
  static void* operator new(std::size_t size);
  static void operator delete(void* memory) noexcept;

 private:
  friend class CTable_48F;
  kelbd48f::DatabaseState* state_;
};

// A query object on one database handle. Does not take ownership of the
// handle, which must outlive it.
class KELBD48F_API CTable_48F {
 public:
  // table names no table (the library always passes ""); queries name theirs.
  CTable_48F(const CDatabase_48F& database, const char* table);
  ~CTable_48F();
  CTable_48F(const CTable_48F&) = delete;
  CTable_48F& operator=(const CTable_48F&) = delete;

  // Runs one SELECT text. 1 when it ran and its rows can be read, the first
  // row (if any) being current; 0 otherwise, with the reason in
  // GetErrorText(). A new call replaces the previous result.
  int ExecQuery(const char* sql);
  // Rows of the current result; -1 for a result without rows or no result.
  int GetRecordCount();
  // Make the first / next row current. 1 when a row is current afterwards.
  int MoveFirst();
  int MoveNext();
  // Value of a column (by alias or name, any case) of the current row.
  // Unknown column or no current row: "" / 0 / 0 and a result of 0.
  // Numbers read as text take their shortest exact form (2, 2.5, -1),
  // logicals read as true/false, a missing value as "".
  int GetStringValueAt(std::string& value, const char* column);
  // The value as a float (text columns: their numeric reading, else 0);
  // also returned.
  float GetFloatValueAt(float& value, const char* column);
  // 1 for a true value, 0 for false or no value.
  int GetBoolValueAt(int& value, const char* column);

  // Columns of the current result, in select-list order (for tools):
  // the count, and each one's name (its alias where the SQL gives one) and
  // type ("text", "number" or "logical"); "" for an index out of range.
  int GetColumnCount() const;
  const char* GetColumnName(int index) const;
  const char* GetColumnType(int index) const;
  // 1 when the current row has no value in that column (an empty number or
  // logical field), else 0.
  int IsNullAt(const char* column);

  // Why the last ExecQuery returned 0 (file, line and fault where there is
  // one); "" after a query that ran.
  const char* GetErrorText() const;

  static void* operator new(std::size_t size, const std::nothrow_t&) noexcept;
  static void operator delete(void* memory, const std::nothrow_t&) noexcept;
  static void* operator new(std::size_t size);
  static void operator delete(void* memory) noexcept;

 private:
  kelbd48f::QueryState* state_;
};

// Every call made on the engine, in order, for tests and tools.
enum class KelEvent {
  DatabaseCreated,
  DatabaseDestroyed,
  SetChemin,
  SetCheminPrive,
  TableCreated,
  TableDestroyed,
  ExecQuery
};
// text: the path for SetChemin / SetCheminPrive, the SQL for ExecQuery, else "".
using KelObserver = void (*)(KelEvent event, const char* text, void* context);
// One observer for the process; nullptr removes it. Returns once no call
// of the previous observer is in progress (so its context may then be
// freed); must not be called from within the observer.
KELBD48F_API void KelBD48F_SetObserver(KelObserver observer, void* context);

// Hooks for tests, outside the interface an application uses: they make a
// working engine fail on demand and count its objects. The engine exports
// them through one entry, KelBD48F_TestHooks(); the functions below call
// through it.
struct KelBD48F_Hooks {
  void (*failNextAllocations)(int databases, int tables);
  void (*failNthQuery)(int n);
  int (*liveDatabases)();
  int (*liveTables)();
  // Files the engine has opened since the process started (to read them, or
  // to resolve their path when it loads a table), and files it has open
  // now: for tests of what a writer that renames over a table meets. A
  // file is counted from just before it is opened until just after it is
  // closed.
  long long (*filesOpened)();
  int (*filesOpen)();
  void (*failNextBlocks)(int blocks);
};
KELBD48F_API const KelBD48F_Hooks& KelBD48F_TestHooks();

// The next `databases` handle allocations and the next `tables` query-object
// allocations made with new (std::nothrow) return nullptr; (0, 0) clears both.
// A failed allocation sends no observer event.
inline void KelBD48F_FailNextAllocations(int databases, int tables) {
  KelBD48F_TestHooks().failNextAllocations(databases, tables);
}
// The `n`-th ExecQuery from now (1 for the next one), on any handle, returns
// 0 without running, with the error text "query failed on demand"; 0 clears.
// For tests of what a caller does when one of its queries does not run.
inline void KelBD48F_FailNthQuery(int n) {
  KelBD48F_TestHooks().failNthQuery(n);
}

// The next `blocks` large blocks the engine asks for (a table's rows, an
// index's slots and rows) fail as when the address space has no room for
// them; 0 clears. For tests of loads and index builds that run out of
// memory, on every target.
inline void KelBD48F_FailNextBlocks(int blocks) {
  KelBD48F_TestHooks().failNextBlocks(blocks);
}

// Objects alive now, for leak and ownership checks.
inline int KelBD48F_LiveDatabases() {
  return KelBD48F_TestHooks().liveDatabases();
}
inline int KelBD48F_LiveTables() {
  return KelBD48F_TestHooks().liveTables();
}

// The error text of the last ExecQuery of the calling thread that returned
// 0, "" when its last ExecQuery ran (or it made none): for tools that watch
// a lookup, which destroys its query object before returning. Valid until
// the thread's next ExecQuery.
KELBD48F_API const char* KelBD48F_LastErrorText();

// 1 when two names (of tables or columns) are the same name for the engine:
// equal without regard to ASCII case; else 0.
KELBD48F_API int KelBD48F_SameName(const char* a, const char* b);

// The table files of a database directory as queries find them, for tools
// that check a database: `visit` is called once per entry named NAME.csv
// (the extension in any case), in no particular order, with its name and
// "" when it is a table, else why it is none in the words of a query's
// error text ("not a regular file", "leads outside the database
// directory", "its final path cannot be found: " and the system's words).
// Reads no entry, so a FIFO or a device never blocks it.
// Returns 0 (and calls nothing) when the directory cannot be read, else 1.
using KelTableFileVisitor = void (*)(const char* file, const char* fault, void* context);
KELBD48F_API int KelBD48F_ListTableFiles(const char* directory, KelTableFileVisitor visit,
                                         void* context);

// Why no query can name a column called `name` (a column of a table file's
// header, say), for tools that check a database: "" when one can, else
// "a keyword of the SQL" or "not a word of the SQL (...)". The text is the
// engine's own, valid for the life of the process.
KELBD48F_API const char* KelBD48F_ColumnNameFault(const char* name);

// Loaded tables stay in memory after their last handle closes, shared by
// every later handle, until their file changes or the memory budget makes
// the least recently used ones go (checked whenever a table is loaded; the
// table in use stays whatever its size). The budget counts each table's
// rows and the indexes built on it. Default: 512 MiB, or the environment
// variable VANTOREL_TABLE_CACHE_MB (a number of MiB) as it is when the
// engine first opens a table. Setting it evicts at once what is over it.
// A load that runs out of memory lets every other cached table go and
// reads the file once more; a table that still cannot be loaded makes its
// queries fail with "FILE: out of memory loading the table (a file of N
// bytes)" until its file changes, without being read again. An index
// build that runs out of memory lets them go too and builds once more;
// one that still fails makes that query fail with "FILE: out of memory
// building the index of column C (N rows)" ("of columns A, B" for an
// index of several), and a later query builds it again.
KELBD48F_API void KelBD48F_SetTableCacheBudget(std::size_t bytes);
KELBD48F_API std::size_t KelBD48F_TableCacheBudget();
// Bytes held now by the tables kept.
KELBD48F_API std::size_t KelBD48F_CachedTableBytes();
// Table files read and parsed since the process started (cache checks).
KELBD48F_API long long KelBD48F_TableLoads();

#endif  // VANTOREL_PLATFORM_KELBD48F_H_
