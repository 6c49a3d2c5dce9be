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

#include <string>

#include "KelBD48F.h"
#include "VantorelApi.h"

class VANTOREL_API Requete_BdD {
 public:
  // Closed, with an empty path.
  Requete_BdD();
  // close(), then releases the path.
  ~Requete_BdD();
  Requete_BdD(const Requete_BdD&) = delete;
  Requete_BdD& operator=(const Requete_BdD&) = delete;

  // Closes an open connection first, then opens on `path` taken as it is,
  // or, when `path` is empty, on the set-up's "PathBdDMoteur=" entry
  // (default "C:\PELKARO"). 1 when a database handle was made (the directory
  // is not checked), 0 when none could be made (the instance stays closed).
  int open(const std::string& path);
  // 1 when a database handle exists, else 0.
  int isOpen();
  // Destroys the query object, then the database handle. Always 1; does
  // nothing on a closed instance. m_sChemin keeps the last path.
  int close();

  std::string m_sChemin;   // the database directory
  CDatabase_48F* m_pBase;  // owned; null when closed
  CTable_48F* m_pctTable;  // owned; the current query object, or null

 protected:
  // A lookup method states its SQL pieces, column and traces, and calls one
  // of the two helpers below:
  //
  //   int BdD_Fournisseur::getNomFournisseur(const std::string& p_sCode, std::string& p_sNom) {
  //     return lookupSingleRowTraced(
  //         "BdD_Fournisseur::getNomFournisseur\n",
  //         SqlText("SELECT NOM_FOURSS FROM FOURNISS WHERE F = '", quoted(p_sCode), "'"),
  //         "NOM_FOURSS", p_sNom);
  //   }
  //
  // A lookup of another shape brackets its own reads with makeQueryObject()
  // and destroyQueryObject(), on every path.

  // Single-row lookup: on a closed instance 0 with `value` unchanged; no
  // query object: 0, `value` unchanged; `sql` ran and gave exactly one row:
  // `column` of that row into `value`, 1; otherwise `value` = "", 0. The
  // query object never outlives the call.
  int lookupSingleRow(const std::string& sql, const char* column, std::string& value);
  // The same with the short trace pattern: `entryText` first, "erreur1\n" /
  // "erreur2\n" on the early failures, "resultat :", the value, "\n" on
  // success, "Requete KO\n" after a failed query or row count.
  int lookupSingleRowTraced(const char* entryText, const std::string& sql, const char* column,
                            std::string& value);

  // Destroys a leftover query object and makes a new one on the handle.
  // false when none could be made or the instance is closed (m_pctTable is
  // then null).
  bool makeQueryObject();
  // Destroys the query object, if any, and nulls m_pctTable.
  void destroyQueryObject();

 private:
  // The steps both lookups above share; traces only when entryText is set.
  int singleRow(const char* entryText, const std::string& sql, const char* column,
                std::string& value);
};

#endif  // VANTOREL_CONNECTION_REQUETE_BDD_H_
