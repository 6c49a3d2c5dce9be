// VantorelClasses.h: the classes of Vantorel compiled by the program's own
// compiler and standard library, over the C interface (VantorelC.h), for a
// program built with another compiler than the library (Microsoft's, say)
// or with another std::string. One include, or the macro
// VANTOREL_HEADER_ONLY before Vantorel.h, chooses them (C++17):
//
//   #include "VantorelClasses.h"
//
//   BdD_Bureau bureau;
//   if (bureau.open(databaseDirectory)) {
//     std::string name;
//     bureau.getVehicule("0A", name);  // "Arvela"
//   }
//
// The 24 lookup classes, Requete_BdD and StringArray have the names and the
// method signatures of the exported classes, and each method answers as its
// exported method does (results, out-parameters, traces and SQL texts: see
// the class's header, BdD_Bureau.h for BdD_Bureau). Vantorel_SetTraceSink
// and Vantorel_ReloadTraceSettings are here too. What differs:
//   - Requete_BdD has its methods only, not its fields (m_sChemin, m_pBase,
//     m_pctTable);
//   - an instance holds a handle of the C interface; when none can be made
//     (no memory), it stays closed and every method answers 0 (or "")
//     without a trace, its out-parameters unchanged;
//   - a string the interface cannot carry (4 GiB or more) answers the same;
//   - an allocation that fails in the program's own strings throws its
//     std::bad_alloc, as its other string operations do;
//   - the classes live in the inline namespace vantorel_classes (hidden on
//     ELF platforms), so that a program's classes and the library's exported
//     classes of the same names never bind to each other; a program that
//     declares them itself (class BdD_Bureau;) names another class.
// The headers of the exported classes and this one declare the same names:
// a program includes one or the other.
#ifndef VANTOREL_INCLUDE_VANTORELCLASSES_H_
#define VANTOREL_INCLUDE_VANTORELCLASSES_H_

#if defined(VANTOREL_PLATFORM_VANTORELAPI_H_)
#error "VantorelClasses.h after a header of the exported classes: include one or the other"
#endif
// So that a header of the exported classes included later says so.
#ifndef VANTOREL_HEADER_ONLY
#define VANTOREL_HEADER_ONLY 1
#endif

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "VantorelC.h"
#include "VantorelCCall.h"

// The two arguments with which a class's constructor makes its handle.
#define VANTOREL_CLASS_HANDLE(Class)                                                     \
  vantorel_##Class##_create(),                                                           \
      FunctionsOf<vantorel_##Class, vantorel_##Class##_destroy, vantorel_##Class##_open, \
                  vantorel_##Class##_isOpen, vantorel_##Class##_close>::functions

