/*
 * Owns the engine's database handle and query object and runs lookups on them. Each lookup works
 * inside guarded(), makes its query object through a QueryObject, and runs the SQL within Attempt,
 * so that exhausted memory answers like a query that did not run. Both objects sit in fields that
 * QueryObject works on too. Failure traces are sent outside Attempt, once the outcome is known.
 */
#include "Requete_BdD.h"

#include <cstring>
#include <new>

#include "Keldial.h"
#include "QueryObject.h"
#include "SqlText.h"
#include "Trace.h"

namespace {

// A trace of the prefixed frame: the method's name and the text, one
// message, joined on the stack, so that the failure trace of a query that
// ran out of memory is still sent.
void TracePrefixed(const char* name, const char* text) {
  const std::size_t nameSize = std::strlen(name);
  const std::size_t textSize = std::strlen(text);
  char message[256];
  // The comparison is >= because the NUL takes a byte too: 255 characters still fit, 256 go to the
  // joined string, which allocates.
  if (nameSize + textSize >= sizeof message) {
    TraceMessage(std::string(name) + text);
    return;
  }
  std::memcpy(message, name, nameSize);
  std::memcpy(message + nameSize, text, textSize + 1);
  TraceMessage(message);
}

}  // namespace

void Requete_BdD::SqlSource::appendTo(SqlBuffer& sql) const {
  // A source made from pieces has a null m_text, so once Refused() nulls its pieces neither branch
  // applies and nothing is appended.
  if (m_pieces != nullptr) {
    m_append(m_pieces, sql);
  } else if (m_text != nullptr) {
    sql.append(m_text, m_size);
  }
}

Requete_BdD::Requete_BdD() : m_pBase(nullptr), m_pctTable(nullptr) {}

Requete_BdD::~Requete_BdD() {
  close();
}

int Requete_BdD::open(const std::string& path) {
  // The old handle goes before the new path is looked up, so a reopening that fails leaves the
  // instance closed, not on its former database.
  if (isOpen()) close();
  // Without memory for the path the instance stays closed, as without memory
  // for the handle.
  return guarded(0, {}, [&] {
    if (path.empty()) {
      LoadSetupPath("PathBdDMoteur=", "C:\\PELKARO", m_sChemin);
    } else {
      m_sChemin = path;
    }
    // The path is already stored here, so m_sChemin holds the new one even when no handle can be
    // made and the result is 0.
    m_pBase = new (std::nothrow) CDatabase_48F("", "", nullptr);
    if (m_pBase == nullptr) return 0;
    m_pBase->SetChemin(m_sChemin.c_str());
    m_pBase->SetCheminPrive(m_sChemin.c_str());
    return 1;
  });
}

int Requete_BdD::isOpen() {
  return m_pBase != nullptr ? 1 : 0;
}

int Requete_BdD::close() {
  // The query object was built on *m_pBase, so it goes while the handle still exists. Deleting
  // null does nothing, which lets a second close() pass through.
  destroyQueryObject();
  delete m_pBase;
  m_pBase = nullptr;
  return 1;
}

bool Requete_BdD::makeQueryObject() {
  destroyQueryObject();
  if (m_pBase == nullptr) return false;
  m_pctTable = new (std::nothrow) CTable_48F(*m_pBase, "");
  return m_pctTable != nullptr;
}

void Requete_BdD::destroyQueryObject() {
  delete m_pctTable;
  m_pctTable = nullptr;
}

bool Requete_BdD::startQuery(const char* entryText, bool shortPattern, QueryObject& query) {
  if (entryText != nullptr) TraceMessage(entryText);
  if (!isOpen()) {
    if (shortPattern) TraceMessage("erreur1\n");
    return false;
  }
  if (!query.make()) {
    if (shortPattern) TraceMessage("erreur2\n");
    return false;
  }
  return true;
}

