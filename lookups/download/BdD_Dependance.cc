#include "BdD_Dependance.h"

#include <algorithm>

#include "NumberText.h"
#include "SqlText.h"
#include "Trace.h"

int BdD_Dependance::isSystemUsingGdC(const std::string& p_sNomInterne, const std::string& p_sIEA) {
  Trace("BdD_Dependance::isSystemUsingGdC: ", p_sNomInterne, ", ", p_sIEA, "\n");
  if (!isOpen() || !makeQueryObject()) return 0;
  const std::string sql = SqlText("SELECT NOMINTERNE, IEA FROM depend\r\n WHERE NOMINTERNE = '",
                                  quoted(p_sNomInterne), "' AND IEA = '", quoted(p_sIEA), "'\r\n");
  TraceMessage(sql);
  int result = 0;
  if (m_pctTable->ExecQuery(sql.c_str()) == 1) {
    TraceMessage("Requete OK\n");
    result = m_pctTable->GetRecordCount() > 0 ? 1 : 0;
  }
  destroyQueryObject();
  return result;
}

int BdD_Dependance::getDependancies(const std::string& p_sVehicule, const std::string& p_sIEA,
                                    int& p_iNbIEAs, std::string& p_sIEAs) {
  Trace("BdD_Dependance::getDependancies: ", p_sVehicule, ", ", p_sIEA, "\n");
  if (!isOpen() || !makeQueryObject()) return 0;
  const auto fail = [&] {
    p_iNbIEAs = 0;
    p_sIEAs.clear();
    destroyQueryObject();
    return 0;
  };

  const std::string system =
      SqlText("SELECT VEHICULE, IEA, IDGRPIEA FROM depend WHERE VEHICULE = '", quoted(p_sVehicule),
              "' AND IEA ='", quoted(p_sIEA), "'");
  TraceMessage(system);
  if (m_pctTable->ExecQuery(system.c_str()) != 1) return fail();
  TraceMessage("Requete OK\n");
  // -1 (no row) and 2 or more (the system listed twice) both fail.
  if (m_pctTable->GetRecordCount() != 1) return fail();
  m_pctTable->MoveFirst();
  float group = 0;
  m_pctTable->GetFloatValueAt(group, "IDGRPIEA");
  const std::string groupId = TwoDecimalsText(group);
  Trace("IdGrpIEA: ", groupId, "\n");

  const std::string members =
      SqlText("SELECT VEHICULE, IEA, IDGRPIEA FROM depend WHERE VEHICULE = '", quoted(p_sVehicule),
              "' AND IDGRPIEA = '", twoDecimals(group), "'");
  Trace("Requete 2: ", members, "\n");
  if (m_pctTable->ExecQuery(members.c_str()) != 1) return fail();
  TraceMessage("Requete OK\n");
  // A result without rows counts -1: that is no system, reported as 0.
  p_iNbIEAs = std::max(m_pctTable->GetRecordCount(), 0);
  m_pctTable->MoveFirst();
  p_sIEAs.clear();
  for (int row = 0; row < p_iNbIEAs; ++row) {
    std::string name;
    m_pctTable->GetStringValueAt(name, "IEA");
    p_sIEAs += name;
    p_sIEAs += '|';
    m_pctTable->MoveNext();
  }
  Trace("Reponse: ", p_sIEAs, "\n");
  destroyQueryObject();
  return 1;
}
