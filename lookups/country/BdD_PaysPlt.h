// BdD_PaysPlt: countries, the platform of a country and language, the
// dictionary of a country and the languages of a country (table Pays_plt,
// one row per country, platform and language).
//
//   BdD_PaysPlt countries;
//   countries.open(databaseDirectory);
//   std::string platform;
//   countries.getNomPf("BE", "NL", platform);  // "PF_EUR_NORD"
//   StringArray languages;
//   countries.getListeLanguesPourUnPays("BE", "GB", languages);  // FR, NL, GB
//
// Keys are compared as given (single quotes doubled, nothing trimmed, case
// kept). The three single-value methods trace with their name as prefix
// ("BdD_PaysPlt::getNomPf: Erreur isOpen=FALSE\n"); the two list methods
// with the short pattern ("erreur1\n", "erreur2\n", "Requete KO\n",
// "Requete OK\n").
#ifndef VANTOREL_LOOKUPS_COUNTRY_BDD_PAYSPLT_H_
#define VANTOREL_LOOKUPS_COUNTRY_BDD_PAYSPLT_H_

#include <string>

#include "Requete_BdD.h"
#include "VantorelApi.h"

class BdD_PaysPlt : public Requete_BdD {
 public:
  // SELECT PF PF, CODE_LGE LG FROM Pays_plt WHERE CODE_PAY = '<p_sCodePays>'
  // One row: its PF, whatever its language. Several rows: the PF of the
  // first row whose LG is exactly p_sCodeLangue; where none has it (or its
  // PF is empty), "COV" for the language "GB", else
  // getNomPfPourUneLangue(p_sCodeLangue) on this instance, "" when that
  // fails. No row: "". 1 in these cases, p_sNomPf holding the answer.
  // A query that did not run: p_sNomPf = "", 0. Closed instance or no query
  // object: 0, p_sNomPf unchanged.
  // Traces "BdD_PaysPlt::getNomPf: '", p_sCodePays, "'\n" first, then
  // "BdD_PaysPlt::getNomPf: Erreur isOpen=FALSE\n" or "...Erreur allocation
  // table\n" on the early failures; after the query the name is spelt with a
  // capital F: "BdD_PaysPlt::getNomPF: OK '", p_sNomPf, "'\n" for one row,
  // "BdD_PaysPlt::getNomPF: process KO\n" for none, "BdD_PaysPlt::getNomPF:
  // Erreur requete KO\n". Several rows add only the fall-back's traces.
  VANTOREL_API int getNomPf(const std::string& p_sCodePays, const std::string& p_sCodeLangue,
                            std::string& p_sNomPf);

  // SELECT PF PF FROM Pays_plt WHERE CODE_LGE = '<p_sCodeLangue>'
  // One row or more: the first row's PF, traced
  // "BdD_PaysPlt::getNomPfPourUneLangue: OK '", p_sNomPf, "'\n", 1. No row:
  // p_sNomPf = "", "...process KO\n", 1. A query that did not run:
  // p_sNomPf = "", "...Erreur requete KO\n", 0. Closed instance or no query
  // object: the frame's trace, 0, p_sNomPf unchanged. No entry trace.
  VANTOREL_API int getNomPfPourUneLangue(const std::string& p_sCodeLangue, std::string& p_sNomPf);

  // SELECT NOM_DICO FROM Pays_plt WHERE CODE_PAY = '<p_sCodePays>'
  // A query that ran: NOM_DICO of its first row, whatever the row count,
  // traced "BdD_PaysPlt::getPaysDico: OK '", p_sNomDico, "'\n", 1; for a
  // country without rows the engine's value of a result without rows ("").
  // A query that did not run: p_sNomDico = "", "...Erreur requete KO\n", 0.
  // Closed instance ("...Erreur isOpen=FALSE\n") or no query object (no
  // trace): 0, p_sNomDico unchanged. Traces "BdD_PaysPlt::getPaysDico: '",
  // p_sCodePays, "'\n" first.
  VANTOREL_API int getPaysDico(const std::string& p_sCodePays, std::string& p_sNomDico);

  // SELECT DISTINCT CODE_PAY FROM Pays_plt
  // Empties p_tvsPays first, then appends CODE_PAY of every row in the
  // engine's order; 1 when the query ran (the array may stay empty), 0
  // otherwise with the array empty. Traces "BdD_PaysPlt::getListePays\n",
  // then "Requete OK\n", each code followed by "|", and "\n".
  VANTOREL_API int getListePays(StringArray& p_tvsPays);

  // SELECT PF PF, CODE_LGE LG FROM Pays_plt WHERE CODE_PAY = '<p_sCodePays>'
  // Empties p_tvsLangues first, then appends LG of every row in the
  // engine's order (a language on two platforms twice), and p_sCodeLangue
  // at the end when no element equals it; 1 when the query ran, 0 otherwise
  // with the array empty. Traces "BdD_PaysPlt::getListeLanguesToPays\n",
  // then "Requete OK\n", each language followed by "|", the appended
  // language (no "|"), and "\n".
  VANTOREL_API int getListeLanguesPourUnPays(const std::string& p_sCodePays,
                                             const std::string& p_sCodeLangue,
                                             StringArray& p_tvsLangues);
};

#endif  // VANTOREL_LOOKUPS_COUNTRY_BDD_PAYSPLT_H_