inline namespace vantorel_classes VANTOREL_CCALL_LOCAL {

using StringArray = std::vector<std::string>;
using TraceSink = vantorel_trace_sink;

inline void Vantorel_SetTraceSink(TraceSink sink, void* context) {
  vantorel_set_trace_sink(sink, context);
}

inline void Vantorel_ReloadTraceSettings() {
  vantorel_reload_trace_settings();
}

class Requete_BdD {
 public:
  Requete_BdD() : Requete_BdD(VANTOREL_CLASS_HANDLE(Requete_BdD)) {}
  ~Requete_BdD() { m_functions->destroy(m_handle); }
  Requete_BdD(const Requete_BdD&) = delete;
  Requete_BdD& operator=(const Requete_BdD&) = delete;

  int open(const std::string& path) {
    if (!vantorel_c_call::Fits(path.size())) return 0;
    return m_functions->open(m_handle, path.data(), static_cast<std::uint32_t>(path.size()));
  }
  int isOpen() { return m_functions->isOpen(m_handle); }
  int close() { return m_functions->close(m_handle); }

 protected:
  // The functions of a handle's class, called on a handle of that class.
  struct Functions {
    void (*destroy)(void* handle);
    std::int32_t (*open)(void* handle, const char* path, std::uint32_t size);
    std::int32_t (*isOpen)(void* handle);
    std::int32_t (*close)(void* handle);
  };
  template <class H, void(VANTOREL_CALL* Destroy)(H*),
            std::int32_t(VANTOREL_CALL* Open)(H*, const char*, std::uint32_t),
            std::int32_t(VANTOREL_CALL* IsOpen)(H*), std::int32_t(VANTOREL_CALL* Close)(H*)>
  struct FunctionsOf {
    static void destroy(void* handle) { Destroy(static_cast<H*>(handle)); }
    static std::int32_t open(void* handle, const char* path, std::uint32_t size) {
      return Open(static_cast<H*>(handle), path, size);
    }
    static std::int32_t isOpen(void* handle) { return IsOpen(static_cast<H*>(handle)); }
    static std::int32_t close(void* handle) { return Close(static_cast<H*>(handle)); }
    static constexpr Functions functions = {destroy, open, isOpen, close};
  };

  // `handle` made by the create function of the class `functions` belong to.
  Requete_BdD(void* handle, const Functions& functions)
      : m_handle(handle), m_functions(&functions) {}

  // A method: its function of the C interface with the method's parameters.
  template <class H, class... C, class... A>
  int call(std::int32_t(VANTOREL_CALL* function)(H*, C...), A&&... values) {
    return vantorel_c_call::Call(function, static_cast<H*>(m_handle), std::forward<A>(values)...);
  }
  // A method that returns a text: the function's trailing `result`.
  template <class H, class... C, class... A>
  std::string callText(std::int32_t(VANTOREL_CALL* function)(H*, C...), A&&... values) {
    std::string text;
    vantorel_c_call::Call(function, static_cast<H*>(m_handle), std::forward<A>(values)..., text);
    return text;
  }

 private:
  void* m_handle;  // null when none could be made
  const Functions* m_functions;
};

// Vehicle identification

class BdD_Bureau : public Requete_BdD {
 public:
  BdD_Bureau() : Requete_BdD(VANTOREL_CLASS_HANDLE(BdD_Bureau)) {}
  int getVehicule(const std::string& p_sCodeVeh, std::string& p_sNomVeh) {
    return call(vantorel_BdD_Bureau_getVehicule, p_sCodeVeh, p_sNomVeh);
  }
  int getNomInterneVehicule(const std::string& p_sCodeVeh, std::string& p_sNomInterne) {
    return call(vantorel_BdD_Bureau_getNomInterneVehicule, p_sCodeVeh, p_sNomInterne);
  }
  int getLangue(const std::string& p_sCodeLangue, std::string& p_sLangue) {
    return call(vantorel_BdD_Bureau_getLangue, p_sCodeLangue, p_sLangue);
  }
  int getCodeJava(std::string& p_sCodeLangue, const std::string& p_sLangue) {
    return call(vantorel_BdD_Bureau_getCodeJava, p_sCodeLangue, p_sLangue);
  }
};

class BdD_CodeIma : public Requete_BdD {
 public:
  BdD_CodeIma() : Requete_BdD(VANTOREL_CLASS_HANDLE(BdD_CodeIma)) {}
  int getCodeVehicule(const std::string& p_sSelect, const std::string& p_sNomVeh,
                      std::string& p_sCodeVeh) {
    return call(vantorel_BdD_CodeIma_getCodeVehicule, p_sSelect, p_sNomVeh, p_sCodeVeh);
  }
};

class BdD_CodeAssocieVIN : public Requete_BdD {
 public:
  BdD_CodeAssocieVIN() : Requete_BdD(VANTOREL_CLASS_HANDLE(BdD_CodeAssocieVIN)) {}
  int getCodeSilhouette_Projet(const std::string& p_sVIN, const std::string& p_sIntName,
                               std::string& p_sCodeProjet, std::string& p_sCodeSilhouette) {
    return call(vantorel_BdD_CodeAssocieVIN_getCodeSilhouette_Projet, p_sVIN, p_sIntName,
                p_sCodeProjet, p_sCodeSilhouette);
  }
};

class BdD_IntName : public Requete_BdD {
 public:
  BdD_IntName() : Requete_BdD(VANTOREL_CLASS_HANDLE(BdD_IntName)) {}
  int getNomInterneViaDAM(const std::string& p_sTypeCom, long p_lDAM, std::string& p_sNomInt) {
    return call(vantorel_BdD_IntName_getNomInterneViaDAM, p_sTypeCom, p_lDAM, p_sNomInt);
  }
  int isSchematiqueAvailable(const std::string& p_sTypeCom, long p_lDAM) {
    return call(vantorel_BdD_IntName_isSchematiqueAvailable, p_sTypeCom, p_lDAM);
  }
};

class BdD_Fournisseur : public Requete_BdD {
 public:
  BdD_Fournisseur() : Requete_BdD(VANTOREL_CLASS_HANDLE(BdD_Fournisseur)) {}
  int getNomFournisseur(const std::string& p_sCode, std::string& p_sNom) {
    return call(vantorel_BdD_Fournisseur_getNomFournisseur, p_sCode, p_sNom);
  }
};

class BdD_FindIDX : public Requete_BdD {
 public:
  BdD_FindIDX() : Requete_BdD(VANTOREL_CLASS_HANDLE(BdD_FindIDX)) {}
  int getRadicalIDX(const std::string& strVehCodeName, const std::string& strCalcName,
                    std::string& strRadicalIDX) {
    return call(vantorel_BdD_FindIDX_getRadicalIDX, strVehCodeName, strCalcName, strRadicalIDX);
  }
};

// ECU software download

class BdD_Compatibilite : public Requete_BdD {
 public:
  BdD_Compatibilite() : Requete_BdD(VANTOREL_CLASS_HANDLE(BdD_Compatibilite)) {}
  int checkCompatibility(const std::string& p_sVehicule, const StringArray& p_tvsIEAs,
                         const StringArray& p_tvsRefHard, const StringArray& p_tvsRefSoft,
                         const StringArray& p_tvsFSAVs, std::string& p_sFichiers,
                         int& p_iTelechargeable) {
    return call(vantorel_BdD_Compatibilite_checkCompatibility, p_sVehicule, p_tvsIEAs, p_tvsRefHard,
                p_tvsRefSoft, p_tvsFSAVs, p_sFichiers, p_iTelechargeable);
  }
};

class BdD_Dependance : public Requete_BdD {
 public:
  BdD_Dependance() : Requete_BdD(VANTOREL_CLASS_HANDLE(BdD_Dependance)) {}
  int isSystemUsingGdC(const std::string& p_sNomInterne, const std::string& p_sIEA) {
    return call(vantorel_BdD_Dependance_isSystemUsingGdC, p_sNomInterne, p_sIEA);
  }
  int getDependancies(const std::string& p_sVehicule, const std::string& p_sIEA, int& p_iNbIEAs,
                      std::string& p_sIEAs) {
    return call(vantorel_BdD_Dependance_getDependancies, p_sVehicule, p_sIEA, p_iNbIEAs, p_sIEAs);
  }
};

class BdD_TypeTchgt : public Requete_BdD {
 public:
  BdD_TypeTchgt() : Requete_BdD(VANTOREL_CLASS_HANDLE(BdD_TypeTchgt)) {}
  int getTypeTelechargement(const std::string& p_sVehicule, const std::string& p_sNomEcu,
                            std::string& p_sTypeTchgt) {
    return call(vantorel_BdD_TypeTchgt_getTypeTelechargement, p_sVehicule, p_sNomEcu, p_sTypeTchgt);
  }
};

class BdD_DescripTchgt : public Requete_BdD {
 public:
  BdD_DescripTchgt() : Requete_BdD(VANTOREL_CLASS_HANDLE(BdD_DescripTchgt)) {}
  int getDescriptionTelechargement(const std::string& p_sVehicule, const std::string& p_sFSAV,
                                   const std::string& p_sEdition, const std::string& p_sRefLog,
                                   std::string& p_sDescription) {
    return call(vantorel_BdD_DescripTchgt_getDescriptionTelechargement, p_sVehicule, p_sFSAV,
                p_sEdition, p_sRefLog, p_sDescription);
  }
};

// Fault reading and menus

class BdD_JDD : public Requete_BdD {
 public:
  BdD_JDD() : Requete_BdD(VANTOREL_CLASS_HANDLE(BdD_JDD)) {}
  int getJDDPhase(const std::string& p_sNomInterne) {
    return call(vantorel_BdD_JDD_getJDDPhase, p_sNomInterne);
  }
  std::string getPhraseCodeDefaut(const std::string& p_sCodeDefaut, const std::string& p_sCodeUCE,
                                  const std::string& p_sVehicule) {
    return callText(vantorel_BdD_JDD_getPhraseCodeDefaut, p_sCodeDefaut, p_sCodeUCE, p_sVehicule);
  }
  std::string getFamilleCodeDefaut(const std::string& p_sCodeDefaut, const std::string& p_sCodeUCE,
                                   const std::string& p_sVehicule) {
    return callText(vantorel_BdD_JDD_getFamilleCodeDefaut, p_sCodeDefaut, p_sCodeUCE, p_sVehicule);
  }
  std::string getFamilleFromVehicule(std::string p_sVehicule) {
    return callText(vantorel_BdD_JDD_getFamilleFromVehicule, p_sVehicule);
  }
};

class BdD_MenuLectDef : public Requete_BdD {
 public:
  BdD_MenuLectDef() : Requete_BdD(VANTOREL_CLASS_HANDLE(BdD_MenuLectDef)) {}
  int getNomMenu(const std::string& p_sNomInterne, const std::string& p_sCalculo,
                 const std::string& p_sTypeMoteur, std::string& p_sMenu) {
    return call(vantorel_BdD_MenuLectDef_getNomMenu, p_sNomInterne, p_sCalculo, p_sTypeMoteur,
                p_sMenu);
  }
};

class BdD_LectDefCompatibility : public Requete_BdD {
 public:
  BdD_LectDefCompatibility() : Requete_BdD(VANTOREL_CLASS_HANDLE(BdD_LectDefCompatibility)) {}
  int runQuery(const std::string& p_sSql) {
    return call(vantorel_BdD_LectDefCompatibility_runQuery, p_sSql);
  }
  int getValue(const std::string& p_sColonne, int& p_iFlag) {
    return call(vantorel_BdD_LectDefCompatibility_getValue, p_sColonne, p_iFlag);
  }
  int isNewLectDefEcuCompatible(const std::string& p_sVehicule, int& p_iFlag) {
    return call(vantorel_BdD_LectDefCompatibility_isNewLectDefEcuCompatible, p_sVehicule, p_iFlag);
  }
  int isNewLectDefVehCompatible(const std::string& p_sVehicule, int& p_iFlag) {
    return call(vantorel_BdD_LectDefCompatibility_isNewLectDefVehCompatible, p_sVehicule, p_iFlag);
  }
};

class BdD_SatelliteECU : public Requete_BdD {
 public:
  BdD_SatelliteECU() : Requete_BdD(VANTOREL_CLASS_HANDLE(BdD_SatelliteECU)) {}
  int runQuery(const std::string& p_sSql) {
    return call(vantorel_BdD_SatelliteECU_runQuery, p_sSql);
  }
  int getValue(int& p_iFlag) { return call(vantorel_BdD_SatelliteECU_getValue, p_iFlag); }
  int isSatelliteEcu(const std::string& p_sVehicule, const std::string& p_sFamille, int& p_iFlag) {
    return call(vantorel_BdD_SatelliteECU_isSatelliteEcu, p_sVehicule, p_sFamille, p_iFlag);
  }
};

class BdD_Famille : public Requete_BdD {
 public:
  BdD_Famille() : Requete_BdD(VANTOREL_CLASS_HANDLE(BdD_Famille)) {}
  int getLibellesFamilles(const StringArray& p_tvsFamilles, std::string& p_sLibelles) {
    return call(vantorel_BdD_Famille_getLibellesFamilles, p_tvsFamilles, p_sLibelles);
  }
  int getLibelleFamille(const std::string& p_sFamille, std::string& p_sLibelle,
                        const std::string& p_sVehicule) {
    return call(vantorel_BdD_Famille_getLibelleFamille, p_sFamille, p_sLibelle, p_sVehicule);
  }
  int LibelleFamille(const std::string& p_sFamille, std::string& p_sLibelle,
                     const std::string& p_sVehicule) {
    return call(vantorel_BdD_Famille_LibelleFamille, p_sFamille, p_sLibelle, p_sVehicule);
  }
  int getNomBmpTGFromFamille(const std::string& p_sFamille, std::string& p_sCheminBmp) {
    return call(vantorel_BdD_Famille_getNomBmpTGFromFamille, p_sFamille, p_sCheminBmp);
  }
};

class BdD_Menu_Lock : public Requete_BdD {
 public:
  BdD_Menu_Lock() : Requete_BdD(VANTOREL_CLASS_HANDLE(BdD_Menu_Lock)) {}
  int isLock(const std::string& p_sMenu) { return call(vantorel_BdD_Menu_Lock_isLock, p_sMenu); }
};

// Message texts

class BdD_CodeErreurApplicatif : public Requete_BdD {
 public:
  BdD_CodeErreurApplicatif() : Requete_BdD(VANTOREL_CLASS_HANDLE(BdD_CodeErreurApplicatif)) {}
  int getPhraseCodeErreur(const std::string& p_sCode, std::string& p_sPhrase) {
    return call(vantorel_BdD_CodeErreurApplicatif_getPhraseCodeErreur, p_sCode, p_sPhrase);
  }
};

class BdD_CodeErreur : public Requete_BdD {
 public:
  BdD_CodeErreur() : Requete_BdD(VANTOREL_CLASS_HANDLE(BdD_CodeErreur)) {}
  int getPhraseCodeErreur(const std::string& p_sCode, std::string& p_sPhrase) {
    return call(vantorel_BdD_CodeErreur_getPhraseCodeErreur, p_sCode, p_sPhrase);
  }
};

class BdD_LibelleMnemo : public Requete_BdD {
 public:
  BdD_LibelleMnemo() : Requete_BdD(VANTOREL_CLASS_HANDLE(BdD_LibelleMnemo)) {}
  int getLibelleFromMnemo(const std::string& p_sMnemo, std::string& p_sPhrase) {
    return call(vantorel_BdD_LibelleMnemo_getLibelleFromMnemo, p_sMnemo, p_sPhrase);
  }
};

class BdD_CodeErreurFIAT : public Requete_BdD {
 public:
  BdD_CodeErreurFIAT() : Requete_BdD(VANTOREL_CLASS_HANDLE(BdD_CodeErreurFIAT)) {}
  int getPhraseCodeErreur(const std::string& p_sCode, std::string& p_sPhrase) {
    return call(vantorel_BdD_CodeErreurFIAT_getPhraseCodeErreur, p_sCode, p_sPhrase);
  }
};

class BdD_CodeErreurMMC : public Requete_BdD {
 public:
  BdD_CodeErreurMMC() : Requete_BdD(VANTOREL_CLASS_HANDLE(BdD_CodeErreurMMC)) {}
  int getPhraseCodeErreur(const std::string& p_sCode, std::string& p_sPhrase) {
    return call(vantorel_BdD_CodeErreurMMC_getPhraseCodeErreur, p_sCode, p_sPhrase);
  }
};

class BdD_Dovuza : public Requete_BdD {
 public:
  BdD_Dovuza() : Requete_BdD(VANTOREL_CLASS_HANDLE(BdD_Dovuza)) {}
  int getPhraseCodeErreur(const std::string& p_sCode, std::string& p_sPhrase) {
    return call(vantorel_BdD_Dovuza_getPhraseCodeErreur, p_sCode, p_sPhrase);
  }
  int getPhraseCodeErreur(long p_lCode, std::string& p_sPhrase) {
    return call(vantorel_BdD_Dovuza_getPhraseCodeErreur_long, p_lCode, p_sPhrase);
  }
  int isPerimetreEtendu(const std::string& p_sNomInt) {
    return call(vantorel_BdD_Dovuza_isPerimetreEtendu, p_sNomInt);
  }
};

// Country, platform and language

class BdD_PaysPlt : public Requete_BdD {
 public:
  BdD_PaysPlt() : Requete_BdD(VANTOREL_CLASS_HANDLE(BdD_PaysPlt)) {}
  int getNomPf(const std::string& p_sCodePays, const std::string& p_sCodeLangue,
               std::string& p_sNomPf) {
    return call(vantorel_BdD_PaysPlt_getNomPf, p_sCodePays, p_sCodeLangue, p_sNomPf);
  }
  int getNomPfPourUneLangue(const std::string& p_sCodeLangue, std::string& p_sNomPf) {
    return call(vantorel_BdD_PaysPlt_getNomPfPourUneLangue, p_sCodeLangue, p_sNomPf);
  }
  int getPaysDico(const std::string& p_sCodePays, std::string& p_sNomDico) {
    return call(vantorel_BdD_PaysPlt_getPaysDico, p_sCodePays, p_sNomDico);
  }
  int getListePays(StringArray& p_tvsPays) {
    return call(vantorel_BdD_PaysPlt_getListePays, p_tvsPays);
  }
  int getListeLanguesPourUnPays(const std::string& p_sCodePays, const std::string& p_sCodeLangue,
                                StringArray& p_tvsLangues) {
    return call(vantorel_BdD_PaysPlt_getListeLanguesPourUnPays, p_sCodePays, p_sCodeLangue,
                p_tvsLangues);
  }
};

class BdD_PlateFrm : public Requete_BdD {
 public:
  BdD_PlateFrm() : Requete_BdD(VANTOREL_CLASS_HANDLE(BdD_PlateFrm)) {}
  int getPfInfo(const std::string& p_sPf, std::string& p_sCodeApp, std::string& p_sMail,
                std::string& p_sMailCompl) {
    return call(vantorel_BdD_PlateFrm_getPfInfo, p_sPf, p_sCodeApp, p_sMail, p_sMailCompl);
  }
};

}  // namespace VANTOREL_CCALL_LOCAL

#undef VANTOREL_CLASS_HANDLE

#endif  // VANTOREL_INCLUDE_VANTORELCLASSES_H_
