// Requete_BdD: the database connection, base class of every lookup class.
//
//   BdD_Bureau bureau;            // any lookup class
//   if (bureau.open("")) {        // "" reads "PathBdDMoteur=" of the set-up
//     std::string name;
//     bureau.getVehicule("0A", name);
//   }
//   bureau.close();               // or let the destructor do it
//
// An instance owns one database handle while open and at most one query
// object at a time; both come from the table-access engine and are never
// shown to the caller. Calls on one instance must not overlap.
#ifndef VANTOREL_CONNECTION_REQUETE_BDD_H_
#define VANTOREL_CONNECTION_REQUETE_BDD_H_

#include <initializer_list>
#include <string>

#include "KelBD48F.h"
#include "VantorelApi.h"

class QueryObject;
class SqlBuffer;

class Requete_BdD {
 public:
  // Closed, with an empty path.
  VANTOREL_API Requete_BdD();
  // close(), then releases the path.
  VANTOREL_API ~Requete_BdD();
  Requete_BdD(const Requete_BdD&) = delete;
  Requete_BdD& operator=(const Requete_BdD&) = delete;

  // Closes an open connection first, then opens on `path` taken as it is,
  // or, when `path` is empty, on the set-up's "PathBdDMoteur=" entry
  // (default "C:\PELKARO"). 1 when a database handle was made (the directory
  // is not checked), 0 when none could be made (the instance stays closed).
  VANTOREL_API int open(const std::string& path);
  // 1 when a database handle exists, else 0.
  VANTOREL_API int isOpen();
  // Destroys the query object, then the database handle. Always 1; does
  // nothing on a closed instance. m_sChemin keeps the last path.
  VANTOREL_API int close();

  std::string m_sChemin;   // the database directory
  CDatabase_48F* m_pBase;  // owned; null when closed
  CTable_48F* m_pctTable;  // owned; the current query object, or null

 protected:
  // A lookup method states its SQL pieces, columns and traces, and calls one
  // of the helpers below:
  //
  //   int BdD_Fournisseur::getNomFournisseur(const std::string& p_sCode, std::string& p_sNom) {
  //     return lookupSingleRowTraced(
  //         "BdD_Fournisseur::getNomFournisseur\n",
  //         Sql("SELECT NOM_FOURSS FROM FOURNISS WHERE F = '", quoted(p_sCode), "'"),
  //         "NOM_FOURSS", p_sNom);
  //   }
  //
  // A lookup of another shape works through a QueryObject (QueryObject.h),
  // the scope guard that releases the query object on every path, inside
  // guarded() so that no exception leaves the exported method.
  //
  // Of these helpers the library exports the three single-row lookups only,
  // which a class derived outside it can call with the public headers alone;
  // the rest works with the library's private QueryObject and stays inside.

  // The SQL text of a helper's query, joined inside the helper, so that an
  // allocation that fails while it is joined answers as a query that did not
  // run: made from the lazy pieces of Sql(...) (SqlText.h), from a text
  // already joined, or refused (Refused(...): the method would not build it
  // from a caller's value; nothing is then sent to the engine). A reference,
  // valid for the call it is made for.
  class SqlSource {
   public:
    SqlSource(const std::string& text)  // NOLINT: a text stands for its source
        : m_text(text.data()), m_size(text.size()) {}
    SqlSource(const char* text)  // NOLINT: a fixed text stands for its source
        : m_text(text), m_size(std::char_traits<char>::length(text)) {}
    template <class Pieces, class = decltype(&Pieces::appendTo)>
    SqlSource(const Pieces& pieces)  // NOLINT: made from Sql(...) at each call
        : m_pieces(&pieces), m_append([](const void* p, SqlBuffer& sql) {
            static_cast<const Pieces*>(p)->appendTo(sql);
          }) {}
    // `pieces`, or no text at all where `refused` holds.
    template <class Pieces>
    static SqlSource Refused(bool refused, const Pieces& pieces) {
      SqlSource source(pieces);
      if (refused) source.m_pieces = nullptr;
      return source;
    }
    // false for a refused text.
    bool exists() const { return m_pieces != nullptr || m_text != nullptr; }
    // Appends the text (nothing for a refused one).
    void appendTo(SqlBuffer& sql) const;

   private:
    const char* m_text = nullptr;  // a text already joined, of m_size bytes
    std::size_t m_size = 0;
    const void* m_pieces = nullptr;  // or pieces, joined by m_append
    void (*m_append)(const void*, SqlBuffer&) = nullptr;
  };

