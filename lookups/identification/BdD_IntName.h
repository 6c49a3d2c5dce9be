// BdD_IntName: for a type code (TYPE_COM) and a DAM number, the internal name
// that applies and whether schematics exist (table INTNAME). Each row covers
// one type code over the DAM numbers DAM_MIN to DAM_MAX, both inclusive; a
// DAM_MAX of -1 leaves the range open upwards.
//
//   BdD_IntName intName;
//   intName.open(databaseDirectory);
//   std::string name;
//   intName.getNomInterneViaDAM("AR1", 15000, name);   // name is "A72"
//   intName.isSchematiqueAvailable("AR1", 15000);      // 1
//
// The DAM number enters the SQL text and the traces in base 10, with a minus
// sign when negative. The engine reports a result without rows with a count
// of -1; both methods take that value alone as "no row".
#ifndef VANTOREL_LOOKUPS_IDENTIFICATION_BDD_INTNAME_H_
#define VANTOREL_LOOKUPS_IDENTIFICATION_BDD_INTNAME_H_

#include <string>

#include "Requete_BdD.h"

class BdD_IntName : public Requete_BdD {
 public:
  // SELECT NOM_INT FROM INTNAME WHERE TYPE_COM = '<p_sTypeCom>' AND DAM_MIN <= <p_lDAM>
  //   AND (DAM_MAX >= <p_lDAM> OR DAM_MAX = -1)
  // One row or more: p_sNomInt = NOM_INT of the first, 1. No row: p_sNomInt =
  // p_sTypeCom, 1. Query not run: p_sNomInt = p_sTypeCom, 0. Closed instance
  // or no query object: 0, p_sNomInt unchanged.
  // Traces "BdD_IntName::getNomInterneViaDAM: ", p_sTypeCom, ", ", p_lDAM,
  // "\n", then one message, "BdD_IntName::getNomInterneViaDAM: " followed
  // by "Erreur isOpen=FALSE\n", "Erreur allocation table\n", "Erreur requete
  // KO\n", "process KO\n" (no row) or "process OK\n".
  VANTOREL_API int getNomInterneViaDAM(const std::string& p_sTypeCom, long p_lDAM,
                                       std::string& p_sNomInt);

  // 1 at once, reading no table, when the set-up entry "SCHEMNET=" (read at
  // every call, default "NO") is exactly "YES". Otherwise runs
  // SELECT SCHEMAS FROM INTNAME WHERE TYPE_COM = '<p_sTypeCom>' AND DAM_MIN <= <p_lDAM>
  //   AND (DAM_MAX >= <p_lDAM> OR DAM_MAX = -1) AND SCHEMAS = 'true'
  // 1 when it ran and found a row; 0 when it found none, did not run, the
  // instance is closed or no query object could be made.
  // Traces "BdD_IntName::isSchematiqueAvailable: ", p_sTypeCom, ", ", p_lDAM,
  // "\n"; when the table is read, then one message,
  // "BdD_IntName::isSchematiqueAvailable: " followed by "Erreur
  // isOpen=FALSE\n", "Erreur allocation table\n", "OK\n" or "Erreur requete
  // KO ou bad record count\n" (not run, or no row).
  VANTOREL_API int isSchematiqueAvailable(const std::string& p_sTypeCom, long p_lDAM);
};

#endif  // VANTOREL_LOOKUPS_IDENTIFICATION_BDD_INTNAME_H_
