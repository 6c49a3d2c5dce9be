// TwoStepLookup: the frame of the lookups whose work is split into two
// exported steps that share the instance's query object. runQuery runs an SQL
// text and leaves the query object, with its result, in m_pctTable; getValue
// reads a flag from that result and destroys the query object. A flag method
// is one runQuery followed by one getValue.
//
//   BdD_SatelliteECU satellite;           // a two-step lookup
//   satellite.open(databaseDirectory);
//   int flag = 0;
//   satellite.runQuery("SELECT IS_SAT FROM SATELLIT WHERE VEH = 'A71' AND FAMNAME='INJ'");
//   satellite.getValue(flag);             // flag: IS_SAT of the first row; nothing held now
//
// Between the two steps no other method may run on the instance: every
// lookup, close() and the destructor destroy a held query object first.
// The class is the library's own frame: none of it is exported.
#ifndef VANTOREL_LOOKUPS_FAULTS_TWOSTEPLOOKUP_H_
#define VANTOREL_LOOKUPS_FAULTS_TWOSTEPLOOKUP_H_

#include <string>

#include "Requete_BdD.h"

class TwoStepLookup : public Requete_BdD {
 protected:
  TwoStepLookup() = default;

  // The first step. Closed instance or no query object made: 0, none held.
  // Otherwise `sql` runs as it is and the result is ExecQuery's own value
  // (1 when it ran); the query object stays held whatever that value is. A
  // text that cannot be joined for want of memory is not sent: the query
  // object is held without a result, as after a query that did not run.
  int runAndHold(const SqlSource& sql);

  // The second step. With no query object held: 0, and nothing is touched
  // (no engine call, `flag` keeps the caller's value). Otherwise `flag` is
  // set to `initial`, `read` reads the held result (its row count and rows),
  // the query object is destroyed, and the result is 1; a value that cannot
  // be read for want of memory leaves `flag` at `initial` and gives 0, so
  // that the flag method answers as for a query that did not run.
  int readAndRelease(int& flag, int initial, RowReader read);

  // A flag method's answer from its two steps, each run whatever the other
  // gave: 1 when both runQuery (`ran`) and getValue (`read`) are non-zero.
  static int bothSteps(int ran, int read) { return ran != 0 && read != 0 ? 1 : 0; }
};

#endif  // VANTOREL_LOOKUPS_FAULTS_TWOSTEPLOOKUP_H_