  // Single-row lookup: on a closed instance 0 with `value` unchanged; no
  // query object: 0, `value` unchanged; `sql` ran and gave exactly one row:
  // `column` of that row into `value`, 1; otherwise `value` = "", 0. The
  // query object never outlives the call.
  VANTOREL_API int lookupSingleRow(const SqlSource& sql, const char* column, std::string& value);
  // The same with the short trace pattern: `entryText` first, "erreur1\n" /
  // "erreur2\n" on the early failures, "resultat :", the value, "\n" on
  // success, "Requete KO\n" after a failed query or row count.
  VANTOREL_API int lookupSingleRowTraced(const char* entryText, const SqlSource& sql,
                                         const char* column, std::string& value);
  // The same with `entryText` as its only trace, and `value` set to `missing`
  // instead of "" after a failed query or row count (the early failures still
  // leave it unchanged).
  VANTOREL_API int lookupSingleRowWithEntry(const char* entryText, const SqlSource& sql,
                                            const char* column, std::string& value,
                                            const char* missing = "");

  // What a lookup of the prefixed trace frame states about itself. Each
  // trace of the frame is one message: the method's name with ": " (`name`)
  // followed by "Erreur isOpen=FALSE\n", "Erreur allocation table\n",
  // "Erreur requete KO\n" or "process KO\n"; the OK traces are the reader's
  // own.
  struct PrefixedLookup {
    enum class RowTest {
      AtLeastOne,   // MoveFirst, then a count below 1 is "no row"
      NotMinusOne,  // a count of exactly -1 is "no row", any other count reads
      NotTaken,     // no count is taken: the first row is read whatever it holds
    };
    const char* name;  // "BdD_CodeIma::getCodeVehicule: "
    int noRowResult;   // the result of a query that ran but found no row
    RowTest rowTest = RowTest::AtLeastOne;
    // The name that the traces after the query begin with, where a method
    // writes its own name otherwise there; null: `name`.
    const char* queryName = nullptr;
    // false: no trace when no query object could be made.
    bool tracesAllocation = true;
  };

  // Reads the first row of a result: its values into the out-parameters,
  // then the OK traces (every value is read before a trace is sent, so that
  // one that cannot be read for want of memory answers as a query that did
  // not run). A reference to a callable, valid for one call.
  class RowReader {
   public:
    template <class Read>
    RowReader(const Read& read)  // NOLINT: made from a lambda at each call
        : m_read(&read),
          m_call([](const void* r, QueryObject& row) { (*static_cast<const Read*>(r))(row); }) {}
    void operator()(QueryObject& row) const { m_call(m_read, row); }

   private:
    const void* m_read;
    void (*m_call)(const void*, QueryObject&);
  };

  // The prefixed trace frame around one query: on a closed instance or
  // without a query object, the frame's trace and 0, the out-parameters
  // unchanged; a query that did not run: "Erreur requete KO\n", every string
  // of `outputs` set to `missing` (in order), 0; no row: the same strings set
  // to `missing`, "process KO\n", `noRowResult`; otherwise `read` on the
  // first row, 1. The query object never outlives the call. A refused `sql`
  // answers as a query that did not run, and nothing is sent to the engine;
  // so does a query, or a read of `read`, that runs out of memory.
  int lookupPrefixed(const PrefixedLookup& lookup, const SqlSource& sql,
                     std::initializer_list<std::string*> outputs, const std::string& missing,
                     RowReader read);

  // Runs a lookup body so that no exception leaves the exported method: one
  // thrown inside it that no Attempt (QueryObject.h) took to the path of a
  // query that did not run (memory that ran out where no such path is, as
  // when an out-parameter gets its value) answers `failure`, with every
  // string of `outputs` emptied. The query object is released by the body's
  // QueryObject on the way out.
  template <class Body>
  int guarded(int failure, std::initializer_list<std::string*> outputs, Body&& body) noexcept {
    return guarded(body, [&] {
      for (std::string* output : outputs) output->clear();
      return failure;
    });
  }
  // The same where the failure answer is more than emptied strings: `fail`
  // (which must not throw) sets the out-parameters and gives the result.
  template <class Body, class Fail>
  int guarded(Body&& body, Fail&& fail) noexcept {
    try {
      return body();
    } catch (...) {
      destroyQueryObject();
      return fail();
    }
  }

  // The start of a lookup of its own shape: `entryText` first unless it is
  // null, then a new query object for `query` (QueryObject::make). false on
  // a closed instance or when none could be made, after "erreur1\n" or
  // "erreur2\n" where `shortPattern` is set (the short trace pattern).
  bool startQuery(const char* entryText, bool shortPattern, QueryObject& query);

  // Destroys a leftover query object and makes a new one on the handle.
  // false when none could be made or the instance is closed (m_pctTable is
  // then null).
  bool makeQueryObject();
  // Destroys the query object, if any, and nulls m_pctTable.
  void destroyQueryObject();

 private:
  // The steps every single-row lookup shares: `entryText` first unless it is
  // null, the rest of the short trace pattern when `shortPattern` is set.
  int singleRow(const char* entryText, bool shortPattern, const SqlSource& sql, const char* column,
                std::string& value, const char* missing);
};

#endif  // VANTOREL_CONNECTION_REQUETE_BDD_H_
