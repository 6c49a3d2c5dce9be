#include "BdD_Compatibilite.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "BdD_Dependance.h"
#include "NumberText.h"
#include "QueryObject.h"
#include "SqlText.h"
#include "Trace.h"

namespace {

using FloatArray = std::vector<float>;
// Element i is the current level of system i, or nothing when it could not
// be read.
using CurrentLevels = std::vector<std::optional<float>>;

// The caller's arguments: element i of each array describes system i.
struct Systems {
  const std::string& vehicle;
  const StringArray& names;
  const StringArray& refHard;
  const StringArray& refSoft;
  const StringArray& fsavs;
};

bool Contains(const FloatArray& groups, float group) {
  return std::find(groups.begin(), groups.end(), group) != groups.end();
}

bool IsCallersSystem(const Systems& systems, const std::string& name) {
  return std::find(systems.names.begin(), systems.names.end(), name) != systems.names.end();
}

// Appends what the group and level queries add after the vehicle's literal;
// it closes that literal first. An unknown software reference or FSAV name
// (an empty text or its marker) adds no condition.
void AppendIdentification(SqlBuffer& sql, const Systems& systems, std::size_t i) {
  sql.add("' AND SYSTEME = '", quoted(systems.names[i]), "' AND REFHARD = '",
          quoted(systems.refHard[i]));
  const std::string& soft = systems.refSoft[i];
  if (!soft.empty() && soft != "$RS$ABSENT") sql.add("' AND REFSOFT = '", quoted(soft));
  const std::string& fsav = systems.fsavs[i];
  if (!fsav.empty() && fsav != "-1-1-1-1-1") sql.add("' AND FSAVE = '", quoted(fsav));
  sql.add("'");
}

// Step 1: the groups of each system's rows, duplicates kept; a system whose
// query fails or finds no row gets no list.
std::vector<FloatArray> ReadGroupLists(QueryObject& query, const Systems& systems) {
  std::vector<FloatArray> groupLists;
  for (std::size_t i = 0; i < systems.names.size(); ++i) {
    SqlBuffer sql("SELECT GROUPE, NIVEAU FROM COMPAT WHERE VEHICULE = '", quoted(systems.vehicle));
    AppendIdentification(sql, systems, i);
    if (!query.run(sql)) {
      TraceMessage("checkCompatibility erreur requete\n");
      continue;
    }
    if (!query.hasRows()) {
      TraceMessage("checkCompatibility erreur nb record\n");
      continue;
    }
    TraceMessage("Groupe et niveau extraits\n");
    FloatArray groups;
    query.forEachRow([&] {
      float group = 0;
      query.read("GROUPE", group);
      groups.push_back(group);
      Trace("l_fTmp=", integerPart(group), "\n");
      float level = 0;
      query.read("NIVEAU", level);
      Trace("l_tvfNiveaui=", integerPart(level), "\n");
    });
    groupLists.push_back(std::move(groups));
  }
  return groupLists;
}

// Step 2: the groups of the first list found in every list, in order of
// first appearance, each once.
FloatArray CommonGroups(const std::vector<FloatArray>& groupLists) {
  FloatArray l_fGroupesCommuns;
  if (groupLists.empty()) return l_fGroupesCommuns;
  for (float group : groupLists.front()) {
    Trace("l_fGroupe_i=", integerPart(group), "\n");
    const bool inEveryList =
        std::all_of(groupLists.begin(), groupLists.end(),
                    [group](const FloatArray& groups) { return Contains(groups, group); });
    if (!inEveryList) {
      TraceMessage("Calculo j n'appartient pas au groupe l_fGroupe_i\n");
      continue;
    }
    if (!Contains(l_fGroupesCommuns, group)) l_fGroupesCommuns.push_back(group);
    Trace("l_fGroupesCommuns ajout=", integerPart(group), "\n");
  }
  return l_fGroupesCommuns;
}

// Step 3: the dependency group of the first system, read on the private
// connection and traced only. `dependance` must be closed; the caller
// destroys it.
void TraceDependencies(BdD_Dependance& dependance, const Systems& systems) {
  dependance.open("");
  // Named after the trace text that shows it; a local, not a field.
  int m_iNbFamilles = 0;
  std::string l_sIEAs;
  dependance.getDependancies(systems.vehicle, systems.names[0], m_iNbFamilles, l_sIEAs);
  Trace("p_tvsIEAs[0] =", systems.names[0], "\n", "m_iNbFamilles =", decimal(m_iNbFamilles), "\n",
        "l_sIEAs =", l_sIEAs, "\n");
}

// Whether COMPAT lists, in the group `sql` asks for, a system the caller did
// not pass. A query that fails or finds no row shows none.
bool ListsForeignSystem(QueryObject& query, const SqlBuffer& sql, const Systems& systems) {
  if (!query.run(sql)) return false;
  TraceMessage("Requete OK\n");
  if (!query.hasRows()) return false;
  TraceMessage("m_pctTable->GetRecordCount() > 0\n");
  bool foreign = false;
  query.forEachRow([&] {
    const std::string name = query.text("SYSTEME");
    Trace("systeme a teste =", name, "\n");
    foreign = !IsCallersSystem(systems, name);
    if (foreign) Trace("ce systeme n'existe pas\n", "suppression du groupe\n");
    return !foreign;
  });
  return foreign;
}

// Step 4: drops every common group that holds a foreign system. Removal is
// by position: the group after a removed one moves into its place and is
// tested next.
void RemoveGroupsWithForeignSystems(QueryObject& query, const Systems& systems,
                                    FloatArray& l_fGroupesCommuns) {
  std::size_t position = 0;
  while (position < l_fGroupesCommuns.size()) {
    const SqlBuffer sql("SELECT DISTINCT SYSTEME FROM COMPAT WHERE VEHICULE = '",
                        quoted(systems.vehicle),
                        "' AND GROUPE = ", integerPart(l_fGroupesCommuns[position]));
    TraceMessage(sql.c_str());
    if (ListsForeignSystem(query, sql, systems)) {
      l_fGroupesCommuns.erase(l_fGroupesCommuns.begin() + position);
    } else {
      ++position;
    }
  }
}

// Step 6: each system's level in the group, from the first row of its level
// query. A level is taken only from a row that exists, and an unread one
// stays marked as such at its own position, so that no file is ever chosen
// against another system's level or an invented one.
CurrentLevels ReadCurrentLevels(QueryObject& query, const Systems& systems, float group) {
  CurrentLevels levels;
  for (std::size_t i = 0; i < systems.names.size(); ++i) {
    SqlBuffer sql("SELECT NIVEAU FROM COMPAT WHERE VEHICULE = '", quoted(systems.vehicle));
    AppendIdentification(sql, systems, i);
    sql.add(" AND GROUPE = ", integerPart(group));
    std::optional<float> current;
    if (query.run(sql) && query.table().MoveFirst() == 1) {
      float level = 0;
      query.read("NIVEAU", level);
      current = level;
      Trace("ajout niveau:", integerPart(level), "\n");
    }
    levels.push_back(current);
  }
  return levels;
}

// Step 7 for one system, on the rows of its choice query, highest level
// first: adds its field to p_sFichiers unless the rows run out undecided.
void ChooseFile(QueryObject& query, float currentLevel, const std::string& fsav,
                std::string& p_sFichiers, int& p_iTelechargeable) {
  // A name of fewer than 4 characters has no part before a 4-character
  // extension, so it matches no row (an empty FSAVE included).
  const bool hasNamePart = fsav.size() >= 4;
  const std::string namePart = hasNamePart ? fsav.substr(0, fsav.size() - 4) : std::string();
  std::string rowFsav;
  std::string file;
  query.forEachRow([&] {
    float candidate = 0;
    query.read("NIVEAU", candidate);
    Trace("l_fTmp: ", integerPart(candidate), "\n", "l_NiveauFamGrp: ", integerPart(currentLevel),
          "\n");
    if (currentLevel >= candidate) {
      TraceMessage("Calculo non telechargeable\n");
      p_sFichiers += '|';
      return false;
    }
    query.read("FSAVE", rowFsav);
    Trace("p_tvsFSAVs[i]: ", fsav, "\n",
          "p_tvsFSAVs[i].substr(0,p_tvsFSAVs[i].length()-4): ", namePart, "\n",
          "l_tcFSAV: ", rowFsav, "\n");
    if (hasNamePart && namePart == rowFsav) {
      Trace("Meilleur niveau: ", integerPart(candidate), "\n");
      p_iTelechargeable = 1;
      query.read("NOMDUFICHI", file);
      p_sFichiers += file;
      p_sFichiers += '|';
      return false;
    }
    TraceMessage("Enregistrement suivant\n");
    return true;
  });
}

// Steps 6 and 7 with the single common group. false when a choice query
// failed or found no row: the caller then ends with "" and 0.
bool ChooseFiles(QueryObject& query, const Systems& systems, float group, std::string& p_sFichiers,
                 int& p_iTelechargeable) {
  TraceMessage("checkCompatibility groupe commun OK\n");
  Trace("groupe commun =", integerPart(group), "\n");
  const CurrentLevels levels = ReadCurrentLevels(query, systems, group);

  p_iTelechargeable = 0;
  p_sFichiers.clear();
  for (std::size_t i = 0; i < systems.names.size(); ++i) {
    const SqlBuffer sql("SELECT NIVEAU, NOMDUFICHI, FSAVE FROM COMPAT WHERE VEHICULE = '",
                        quoted(systems.vehicle), "' AND SYSTEME = '", quoted(systems.names[i]),
                        "' AND REFHARD = '", quoted(systems.refHard[i]), "'",
                        " AND GROUPE = ", integerPart(group), " ", "ORDER BY NIVEAU DESC");
    if (!query.run(sql)) {
      TraceMessage("checkCompatibility erreur requete 2\n");
      return false;
    }
    if (!query.hasRows()) {
      TraceMessage("checkCompatibility erreur nb record 2\n");
      return false;
    }
    // The choice query still ran, so that a system without rows ends the
    // check as for every system; without a current level none of its rows
    // can be judged higher, so it is not downloaded.
    if (!levels[i]) {
      TraceMessage("Calculo non telechargeable\n");
      p_sFichiers += '|';
      continue;
    }
    ChooseFile(query, *levels[i], systems.fsavs[i], p_sFichiers, p_iTelechargeable);
  }
  TraceMessage("checkCompatibility OK\n");
  return true;
}

}  // namespace

