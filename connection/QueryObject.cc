/*
 * Makes and destroys the query object held in the connection's field, and turns the engine's
 * out-of-memory text into an exception.
 */
#include "QueryObject.h"

#include <cstring>
#include <new>

bool QueryObject::make() {
  // An earlier keep() must not stop the new object from being destroyed at the end of the scope.
  m_kept = false;
  destroy();
  if (m_connection.m_pBase == nullptr) return false;
  m_connection.m_pctTable = new (std::nothrow) CTable_48F(*m_connection.m_pBase, "");
  return m_connection.m_pctTable != nullptr;
}

int QueryObject::checkedFailure(int result) {
  // The engine's text for a call that ran out of memory.
  if (std::strcmp(table().GetErrorText(), "out of memory") == 0) throw OutOfMemory();
  return result;
}

void QueryObject::destroy() {
  delete m_connection.m_pctTable;
  m_connection.m_pctTable = nullptr;
}

int QueryObject::joinColumn(const char* column, char separator, std::string& joined) {
  std::string value;
  return forEachRow([&] {
    read(column, value);
    joined += value;
    joined += separator;
  });
}
