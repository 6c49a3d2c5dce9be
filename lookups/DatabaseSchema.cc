/*
 * Holds a constant table of database tables and columns, built on the first call and handed out by
 * reference, so that a database can be checked against what the lookups need. A table entry owns
 * its list of columns, and a column carries a set of type bits and the names of the lookups that
 * use it. The code reads no database itself: a caller walks the tables, then their columns, and
 * tests a column's real type against the bits. The entries repeat by hand what the lookups' SQL
 * says, so a changed query needs a matching change here.
 */
#include "DatabaseSchema.h"

namespace {

// For a column that a lookup compares with text, in a WHERE clause or in C++. One such use decides
// the type, even where another lookup just reads the column: getListePays merely lists CODE_PAY of
// Pays_plt, but getNomPf puts it in WHERE CODE_PAY = '...', so it is kText. The same name can
// differ between tables: PF is kText in PLATEFRM and kShown in Pays_plt, where the queries select
// it without comparing it.
constexpr unsigned kText = kSchemaText;
// The value is 2, a single bit, so a text column tested against it gives 2 & 1 = 0 and does not
// fit. With kShown the same test gives 7 & 1 = 1 and fits.
constexpr unsigned kNumber = kSchemaNumber;
// For columns used as flags. The bit is separate from kNumber, so a numeric column does not fit
// here: 4 & 2 = 0.
constexpr unsigned kLogical = kSchemaLogical;
// Read as text and never compared.
constexpr unsigned kShown = kSchemaAnyType;

}  // namespace