int Requete_BdD::lookupSingleRow(const SqlSource& sql, const char* column, std::string& value) {
  return singleRow(nullptr, false, sql, column, value, "");
}

int Requete_BdD::lookupSingleRowTraced(const char* entryText, const SqlSource& sql,
                                       const char* column, std::string& value) {
  return singleRow(entryText, true, sql, column, value, "");
}

int Requete_BdD::lookupSingleRowWithEntry(const char* entryText, const SqlSource& sql,
                                          const char* column, std::string& value,
                                          const char* missing) {
  return singleRow(entryText, false, sql, column, value, missing);
}

int Requete_BdD::singleRow(const char* entryText, bool shortPattern, const SqlSource& sql,
                           const char* column, std::string& value, const char* missing) {
  return guarded(
      [&] {
        QueryObject query(*this);
        if (!startQuery(entryText, shortPattern, query)) return 0;
        // A query that did not run, a row count other than 1 and exhausted memory all come out as
        // false, so one path below serves the three. Whatever a failed read left in the value is
        // overwritten there.
        const bool found = Attempt([&] {
          SqlBuffer text;
          sql.appendTo(text);
          if (!query.run(text) || query.count() != 1) return false;
          query.first();
          query.read(column, value);
          return true;
        });
        if (found) {
          if (shortPattern) Trace("resultat :", value, "\n");
          return 1;
        }
        value = missing;
        query.destroy();  // "Requete KO" follows the destruction
        if (shortPattern) TraceMessage("Requete KO\n");
        return 0;
      },
      [&]() noexcept {
        // Without memory even for `missing`, the value is left empty.
        value.clear();
        return 0;
      });
}

int Requete_BdD::lookupPrefixed(const PrefixedLookup& lookup, const SqlSource& sql,
                                std::initializer_list<std::string*> outputs,
                                const std::string& missing, RowReader read) {
  return guarded(0, outputs, [&] {
    if (!isOpen()) {
      TracePrefixed(lookup.name, "Erreur isOpen=FALSE\n");
      return 0;
    }
    QueryObject query(*this);
    if (!query.make()) {
      if (lookup.tracesAllocation) TracePrefixed(lookup.name, "Erreur allocation table\n");
      return 0;
    }
    const char* queryName = lookup.queryName != nullptr ? lookup.queryName : lookup.name;
    const auto setMissing = [&] {
      for (std::string* output : outputs) *output = missing;
    };
    // Shared by a query that failed or was refused and by a row that could not be read. The trace
    // goes first, so it is sent even if setting the strings then runs out of memory.
    const auto notRun = [&] {
      TracePrefixed(queryName, "Erreur requete KO\n");
      setMissing();
      return 0;
    };
    const bool ran = Attempt([&] {
      if (!sql.exists()) return false;
      SqlBuffer text;
      sql.appendTo(text);
      return query.run(text);
    });
    if (!ran) return notRun();
    bool found = true;
    // A count of 0 tells the tests apart: AtLeastOne answers "no row", while NotMinusOne goes on
    // to read. NotTaken leaves `found` true.
    switch (lookup.rowTest) {
      case PrefixedLookup::RowTest::AtLeastOne:
        query.first();
        found = query.count() >= 1;
        break;
      case PrefixedLookup::RowTest::NotMinusOne:
        found = query.count() != -1;
        break;
      case PrefixedLookup::RowTest::NotTaken:
        break;
    }
    if (!found) {
      // Unlike in notRun, the strings are set before the trace: if memory runs out here, guarded()
      // answers 0 with the strings emptied, and "process KO" is not sent.
      setMissing();
      TracePrefixed(queryName, "process KO\n");
      return lookup.noRowResult;
    }
    // Only AtLeastOne has moved to the first row by now; the other two tests depend on this call.
    query.first();
    // A value that could not be read answers as a query that did not run.
    if (!Attempt([&] {
          read(query);
          return true;
        })) {
      return notRun();
    }
    return 1;
  });
}
