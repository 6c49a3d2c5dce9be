/*
 * Builds the single list of lookups, each a name, a summary and a set of callables that MakeLookup
 * generates from a member function pointer. A caller walks the list or gets one entry from
 * FindLookup, fills one Value per parameter and calls the entry; inputs are read from those values
 * and outputs written back into them. Entries keep no instance between calls: the callables make a
 * fresh one or use the one handed in. Two derived structs join a pair of dependent calls into one
 * method, so that the pair fits the same scheme. The list is constant once built, so pointers into
 * it stay valid.
 */
#include "LookupTable.h"

#include "LookupCall.h"
// The umbrella alone, so that a lookup that is in this table but missing
// from Vantorel.h does not compile.
#include "Vantorel.h"

namespace {

// The two-step lookups as one command each: a fresh instance per command
// could hold no query object from one command to the next, so both steps
// run on one instance, answered as a flag method answers.
struct LectDefCompatibilitySteps : BdD_LectDefCompatibility {
  // Being declared in the derived struct, the method gives its member pointer this struct as
  // class, so lookup_call::Call constructs a LectDefCompatibilitySteps and the cast in CallOn
  // matches the object. The signature alone gives the entry two text inputs, a number output and a
  // status result; adding a parameter here means adding a name in the table, or MakeLookup's
  // static_assert stops the build.
  int runQueryGetValue(const std::string& p_sSql, const std::string& p_sColonne, int& p_iFlag) {
    // Kept in a local because C++ does not fix the order in which function arguments are
    // evaluated: with both calls written inside bothSteps(), getValue could run before runQuery.
    const int ran = runQuery(p_sSql);
    // getValue is called whatever runQuery returned, and bothSteps makes one status out of the two
    // results. p_iFlag is bound to the flag of the third Value, so what is left there is what
    // RunLookup prints.
    return bothSteps(ran, getValue(p_sColonne, p_iFlag));
  }
};
// Follows the same scheme for a getValue that takes no column name, so the entry has two
// parameters: the SQL text in values[0] and the flag in values[1].
struct SatelliteEcuSteps : BdD_SatelliteECU {
  int runQueryGetValue(const std::string& p_sSql, int& p_iFlag) {
    // A separate statement for the same reason as above: the query has to come before getValue.
    const int ran = runQuery(p_sSql);
    return bothSteps(ran, getValue(p_iFlag));
  }
};

}  // namespace

