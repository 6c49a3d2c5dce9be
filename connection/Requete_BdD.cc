#include "Requete_BdD.h"

#include <new>

#include "Keldial.h"
#include "QueryObject.h"
#include "Trace.h"

namespace {

// A trace of the prefixed frame: the method's name and the text, one message.
void TracePrefixed(const char* name, const char* text) {
  TraceMessage(std::string(name) + text);
}

}  // namespace

Requete_BdD::Requete_BdD() : m_pBase(nullptr), m_pctTable(nullptr) {}

Requete_BdD::~Requete_BdD() {
  close();
}

int Requete_BdD::open(const std::string& path) {
  if (isOpen()) close();
  // Without memory for the path the instance stays closed, as without memory
  // for the handle.
  return guarded(0, {}, [&] {
    if (path.empty()) {
      LoadSetupPath("PathBdDMoteur=", "C:\\PELKARO", m_sChemin);
    } else {
      m_sChemin = path;
    }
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
        if (query.run(sql.text()) && query.count() == 1) {
          query.first();
          query.read(column, value);
          if (shortPattern) Trace("resultat :", value, "\n");
          return 1;
        }
        value = missing;
        query.destroy();  // "Requete KO" follows the destruction
        if (shortPattern) TraceMessage("Requete KO\n");
        return 0;
      },
      [&]() noexcept {
        // Answers as a query that did not run; without memory even for
        // `missing`, the value is left empty.
        try {
          value = missing;
        } catch (...) {
          value.clear();
        }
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
    if (!sql.exists() || !query.run(sql.text())) {
      TracePrefixed(queryName, "Erreur requete KO\n");
      setMissing();
      return 0;
    }
    bool found = true;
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
      setMissing();
      TracePrefixed(queryName, "process KO\n");
      return lookup.noRowResult;
    }
    query.first();
    read(query);
    return 1;
  });
}
