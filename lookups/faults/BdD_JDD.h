// BdD_JDD: fault-code texts and families (table JDD) and the JDD_P1 flag of
// an internal name (table INTNAME).
//
//   BdD_JDD jdd;
//   jdd.open(databaseDirectory);
//   std::string text = jdd.getPhraseCodeDefaut("P0101", "INJ", "ARVELA");  // "" if none
//   std::string families = jdd.getFamilleFromVehicule("ARVELA");         // "AIR,CARBURANT,"
//
// The text lookups return their text by value and have no success
// indicator: "" stands for no row, several rows and a query that did not run
// alike. Every method first sends its entry text as a trace message; on a
// closed instance, or when no query object can be made, it sends nothing
// more and returns "" (or 0). Keys are compared as given (single quotes
// doubled, nothing trimmed).
#ifndef VANTOREL_LOOKUPS_FAULTS_BDD_JDD_H_
#define VANTOREL_LOOKUPS_FAULTS_BDD_JDD_H_

#include <string>

#include "Requete_BdD.h"

class BdD_JDD : public Requete_BdD {
 public:
  // SELECT JDD_P1 FROM INTNAME WHERE NOM_INT = '<p_sNomInterne>'
  // One row or more: JDD_P1 of the first row, 1 for true, 0 for false (or no
  // value). No row, a query that did not run, a closed instance: 0.
  // Traces "BdD_JDD::getJDDPhase\n" only.
  VANTOREL_API int getJDDPhase(const std::string& p_sNomInterne);

  // The text of a fault code for an ECU of a vehicle; the parameters come in
  // another order than the conditions (no blank before either AND):
  //   SELECT DISTINCT LIBELLE FROM JDD WHERE PCODE = '<p_sCodeDefaut>'AND
  //   NOM_GPC2_VEH = '<p_sVehicule>'AND CODE_UCE = '<p_sCodeUCE>'
  // Exactly one distinct text: that text; none or several: "".
  // Traces "BdD_JDD::getCodeDefautPhrase\n" only.
  VANTOREL_API std::string getPhraseCodeDefaut(const std::string& p_sCodeDefaut,
                                               const std::string& p_sCodeUCE,
                                               const std::string& p_sVehicule);

  // The same for the family, with FAMILLE in place of LIBELLE.
  // Traces "BdD_JDD::getCodeDefautFamille\n" only.
  VANTOREL_API std::string getFamilleCodeDefaut(const std::string& p_sCodeDefaut,
                                                const std::string& p_sCodeUCE,
                                                const std::string& p_sVehicule);

  // Every family of a vehicle, in the engine's row order, each followed by
  // ",", the last one too ("AIR,CARBURANT,"); "" for no row or a query that
  // did not run.
  //   SELECT DISTINCT FAMILLE FROM JDD WHERE NOM_GPC2_VEH = '<p_sVehicule>'
  // Traces "BdD_JDD::getFamilleFromVehicule\n"; once the query ran, per row
  // "getFamilleFromVehicule::szVal:'", the family, "'\n", then
  // "getFamilleFromVehicule::famileVehicule:'", the list, "'\n" (also for
  // no row).
  VANTOREL_API std::string getFamilleFromVehicule(std::string p_sVehicule);

 private:
  // Both fault-code lookups: `entryText`, then `select` followed by the
  // conditions, `column` of the one distinct row, or "".
  std::string faultCodeValue(const char* entryText, const char* select, const char* column,
                             const std::string& code, const std::string& ecu,
                             const std::string& vehicle);
};

#endif  // VANTOREL_LOOKUPS_FAULTS_BDD_JDD_H_