// The first call builds the table and later calls return the same object; C++ guarantees a single
// initialization even when several threads arrive together. Being local to the function, it is
// also ready for code that runs during static initialization. The order of the entries is the
// order in which the list command prints them.
const std::vector<LookupEntry>& LookupTable() {
  // The names follow the method's parameters in order, while the source gives a table and one
  // column per input, outputs skipped. An empty column marks an input with no column to take it
  // from: getCodeVehicule has "" for its select-list prefix, then NOMVEH. getListePays names a
  // table but no column, having no input. An entry without a source must have an input called
  // p_sSql, or the conformance test fails. Summaries end without a period because WriteLookupHelp
  // adds one.
  static const std::vector<LookupEntry> table = {
      // Vehicle identification
      MakeLookup<&BdD_Bureau::getVehicule>("BdD_Bureau::getVehicule",
                                           "name of a vehicle code (BUR_VEH)",
                                           {"p_sCodeVeh", "p_sNomVeh"}, {"BUR_VEH", {"CODE_VEH"}}),
      MakeLookup<&BdD_Bureau::getNomInterneVehicule>(
          "BdD_Bureau::getNomInterneVehicule", "internal name of a vehicle code (BUR_VEH)",
          {"p_sCodeVeh", "p_sNomInterne"}, {"BUR_VEH", {"CODE_VEH"}}),
      MakeLookup<&BdD_Bureau::getLangue>(
          "BdD_Bureau::getLangue", "name of a language code (BUR_LANG)",
          {"p_sCodeLangue", "p_sLangue"}, {"BUR_LANG", {"CODE_LANG"}}),
      MakeLookup<&BdD_Bureau::getCodeJava>(
          "BdD_Bureau::getCodeJava", "code of a language name (BUR_LANG)",
          {"p_sCodeLangue", "p_sLangue"}, {"BUR_LANG", {"LANGUE"}}),
      MakeLookup<&BdD_CodeIma::getCodeVehicule>(
          "BdD_CodeIma::getCodeVehicule",
          "code of a vehicle name, the first of several; a select-list prefix before it (CODE_IMA)",
          {"p_sSelect", "p_sNomVeh", "p_sCodeVeh"}, {"CODE_IMA", {"", "NOMVEH"}}),
      MakeLookup<&BdD_CodeAssocieVIN::getCodeSilhouette_Projet>(
          "BdD_CodeAssocieVIN::getCodeSilhouette_Projet",
          "project and outline codes of a VIN, narrowed by the internal name (CODEPRJT)",
          {"p_sVIN", "p_sIntName", "p_sCodeProjet", "p_sCodeSilhouette"},
          {"CODEPRJT", {"VIN_VEH", "INTNAME"}}),
      MakeLookup<&BdD_IntName::getNomInterneViaDAM>(
          "BdD_IntName::getNomInterneViaDAM",
          "internal name of a type code at a DAM number, else the type code (INTNAME)",
          {"p_sTypeCom", "p_lDAM", "p_sNomInt"}, {"INTNAME", {"TYPE_COM", "DAM_MIN"}}),
      MakeLookup<&BdD_IntName::isSchematiqueAvailable>(
          "BdD_IntName::isSchematiqueAvailable",
          "whether schematics exist for a type code at a DAM number (SCHEMNET=, INTNAME)",
          {"p_sTypeCom", "p_lDAM"}, {"INTNAME", {"TYPE_COM", "DAM_MIN"}}),
      MakeLookup<&BdD_Fournisseur::getNomFournisseur>("BdD_Fournisseur::getNomFournisseur",
                                                      "name of a supplier code (FOURNISS)",
                                                      {"p_sCode", "p_sNom"}, {"FOURNISS", {"F"}}),
      MakeLookup<&BdD_FindIDX::getRadicalIDX>(
          "BdD_FindIDX::getRadicalIDX", "index radical of an ECU of a vehicle ('FINDIDX.DB')",
          {"strVehCodeName", "strCalcName", "strRadicalIDX"}, {"FINDIDX", {"VEHICULE", "CALC"}}),

      // ECU software download
      ParallelLists(MakeLookup<&BdD_Compatibilite::checkCompatibility>(
          "BdD_Compatibilite::checkCompatibility",
          "the one compatibility group of a vehicle's ECUs and the file to download into each "
          "(COMPAT)",
          {"p_sVehicule", "p_tvsIEAs", "p_tvsRefHard", "p_tvsRefSoft", "p_tvsFSAVs", "p_sFichiers",
           "p_iTelechargeable"},
          {"COMPAT", {"VEHICULE", "SYSTEME", "REFHARD", "REFSOFT", "FSAVE"}})),
      MakeLookup<&BdD_Dependance::isSystemUsingGdC>(
          "BdD_Dependance::isSystemUsingGdC",
          "whether an internal name is listed with a system (depend)", {"p_sNomInterne", "p_sIEA"},
          {"depend", {"NOMINTERNE", "IEA"}}),
      MakeLookup<&BdD_Dependance::getDependancies>(
          "BdD_Dependance::getDependancies",
          "the systems that share a system's dependency group in a vehicle (depend)",
          {"p_sVehicule", "p_sIEA", "p_iNbIEAs", "p_sIEAs"}, {"depend", {"VEHICULE", "IEA"}}),
      MakeLookup<&BdD_TypeTchgt::getTypeTelechargement>(
          "BdD_TypeTchgt::getTypeTelechargement", "download type of an ECU of a vehicle (CALCTLCH)",
          {"p_sVehicule", "p_sNomEcu", "p_sTypeTchgt"}, {"CALCTLCH", {"VEHICULE", "NOMECU"}}),
      MakeLookup<&BdD_DescripTchgt::getDescriptionTelechargement>(
          "BdD_DescripTchgt::getDescriptionTelechargement",
          "description of a download by vehicle, FSAV, edition and REFLOG (DESCTLCH)",
          {"p_sVehicule", "p_sFSAV", "p_sEdition", "p_sRefLog", "p_sDescription"},
          {"DESCTLCH", {"VEHICULE", "FSAV", "EDITION", "REFLOG"}}),

      // Fault reading and menus
      MakeLookup<&BdD_JDD::getPhraseCodeDefaut>(
          "BdD_JDD::getPhraseCodeDefaut", "text of a fault code for an ECU of a vehicle (JDD)",
          {"p_sCodeDefaut", "p_sCodeUCE", "p_sVehicule"},
          {"JDD", {"PCODE", "CODE_UCE", "NOM_GPC2_VEH"}}),
      MakeLookup<&BdD_JDD::getFamilleCodeDefaut>(
          "BdD_JDD::getFamilleCodeDefaut", "family of a fault code for an ECU of a vehicle (JDD)",
          {"p_sCodeDefaut", "p_sCodeUCE", "p_sVehicule"},
          {"JDD", {"PCODE", "CODE_UCE", "NOM_GPC2_VEH"}}),
      MakeLookup<&BdD_JDD::getFamilleFromVehicule>("BdD_JDD::getFamilleFromVehicule",
                                                   "every fault family of a vehicle (JDD)",
                                                   {"p_sVehicule"}, {"JDD", {"NOM_GPC2_VEH"}}),
      MakeLookup<&BdD_JDD::getJDDPhase>("BdD_JDD::getJDDPhase",
                                        "JDD_P1 flag of an internal name (INTNAME)",
                                        {"p_sNomInterne"}, {"INTNAME", {"NOM_INT"}}),
      MakeLookup<&BdD_MenuLectDef::getNomMenu>(
          "BdD_MenuLectDef::getNomMenu",
          "fault-reading menu of an ECU of a vehicle, narrowed by engine type, else the generic "
          "row (MENU_DEF)",
          {"p_sNomInterne", "p_sCalculo", "p_sTypeMoteur", "p_sMenu"},
          {"MENU_DEF", {"NOMINTERNE", "CALCULO", "TYPEMOTEUR"}}),
      MakeLookup<&BdD_LectDefCompatibility::isNewLectDefEcuCompatible>(
          "BdD_LectDefCompatibility::isNewLectDefEcuCompatible",
          "whether the new fault reading suits a vehicle's ECUs, else the GEN row (LECTDEF)",
          {"p_sVehicule", "p_iFlag"}, {"LECTDEF", {"VEH"}}),
      MakeLookup<&BdD_LectDefCompatibility::isNewLectDefVehCompatible>(
          "BdD_LectDefCompatibility::isNewLectDefVehCompatible",
          "whether the new fault reading suits a vehicle, else the GEN row (LECTDEF)",
          {"p_sVehicule", "p_iFlag"}, {"LECTDEF", {"VEH"}}),
      MakeLookup<&LectDefCompatibilitySteps::runQueryGetValue>(
          "BdD_LectDefCompatibility::runQuery+getValue",
          "runQuery on an SQL text, then getValue of a logical column, VEH 'GEN' row skipped "
          "(LECTDEF)",
          {"p_sSql", "p_sColonne", "p_iFlag"}),
      MakeLookup<&BdD_SatelliteECU::isSatelliteEcu>(
          "BdD_SatelliteECU::isSatelliteEcu",
          "whether an ECU family of a vehicle is a satellite, 1 without a row (SATELLIT)",
          {"p_sVehicule", "p_sFamille", "p_iFlag"}, {"SATELLIT", {"VEH", "FAMNAME"}}),
      MakeLookup<&SatelliteEcuSteps::runQueryGetValue>(
          "BdD_SatelliteECU::runQuery+getValue",
          "runQuery on an SQL text, then getValue of IS_SAT, 1 without a row (SATELLIT)",
          {"p_sSql", "p_iFlag"}),
      MakeLookup<&BdD_Famille::getLibelleFamille>(
          "BdD_Famille::getLibelleFamille",
          "label of a family for a vehicle, else its generic label (CFAMILLE)",
          {"p_sFamille", "p_sLibelle", "p_sVehicule"}, {"CFAMILLE", {"NomFamille", "VEHICULE"}}),
      MakeLookup<&BdD_Famille::LibelleFamille>(
          "BdD_Famille::LibelleFamille",
          "label of a family in the row of exactly that vehicle, \"\" for the generic row "
          "(CFAMILLE)",
          {"p_sFamille", "p_sLibelle", "p_sVehicule"}, {"CFAMILLE", {"NomFamille", "VEHICULE"}}),
      MakeLookup<&BdD_Famille::getLibellesFamilles>(
          "BdD_Famille::getLibellesFamilles", "generic labels of a list of families (CFAMILLE)",
          {"p_tvsFamilles", "p_sLibelles"}, {"CFAMILLE", {"NomFamille"}}),
      MakeLookup<&BdD_Famille::getNomBmpTGFromFamille>(
          "BdD_Famille::getNomBmpTGFromFamille", "bitmap path of a family (CFAMILLE)",
          {"p_sFamille", "p_sCheminBmp"}, {"CFAMILLE", {"NomFamille"}}),
      MakeLookup<&BdD_Menu_Lock::isLock>("BdD_Menu_Lock::isLock",
                                         "whether a menu is locked (MENULOCK)", {"p_sMenu"},
                                         {"MENULOCK", {"NAME"}}),

      // Message texts
      MakeLookup<&BdD_CodeErreurApplicatif::getPhraseCodeErreur>(
          "BdD_CodeErreurApplicatif::getPhraseCodeErreur",
          "phrase of an application error code (CODERAPP)", {"p_sCode", "p_sPhrase"},
          {"CODERAPP", {"CODE"}}),
      MakeLookup<&BdD_CodeErreur::getPhraseCodeErreur>(
          "BdD_CodeErreur::getPhraseCodeErreur", "phrase of an error code (CODEERR)",
          {"p_sCode", "p_sPhrase"}, {"CODEERR", {"CODE"}}),
      MakeLookup<&BdD_LibelleMnemo::getLibelleFromMnemo>(
          "BdD_LibelleMnemo::getLibelleFromMnemo", "phrase of a mnemonic (NOMMNEMO)",
          {"p_sMnemo", "p_sPhrase"}, {"NOMMNEMO", {"MNEMO"}}),
      MakeLookup<&BdD_CodeErreurFIAT::getPhraseCodeErreur>(
          "BdD_CodeErreurFIAT::getPhraseCodeErreur", "phrase of a FIAT error code (MSGFIAT)",
          {"p_sCode", "p_sPhrase"}, {"MSGFIAT", {"CODE"}}),
      MakeLookup<&BdD_CodeErreurMMC::getPhraseCodeErreur>(
          "BdD_CodeErreurMMC::getPhraseCodeErreur", "phrase of an MMC error code (MSGMMC)",
          {"p_sCode", "p_sPhrase"}, {"MSGMMC", {"CODE"}}),
      MakeLookup<static_cast<int (BdD_Dovuza::*)(const std::string&, std::string&)>(
          &BdD_Dovuza::getPhraseCodeErreur)>(
          "BdD_Dovuza::getPhraseCodeErreur",
          "label of a Dovuza error code, or the default phrase (STC_ERR)", {"p_sCode", "p_sPhrase"},
          {"STC_ERR", {"CODE_ERREUR"}}),
      MakeLookup<static_cast<int (BdD_Dovuza::*)(long, std::string&)>(
          &BdD_Dovuza::getPhraseCodeErreur)>(
          "BdD_Dovuza::getPhraseCodeErreur(long)",
          "label of a Dovuza error code given as a number (STC_ERR)", {"p_lCode", "p_sPhrase"},
          {"STC_ERR", {"CODE_ERREUR"}}),
      MakeLookup<&BdD_Dovuza::isPerimetreEtendu>(
          "BdD_Dovuza::isPerimetreEtendu",
          "whether an internal name is in the extended Dovuza perimeter (INTNAME)", {"p_sNomInt"},
          {"INTNAME", {"NOM_INT"}}),

      // Country, platform and language
      MakeLookup<&BdD_PaysPlt::getNomPf>(
          "BdD_PaysPlt::getNomPf",
          "platform of a country and language, with the language alone as fall-back (Pays_plt)",
          {"p_sCodePays", "p_sCodeLangue", "p_sNomPf"}, {"Pays_plt", {"CODE_PAY", "CODE_LGE"}}),
      MakeLookup<&BdD_PaysPlt::getNomPfPourUneLangue>(
          "BdD_PaysPlt::getNomPfPourUneLangue",
          "platform of the first country that has a language (Pays_plt)",
          {"p_sCodeLangue", "p_sNomPf"}, {"Pays_plt", {"CODE_LGE"}}),
      MakeLookup<&BdD_PaysPlt::getPaysDico>(
          "BdD_PaysPlt::getPaysDico", "dictionary of a country (Pays_plt)",
          {"p_sCodePays", "p_sNomDico"}, {"Pays_plt", {"CODE_PAY"}}),
      MakeLookup<&BdD_PaysPlt::getListePays>("BdD_PaysPlt::getListePays",
                                             "every country code (Pays_plt)", {"p_tvsPays"},
                                             {"Pays_plt", {}}),
      MakeLookup<&BdD_PaysPlt::getListeLanguesPourUnPays>(
          "BdD_PaysPlt::getListeLanguesPourUnPays",
          "languages of a country, a given language always among them (Pays_plt)",
          {"p_sCodePays", "p_sCodeLangue", "p_tvsLangues"}, {"Pays_plt", {"CODE_PAY", "CODE_LGE"}}),
      MakeLookup<&BdD_PlateFrm::getPfInfo>(
          "BdD_PlateFrm::getPfInfo", "application code and mail fields of a platform (PLATEFRM)",
          {"p_sPf", "p_sCodeApp", "p_sMail", "p_sMailCompl"}, {"PLATEFRM", {"PF"}}),
  };
  // The Dovuza pair shows how the signature decides the binding: the cast to (const std::string&,
  // std::string&) reads values[0].text and writes values[1].text, while the cast to (long,
  // std::string&) reads values[0].number. Without a cast the name would stand for both overloads
  // and the template argument could not be deduced.
  return table;
}

// Marks an entry whose lists must have one length, element by element. A signature cannot express
// this, so MakeLookup leaves the flag false and the table wraps the entry, as for
// checkCompatibility. It works on its own copy and returns it, which lets it be used inside the
// initializer, before the entry becomes part of the constant table. The help text of a lookup
// prints its extra line from this flag.
LookupEntry ParallelLists(LookupEntry entry) {
  entry.parallelLists = true;
  return entry;
}

// The match is on the whole name and is case-sensitive: "BdD_JDD::getJDDPhase" is found,
// "getJDDPhase" alone is not. Names therefore have to be unique, as a second entry of the same
// name would never be reached; the overload that takes a number carries "(long)" for that reason.
// The schema's readBy lists use these names too, so renaming an entry means changing them there.
const LookupEntry* FindLookup(const std::string& name) {
  // Bound by reference on purpose: the address returned below must be that of the table's element,
  // not of a loop copy that ends with the iteration.
  for (const LookupEntry& entry : LookupTable()) {
    if (name == entry.name) return &entry;
  }
  // An unknown name gives null, so the caller must test the pointer before using it. A non-null
  // one belongs to the table and must not be deleted.
  return nullptr;
}
