// QueryObject: the scope guard over a lookup's query object, with the row
// access that lookups of every shape share.
//
//   QueryObject query(*this);                  // inside a lookup method
//   if (!query.make()) return 0;               // closed, or no memory
//   if (!Attempt([&] {                         // false: not run, or no memory
//         if (!query.run(sql)) return false;   // ExecQuery returned other than 1
//         query.forEachRow([&] { list.push_back(query.text("NAME")); });
//         return true;
//       })) {
//     return 0;                                // as for a query that did not run
//   }
//   return 1;                                  // the query object goes here
//
// The query object lives in the connection's m_pctTable field, as callers of
// the library can see it. The guard destroys it (and nulls the field) when
// the scope ends, on every path, exceptions included, unless keep() handed it
// to a later call of the same instance (the two-step lookups). destroy()
// releases it early, where a trace must follow its destruction. Does not own
// the connection.
#ifndef VANTOREL_CONNECTION_QUERYOBJECT_H_
#define VANTOREL_CONNECTION_QUERYOBJECT_H_

#include <new>
#include <string>
#include <type_traits>

#include "Requete_BdD.h"
#include "SqlText.h"

// Thrown where the engine ran out of memory; caught by Attempt, or at the
// method's boundary.
struct OutOfMemory {};

// Runs `step` (a query with the reads of its rows, and what is joined for
// them) and gives what it returns, or false when memory ran out on the way,
// in an allocation of the library's or in a query or read of the engine's:
// the caller then takes the path of a query that did not run, traces
// included. So that a failure leaves no trace of a half-done step, a step
// sends none: the traces that follow a query are sent once its rows are read.
template <class Step>
bool Attempt(Step&& step) {
  try {
    return step();
  } catch (const OutOfMemory&) {
    return false;
  } catch (const std::bad_alloc&) {
    return false;
  }
}

class QueryObject {
 public:
  // Guards no query object yet: make() or adopt() gives it one.
  explicit QueryObject(Requete_BdD& connection) : m_connection(connection) {}
  ~QueryObject() {
    if (!m_kept) destroy();
  }
  QueryObject(const QueryObject&) = delete;
  QueryObject& operator=(const QueryObject&) = delete;

  // Destroys a leftover query object and makes a new one on the handle with
  // the table name "". false when the instance is closed or none could be
  // made (m_pctTable is then null).
  bool make();
  // Takes over the query object that an earlier call left with keep(). false
  // when the instance holds none.
  bool adopt() { return m_connection.m_pctTable != nullptr; }
  // Leaves the query object in m_pctTable when the scope ends.
  void keep() { m_kept = true; }
  // Destroys the query object now and nulls m_pctTable.
  void destroy();

  // ExecQuery's own value: 1 when the query ran. A query, or a value read,
  // that ran out of memory throws OutOfMemory, which Attempt (or guarded())
  // turns into the answer of a query that did not run: an answer built on a
  // value that could not be read would be wrong.
  int execute(const char* sql) { return checked(table().ExecQuery(sql)); }
  // true when ExecQuery returned exactly 1.
  bool run(const char* sql) { return execute(sql) == 1; }
  bool run(const SqlBuffer& sql) { return run(sql.c_str()); }
  bool run(const std::string& sql) { return run(sql.c_str()); }
  // GetRecordCount: the row count, -1 for a result without rows.
  int count() { return table().GetRecordCount(); }
  // true when the result has at least one row.
  bool hasRows() { return count() > 0; }
  void first() { table().MoveFirst(); }
  void next() { table().MoveNext(); }

  // The current row's value of `column`, as text.
  std::string text(const char* column) {
    std::string value;
    read(column, value);
    return value;
  }
  void read(const char* column, std::string& value) {
    checked(table().GetStringValueAt(value, column));
  }
  void read(const char* column, float& value) {
    table().GetFloatValueAt(value, column);
    checked(0);
  }
  // A logical column as 1 (true) or 0 (false).
  void readFlag(const char* column, int& flag) {
    table().GetBoolValueAt(flag, column);
    checked(0);
  }

  // Calls `visit` once per row of the result, in the engine's order, each
  // row current in turn: MoveFirst, then MoveNext between rows, never past
  // the row count. A visitor that returns bool stops the walk by returning
  // false. Returns the number of rows visited (0 for none).
  template <class Visit>
  int forEachRow(Visit&& visit) {
    const int rows = count();
    first();
    for (int row = 0; row < rows; ++row) {
      if (row > 0) next();
      if constexpr (std::is_void_v<decltype(visit())>) {
        visit();
      } else if (!visit()) {
        return row + 1;
      }
    }
    return rows > 0 ? rows : 0;
  }
  // Appends `column` of every row to `joined`, each value followed by
  // `separator`, the last one too.
  int joinColumn(const char* column, char separator, std::string& joined);

  CTable_48F& table() { return *m_connection.m_pctTable; }

 private:
  // `result` unless it is not 1 because the engine ran out of memory.
  int checked(int result) { return result == 1 ? result : checkedFailure(result); }
  int checkedFailure(int result);

  Requete_BdD& m_connection;
  bool m_kept = false;
};

#endif  // VANTOREL_CONNECTION_QUERYOBJECT_H_