// Takes no arguments and has no failure result; running out of memory while the table is first
// built throws, and the next call then tries again. The order of tables and columns is the order
// written below, so a caller that reports in sequence follows the groups.
const std::vector<SchemaTable>& DatabaseSchema() {
  // Being a local static, the table is built once, on the first call, and C++ makes concurrent
  // first calls wait for it. The names are string literals, so the pointers stay valid for the
  // whole run. A column goes by its name in the table, not by the alias of a query: getNomPf reads
  // "LG", but the entry is CODE_LGE. A query that merely selects a column counts as using it:
  // getListeLanguesPourUnPays is listed under PF though it takes just the language from its rows.
  // Where a list of lookups spans several literals, the compiler joins them, so each piece but the
  // last must end in ", ".
  static const std::vector<SchemaTable> schema = {
      // Vehicle identification
      {"BUR_VEH",
       {{"CODE_VEH", kText, "BdD_Bureau::getVehicule, BdD_Bureau::getNomInterneVehicule"},
        {"NOMVEH", kShown, "BdD_Bureau::getVehicule"},
        {"NOMINTERNE", kShown, "BdD_Bureau::getNomInterneVehicule"}}},
      {"BUR_LANG",
       {{"CODE_LANG", kText, "BdD_Bureau::getLangue, BdD_Bureau::getCodeJava"},
        {"LANGUE", kText, "BdD_Bureau::getLangue, BdD_Bureau::getCodeJava"}}},
      {"CODE_IMA",
       {{"NOMVEH", kText, "BdD_CodeIma::getCodeVehicule"},
        {"CODEVEH", kShown, "BdD_CodeIma::getCodeVehicule"}}},
      {"CODEPRJT",
       {{"VIN_VEH", kText, "BdD_CodeAssocieVIN::getCodeSilhouette_Projet"},
        {"INTNAME", kText, "BdD_CodeAssocieVIN::getCodeSilhouette_Projet"},
        {"PROJECT", kShown, "BdD_CodeAssocieVIN::getCodeSilhouette_Projet"},
        {"OUTLINE", kShown, "BdD_CodeAssocieVIN::getCodeSilhouette_Projet"}}},
      {"INTNAME",
       {{"TYPE_COM", kText,
         "BdD_IntName::getNomInterneViaDAM, BdD_IntName::isSchematiqueAvailable"},
        {"DAM_MIN", kNumber,
         "BdD_IntName::getNomInterneViaDAM, BdD_IntName::isSchematiqueAvailable"},
        {"DAM_MAX", kNumber,
         "BdD_IntName::getNomInterneViaDAM, BdD_IntName::isSchematiqueAvailable"},
        {"NOM_INT", kText,
         "BdD_IntName::getNomInterneViaDAM, BdD_JDD::getJDDPhase, BdD_Dovuza::isPerimetreEtendu"},
        {"SCHEMAS", kLogical, "BdD_IntName::isSchematiqueAvailable"},
        {"JDD_P1", kLogical, "BdD_JDD::getJDDPhase"},
        {"DOVUZA_ETENDU", kLogical, "BdD_Dovuza::isPerimetreEtendu"}}},
      {"FOURNISS",
       {{"F", kText, "BdD_Fournisseur::getNomFournisseur"},
        {"NOM_FOURSS", kShown, "BdD_Fournisseur::getNomFournisseur"}}},
      {"FINDIDX",
       {{"VEHICULE", kText, "BdD_FindIDX::getRadicalIDX"},
        {"CALC", kText, "BdD_FindIDX::getRadicalIDX"},
        {"FOUR", kShown, "BdD_FindIDX::getRadicalIDX"},
        {"SYST_TYPE", kShown, "BdD_FindIDX::getRadicalIDX"},
        {"SYST", kShown, "BdD_FindIDX::getRadicalIDX"}}},

      // ECU software download
      {"COMPAT",
       {{"VEHICULE", kText, "BdD_Compatibilite::checkCompatibility"},
        {"SYSTEME", kText, "BdD_Compatibilite::checkCompatibility"},
        {"REFHARD", kText, "BdD_Compatibilite::checkCompatibility"},
        {"REFSOFT", kText, "BdD_Compatibilite::checkCompatibility"},
        {"FSAVE", kText, "BdD_Compatibilite::checkCompatibility"},
        {"GROUPE", kNumber, "BdD_Compatibilite::checkCompatibility"},
        {"NIVEAU", kNumber, "BdD_Compatibilite::checkCompatibility"},
        {"NOMDUFICHI", kShown, "BdD_Compatibilite::checkCompatibility"}}},
      {"depend",
       // The compatibility check reads it through its private connection.
       {{"VEHICULE", kText,
         "BdD_Dependance::getDependancies, BdD_Compatibilite::checkCompatibility"},
        {"IEA", kText,
         "BdD_Dependance::getDependancies, BdD_Dependance::isSystemUsingGdC, "
         "BdD_Compatibilite::checkCompatibility"},
        {"IDGRPIEA", kNumber,
         "BdD_Dependance::getDependancies, BdD_Compatibilite::checkCompatibility"},
        {"NOMINTERNE", kText, "BdD_Dependance::isSystemUsingGdC"}}},
      {"CALCTLCH",
       {{"VEHICULE", kText, "BdD_TypeTchgt::getTypeTelechargement"},
        {"NOMECU", kText, "BdD_TypeTchgt::getTypeTelechargement"},
        {"TYPETLCH", kShown, "BdD_TypeTchgt::getTypeTelechargement"}}},
      {"DESCTLCH",
       {{"VEHICULE", kText, "BdD_DescripTchgt::getDescriptionTelechargement"},
        {"FSAV", kText, "BdD_DescripTchgt::getDescriptionTelechargement"},
        {"EDITION", kText, "BdD_DescripTchgt::getDescriptionTelechargement"},
        {"REFLOG", kText, "BdD_DescripTchgt::getDescriptionTelechargement"},
        {"DESCRIPT", kShown, "BdD_DescripTchgt::getDescriptionTelechargement"}}},

      // Fault reading and menus
      {"JDD",
       {{"PCODE", kText, "BdD_JDD::getPhraseCodeDefaut, BdD_JDD::getFamilleCodeDefaut"},
        {"NOM_GPC2_VEH", kText,
         "BdD_JDD::getPhraseCodeDefaut, BdD_JDD::getFamilleCodeDefaut, "
         "BdD_JDD::getFamilleFromVehicule"},
        {"CODE_UCE", kText, "BdD_JDD::getPhraseCodeDefaut, BdD_JDD::getFamilleCodeDefaut"},
        {"LIBELLE", kShown, "BdD_JDD::getPhraseCodeDefaut"},
        {"FAMILLE", kShown, "BdD_JDD::getFamilleCodeDefaut, BdD_JDD::getFamilleFromVehicule"}}},
      {"MENU_DEF",
       {{"NOMINTERNE", kText, "BdD_MenuLectDef::getNomMenu"},
        {"CALCULO", kText, "BdD_MenuLectDef::getNomMenu"},
        {"TYPEMOTEUR", kText, "BdD_MenuLectDef::getNomMenu"},
        {"MENU", kShown, "BdD_MenuLectDef::getNomMenu"}}},
      {"LECTDEF",
       {{"VEH", kText,
         "BdD_LectDefCompatibility::isNewLectDefEcuCompatible, "
         "BdD_LectDefCompatibility::isNewLectDefVehCompatible"},
        {"EcuLectDef", kLogical, "BdD_LectDefCompatibility::isNewLectDefEcuCompatible"},
        {"VehLectDef", kLogical, "BdD_LectDefCompatibility::isNewLectDefVehCompatible"}}},
      {"SATELLIT",
       {{"VEH", kText, "BdD_SatelliteECU::isSatelliteEcu"},
        {"FAMNAME", kText, "BdD_SatelliteECU::isSatelliteEcu"},
        {"IS_SAT", kLogical, "BdD_SatelliteECU::isSatelliteEcu"}}},
      {"CFAMILLE",
       {{"NomFamille", kText,
         "BdD_Famille::getLibellesFamilles, BdD_Famille::getLibelleFamille, "
         "BdD_Famille::LibelleFamille, BdD_Famille::getNomBmpTGFromFamille"},
        {"Phrase_TG", kShown,
         "BdD_Famille::getLibellesFamilles, BdD_Famille::getLibelleFamille, "
         "BdD_Famille::LibelleFamille"},
        {"Bmp_TG", kShown, "BdD_Famille::getNomBmpTGFromFamille"},
        {"VEHICULE", kText,
         "BdD_Famille::getLibellesFamilles, BdD_Famille::getLibelleFamille, "
         "BdD_Famille::LibelleFamille, BdD_Famille::getNomBmpTGFromFamille"}}},
      {"MENULOCK", {{"NAME", kText, "BdD_Menu_Lock::isLock"}}},

      // Message texts
      {"CODERAPP",
       {{"CODE", kText, "BdD_CodeErreurApplicatif::getPhraseCodeErreur"},
        {"PHRASE", kShown, "BdD_CodeErreurApplicatif::getPhraseCodeErreur"}}},
      {"CODEERR",
       {{"CODE", kText, "BdD_CodeErreur::getPhraseCodeErreur"},
        {"PHRASE", kShown, "BdD_CodeErreur::getPhraseCodeErreur"}}},
      {"NOMMNEMO",
       {{"MNEMO", kText, "BdD_LibelleMnemo::getLibelleFromMnemo"},
        {"PHRASE", kShown, "BdD_LibelleMnemo::getLibelleFromMnemo"}}},
      {"MSGFIAT",
       {{"CODE", kText, "BdD_CodeErreurFIAT::getPhraseCodeErreur"},
        {"PHRASE", kShown, "BdD_CodeErreurFIAT::getPhraseCodeErreur"}}},
      {"MSGMMC",
       {{"CODE", kText, "BdD_CodeErreurMMC::getPhraseCodeErreur"},
        {"PHRASE", kShown, "BdD_CodeErreurMMC::getPhraseCodeErreur"}}},
      {"STC_ERR",
       {{"CODE_ERREUR", kText,
         "BdD_Dovuza::getPhraseCodeErreur, BdD_Dovuza::getPhraseCodeErreur(long)"},
        {"LIBELLE", kShown,
         "BdD_Dovuza::getPhraseCodeErreur, BdD_Dovuza::getPhraseCodeErreur(long)"}}},

      // Country, platform and language
      {"Pays_plt",
       {{"CODE_PAY", kText,
         "BdD_PaysPlt::getNomPf, BdD_PaysPlt::getPaysDico, BdD_PaysPlt::getListePays, "
         "BdD_PaysPlt::getListeLanguesPourUnPays"},
        {"PF", kShown,
         "BdD_PaysPlt::getNomPf, BdD_PaysPlt::getNomPfPourUneLangue, "
         "BdD_PaysPlt::getListeLanguesPourUnPays"},
        {"CODE_LGE", kText,
         "BdD_PaysPlt::getNomPf, BdD_PaysPlt::getNomPfPourUneLangue, "
         "BdD_PaysPlt::getListeLanguesPourUnPays"},
        {"NOM_DICO", kShown, "BdD_PaysPlt::getPaysDico"}}},
      {"PLATEFRM",
       {{"PF", kText, "BdD_PlateFrm::getPfInfo"},
        {"CODE_APP", kShown, "BdD_PlateFrm::getPfInfo"},
        {"MAIL", kShown, "BdD_PlateFrm::getPfInfo"},
        {"MAIL_COMPL", kShown, "BdD_PlateFrm::getPfInfo"}}},
  };
  // The caller gets a reference to the one shared table, not a copy. It is const, so several
  // threads may read it at once, and it lasts until static objects are destroyed at exit;
  // destructors that run later than that must not use it.
  return schema;
}
