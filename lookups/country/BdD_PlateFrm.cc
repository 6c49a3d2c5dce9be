/*
 * Reads one platform's application code and two mail fields with a single query, relying on
 * inherited helpers for the failure traces.
 */
#include "BdD_PlateFrm.h"

#include "QueryObject.h"
#include "SqlText.h"
#include "Trace.h"

int BdD_PlateFrm::getPfInfo(const std::string& p_sPf, std::string& p_sCodeApp, std::string& p_sMail,
                            std::string& p_sMailCompl) {
  return guarded(0, {&p_sMail, &p_sMailCompl, &p_sCodeApp}, [&] {
    // Traced before the lookup, so a call on a closed instance shows it too.
    Trace("BdD_PlateFrm::getPfInfo: '", p_sPf, "'\n");
    return lookupPrefixed(
        {"BdD_PlateFrm::getPfInfo: ", 1},
        Sql("SELECT PF, CODE_APP, MAIL, MAIL_COMPL FROM PLATEFRM WHERE PF = '", quoted(p_sPf), "'"),
        {&p_sMail, &p_sMailCompl, &p_sCodeApp}, "", [&](QueryObject& row) {
          // Runs only when a row was found; P2's two rows give APP2a, the first.
          row.read("MAIL", p_sMail);
          row.read("MAIL_COMPL", p_sMailCompl);
          row.read("CODE_APP", p_sCodeApp);
          Trace("BdD_PlateFrm::getPfInfo: OK '", p_sMail, "' '", p_sMailCompl, "' '", p_sCodeApp,
                "'\n");
        });
  });
}