int BdD_Compatibilite::checkCompatibility(const std::string& p_sVehicule,
                                          const StringArray& p_tvsIEAs,
                                          const StringArray& p_tvsRefHard,
                                          const StringArray& p_tvsRefSoft,
                                          const StringArray& p_tvsFSAVs, std::string& p_sFichiers,
                                          int& p_iTelechargeable) {
  const auto nothingToDownload = [&] {
    p_sFichiers.clear();
    p_iTelechargeable = 0;
    return 1;
  };
  return guarded(
      [&] {
        TraceMessage("BdD_Compatibilite::checkCompatibility\n");
        if (!isOpen()) return 0;
        const std::size_t count = p_tvsIEAs.size();
        if (p_tvsRefHard.size() < count || p_tvsRefSoft.size() < count ||
            p_tvsFSAVs.size() < count) {
          // A system without all three references cannot be identified:
          // refuse the whole check rather than guess, and download nothing.
          TraceMessage("checkCompatibility erreur : tableaux trop courts\n");
          return nothingToDownload();
        }
        // The private connection is declared before the query object's
        // guard, so that it is destroyed after the query object on every
        // return. Without a first system there is nothing to ask it.
        BdD_Dependance dependance;
        QueryObject query(*this);
        if (!query.make()) return 0;
        const Systems systems{p_sVehicule, p_tvsIEAs, p_tvsRefHard, p_tvsRefSoft, p_tvsFSAVs};

        FloatArray l_fGroupesCommuns = CommonGroups(ReadGroupLists(query, systems));
        if (count > 0) TraceDependencies(dependance, systems);
        RemoveGroupsWithForeignSystems(query, systems, l_fGroupesCommuns);

        bool chosen = false;
        if (l_fGroupesCommuns.size() == 1) {
          chosen = ChooseFiles(query, systems, l_fGroupesCommuns.front(), p_sFichiers,
                               p_iTelechargeable);
        } else {
          Trace("checkCompatibility erreur : nb groupe commun = ",
                decimal(static_cast<long>(l_fGroupesCommuns.size())), "\n");
        }
        if (!chosen) nothingToDownload();
        return 1;
      },
      [&] {
        // Whatever stops the check on the way (memory that ran out) answers
        // as a check that could not start, with nothing to download: its
        // verdict would rest on queries that did not run.
        nothingToDownload();
        return 0;
      });
}
