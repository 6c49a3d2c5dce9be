/*
 * Looks up fault-code data with SQL built from the caller's keys, which pass through quoted before
 * they enter the text. The phrase and family lookups both go through faultCodeValue and differ
 * only in entry text and selected column. The phase and vehicle lookups run their own query,
 * because one takes just the first row and the other joins every row into a list. The instance
 * must be opened first, or the lookups give 0 or empty text.
 */
#include "BdD_JDD.h"

#include "QueryObject.h"
#include "SqlText.h"
#include "Trace.h"

int BdD_JDD::getJDDPhase(const std::string& p_sNomInterne) {
  return guarded(0, {}, [&] {
    QueryObject query(*this);
    if (!startQuery("BdD_JDD::getJDDPhase\n", false, query)) return 0;
    int phase = 0;
    const bool read = Attempt([&] {
      if (!query.run(SqlBuffer("SELECT JDD_P1 FROM INTNAME WHERE NOM_INT = '",
                               quoted(p_sNomInterne), "'")) ||
          !query.hasRows()) {
        return false;
      }
      // No ORDER BY is given, so with several rows for a name the engine's row order picks the
      // flag: rows true then false give 1.
      query.first();
      query.readFlag("JDD_P1", phase);
      return true;
    });
    return read ? phase : 0;
  });
}

std::string BdD_JDD::getPhraseCodeDefaut(const std::string& p_sCodeDefaut,
                                         const std::string& p_sCodeUCE,
                                         const std::string& p_sVehicule) {
  return faultCodeValue("BdD_JDD::getCodeDefautPhrase\n",
                        "SELECT DISTINCT LIBELLE FROM JDD WHERE PCODE = '", "LIBELLE",
                        p_sCodeDefaut, p_sCodeUCE, p_sVehicule);
}

std::string BdD_JDD::getFamilleCodeDefaut(const std::string& p_sCodeDefaut,
                                          const std::string& p_sCodeUCE,
                                          const std::string& p_sVehicule) {
  return faultCodeValue("BdD_JDD::getCodeDefautFamille\n",
                        "SELECT DISTINCT FAMILLE FROM JDD WHERE PCODE = '", "FAMILLE",
                        p_sCodeDefaut, p_sCodeUCE, p_sVehicule);
}

// The conditions come in the order fault code, vehicle, ECU, which is not
// the order of the parameters; no blank stands before either AND.
std::string BdD_JDD::faultCodeValue(const char* entryText, const char* select, const char* column,
                                    const std::string& code, const std::string& ecu,
                                    const std::string& vehicle) {
  // Declared outside the lambda because guarded's integer result is dropped here; the text is all
  // the caller gets.
  std::string value;
  guarded(0, {&value}, [&] {
    return lookupSingleRowWithEntry(entryText,
                                    Sql(select, quoted(code), "'", "AND NOM_GPC2_VEH = '",
                                        quoted(vehicle), "'", "AND CODE_UCE = '", quoted(ecu), "'"),
                                    column, value);
  });
  return value;
}

std::string BdD_JDD::getFamilleFromVehicule(std::string p_sVehicule) {
  std::string families;
  guarded(0, {&families}, [&] {
    QueryObject query(*this);
    if (!startQuery("BdD_JDD::getFamilleFromVehicule\n", false, query)) return 0;
    // The rows are read before the traces that show them.
    StringArray values;
    if (!Attempt([&] {
          if (!query.run(SqlBuffer("SELECT DISTINCT FAMILLE FROM JDD WHERE NOM_GPC2_VEH = '",
                                   quoted(p_sVehicule), "'"))) {
            return false;
          }
          query.forEachRow([&] {
            values.push_back(query.text("FAMILLE"));
            families += values.back();
            families += ',';
          });
          return true;
        })) {
      // A failure part-way through the rows may leave families half filled, such as "AIR,";
      // clearing it gives the caller the whole list or nothing.
      families.clear();
      return 0;
    }
    for (const std::string& family : values) {
      Trace("getFamilleFromVehicule::szVal:'", family, "'\n");
    }
    Trace("getFamilleFromVehicule::famileVehicule:'", families, "'\n");
    return 1;
  });
  return families;
}
