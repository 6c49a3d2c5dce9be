// VantorelC.h: every lookup of Vantorel as a C function, the same for every
// compiler of the platform (on Windows: Microsoft's, clang, MinGW-w64).
//
//   vantorel_BdD_Bureau* bureau = vantorel_BdD_Bureau_create();
//   if (vantorel_BdD_Bureau_open(bureau, "C:\\PELKARO", 10)) {
//     const char* name = NULL;
//     uint32_t name_size = 0;
//     if (vantorel_BdD_Bureau_getVehicule(bureau, "0A", 2, &name, &name_size)) {
//       // name[0 .. name_size) is the vehicle's name, owned by `bureau`
//     }
//   }
//   vantorel_BdD_Bureau_destroy(bureau);
//
// Each exported class has a handle type of its own and a function per
// method: vantorel_<class>_<method>, with the method's parameters in its
// order and under its names. What each method does, its SQL, its traces
// and what its out-parameters hold after each outcome, is in the class's
// header (BdD_Bureau.h for BdD_Bureau): each function calls that method and
// answers exactly as it does. C++ programs can use the same classes over
// these functions, compiled by their own compiler (VantorelClasses.h).
//
// The rules below hold for every function.
//
// Handles. vantorel_<class>_create() makes an instance (closed, empty
// path); NULL when there is no memory. vantorel_<class>_destroy() closes and
// frees it (NULL does nothing). _open, _isOpen and _close are those of
// Requete_BdD. A handle is one instance: calls on one handle must not
// overlap; separate handles are independent of each other.
//
// Strings in: a pointer and a size in bytes. The bytes are taken as they are
// (code page 1252; any byte, NUL included); NULL is accepted with size 0.
//
// Outputs: every out-parameter (a string, a string array, an int) is in and
// out, as the method's reference parameter is. On entry it holds the
// caller's value, which the method may keep (a method that fails early
// leaves its out-parameters unchanged); on return, the value the method
// left. A string output is a `const char**` and a `uint32_t*`: on entry the
// caller's string (NULL and 0 for ""), on return a pointer to the value and
// its size. A string array is three pointers to the items, their sizes and
// the count. What a function returns through them is stored in its handle:
// it stays valid until the next call on the same handle has returned, or
// until the handle is destroyed, and is never freed by the caller. Copy what
// must last longer. The outputs of one call may be passed as inputs, or as
// starting values, of the next call on the same handle, and of calls on
// other handles while they last. Each string output
// is followed by a NUL byte that its size does not count (the value itself
// may hold NUL bytes). No memory is ever freed on the other side of the
// interface, so a program and the library may use different C runtimes.
//
// Numbers: a `long` in as an int64_t (the library's `long`, 32 bits on
// Windows, takes values in its range only); an `int&` as an int32_t*.
//
// Results: the method's int result. A method that returns a text (BdD_JDD)
// puts it in `result` and `result_size`, as an output, and the function
// returns 1.
//
// Misuse: a NULL handle, a NULL output pointer, NULL data with a size that
// is not 0, or a number out of the library's range: the function returns 0,
// changes no output and calls nothing.
//
// No memory inside the interface (for copying the inputs, or for handing a
// string array back): the call answers as a query that did not run: 0,
// every string output "" and every string array empty (int outputs keep
// their value); the trace messages of a method that ran stay sent. No
// exception leaves a function.
//
// Version: vantorel_version() gives the library's version as
// major * 1000000 + minor * 1000 + patch; VANTOREL_VERSION_NUMBER is the
// version of this header. While the major version is 0 each minor version
// may change the interface: refuse a library unless
//   vantorel_version() / 1000 == VANTOREL_VERSION_NUMBER / 1000
#ifndef VANTOREL_INCLUDE_VANTORELC_H_
#define VANTOREL_INCLUDE_VANTORELC_H_

#include <stdint.h>

#if defined(_WIN32)
#define VANTOREL_CALL __cdecl
#if defined(VANTOREL_BUILDING)
#define VANTOREL_C_API __declspec(dllexport)
#else
#define VANTOREL_C_API __declspec(dllimport)
#endif
#elif defined(__GNUC__)
#define VANTOREL_CALL
#define VANTOREL_C_API __attribute__((visibility("default")))
#else
#define VANTOREL_CALL
#define VANTOREL_C_API
#endif

#define VANTOREL_VERSION_NUMBER 1000

#ifdef __cplusplus
extern "C" {
#endif

// The version of the library loaded (see above).
VANTOREL_C_API uint32_t VANTOREL_CALL vantorel_version(void);

// Receives every trace message of the library, in order: a NUL-terminated
// text. Called by one thread at a time, never after vantorel_set_trace_sink
// has removed it; it must not call into the library.
typedef void(VANTOREL_CALL* vantorel_trace_sink)(const char* message, void* context);

// Vantorel_SetTraceSink: with a sink, every message goes to it (on Windows
// to OutputDebugStringA as well); NULL restores the default channel
// (OutputDebugStringA on Windows, VANTOREL_TRACE elsewhere). Does not take
// ownership of `context`.
VANTOREL_C_API void VANTOREL_CALL vantorel_set_trace_sink(vantorel_trace_sink sink, void* context);

// Vantorel_ReloadTraceSettings: reads VANTOREL_TRACE again.
VANTOREL_C_API void VANTOREL_CALL vantorel_reload_trace_settings(void);

// Requete_BdD: the connection alone (Requete_BdD.h).
typedef struct vantorel_Requete_BdD vantorel_Requete_BdD;
VANTOREL_C_API vantorel_Requete_BdD* VANTOREL_CALL vantorel_Requete_BdD_create(void);
VANTOREL_C_API void VANTOREL_CALL vantorel_Requete_BdD_destroy(vantorel_Requete_BdD* self);
VANTOREL_C_API int32_t VANTOREL_CALL vantorel_Requete_BdD_open(vantorel_Requete_BdD* self,
                                                               const char* path,
                                                               uint32_t path_size);
VANTOREL_C_API int32_t VANTOREL_CALL vantorel_Requete_BdD_isOpen(vantorel_Requete_BdD* self);
VANTOREL_C_API int32_t VANTOREL_CALL vantorel_Requete_BdD_close(vantorel_Requete_BdD* self);

// BdD_Bureau: vehicle and language codes (BdD_Bureau.h).
typedef struct vantorel_BdD_Bureau vantorel_BdD_Bureau;
VANTOREL_C_API vantorel_BdD_Bureau* VANTOREL_CALL vantorel_BdD_Bureau_create(void);
VANTOREL_C_API void VANTOREL_CALL vantorel_BdD_Bureau_destroy(vantorel_BdD_Bureau* self);
VANTOREL_C_API int32_t VANTOREL_CALL vantorel_BdD_Bureau_open(vantorel_BdD_Bureau* self,
                                                              const char* path, uint32_t path_size);
VANTOREL_C_API int32_t VANTOREL_CALL vantorel_BdD_Bureau_isOpen(vantorel_BdD_Bureau* self);
VANTOREL_C_API int32_t VANTOREL_CALL vantorel_BdD_Bureau_close(vantorel_BdD_Bureau* self);
VANTOREL_C_API int32_t VANTOREL_CALL vantorel_BdD_Bureau_getVehicule(vantorel_BdD_Bureau* self,
                                                                     const char* p_sCodeVeh,
                                                                     uint32_t p_sCodeVeh_size,
                                                                     const char** p_sNomVeh,
                                                                     uint32_t* p_sNomVeh_size);
VANTOREL_C_API int32_t VANTOREL_CALL vantorel_BdD_Bureau_getNomInterneVehicule(
    vantorel_BdD_Bureau* self, const char* p_sCodeVeh, uint32_t p_sCodeVeh_size,
    const char** p_sNomInterne, uint32_t* p_sNomInterne_size);
VANTOREL_C_API int32_t VANTOREL_CALL vantorel_BdD_Bureau_getLangue(vantorel_BdD_Bureau* self,
                                                                   const char* p_sCodeLangue,
                                                                   uint32_t p_sCodeLangue_size,
                                                                   const char** p_sLangue,
                                                                   uint32_t* p_sLangue_size);
VANTOREL_C_API int32_t VANTOREL_CALL vantorel_BdD_Bureau_getCodeJava(vantorel_BdD_Bureau* self,
                                                                     const char** p_sCodeLangue,
                                                                     uint32_t* p_sCodeLangue_size,
                                                                     const char* p_sLangue,
                                                                     uint32_t p_sLangue_size);

// BdD_CodeIma: vehicle code by name (BdD_CodeIma.h).
typedef struct vantorel_BdD_CodeIma vantorel_BdD_CodeIma;
VANTOREL_C_API vantorel_BdD_CodeIma* VANTOREL_CALL vantorel_BdD_CodeIma_create(void);
VANTOREL_C_API void VANTOREL_CALL vantorel_BdD_CodeIma_destroy(vantorel_BdD_CodeIma* self);
VANTOREL_C_API int32_t VANTOREL_CALL vantorel_BdD_CodeIma_open(vantorel_BdD_CodeIma* self,
                                                               const char* path,
                                                               uint32_t path_size);
VANTOREL_C_API int32_t VANTOREL_CALL vantorel_BdD_CodeIma_isOpen(vantorel_BdD_CodeIma* self);
VANTOREL_C_API int32_t VANTOREL_CALL vantorel_BdD_CodeIma_close(vantorel_BdD_CodeIma* self);
VANTOREL_C_API int32_t VANTOREL_CALL vantorel_BdD_CodeIma_getCodeVehicule(
    vantorel_BdD_CodeIma* self, const char* p_sSelect, uint32_t p_sSelect_size,
    const char* p_sNomVeh, uint32_t p_sNomVeh_size, const char** p_sCodeVeh,
    uint32_t* p_sCodeVeh_size);

// BdD_CodeAssocieVIN: project and outline codes by VIN (BdD_CodeAssocieVIN.h).
typedef struct vantorel_BdD_CodeAssocieVIN vantorel_BdD_CodeAssocieVIN;
VANTOREL_C_API vantorel_BdD_CodeAssocieVIN* VANTOREL_CALL vantorel_BdD_CodeAssocieVIN_create(void);
VANTOREL_C_API void VANTOREL_CALL
vantorel_BdD_CodeAssocieVIN_destroy(vantorel_BdD_CodeAssocieVIN* self);
VANTOREL_C_API int32_t VANTOREL_CALL vantorel_BdD_CodeAssocieVIN_open(
    vantorel_BdD_CodeAssocieVIN* self, const char* path, uint32_t path_size);
VANTOREL_C_API int32_t VANTOREL_CALL
vantorel_BdD_CodeAssocieVIN_isOpen(vantorel_BdD_CodeAssocieVIN* self);
VANTOREL_C_API int32_t VANTOREL_CALL
vantorel_BdD_CodeAssocieVIN_close(vantorel_BdD_CodeAssocieVIN* self);
VANTOREL_C_API int32_t VANTOREL_CALL vantorel_BdD_CodeAssocieVIN_getCodeSilhouette_Projet(
    vantorel_BdD_CodeAssocieVIN* self, const char* p_sVIN, uint32_t p_sVIN_size,
    const char* p_sIntName, uint32_t p_sIntName_size, const char** p_sCodeProjet,
    uint32_t* p_sCodeProjet_size, const char** p_sCodeSilhouette, uint32_t* p_sCodeSilhouette_size);

// BdD_IntName: internal name by DAM number, schematics (BdD_IntName.h).
typedef struct vantorel_BdD_IntName vantorel_BdD_IntName;
VANTOREL_C_API vantorel_BdD_IntName* VANTOREL_CALL vantorel_BdD_IntName_create(void);
VANTOREL_C_API void VANTOREL_CALL vantorel_BdD_IntName_destroy(vantorel_BdD_IntName* self);
VANTOREL_C_API int32_t VANTOREL_CALL vantorel_BdD_IntName_open(vantorel_BdD_IntName* self,
                                                               const char* path,
                                                               uint32_t path_size);
VANTOREL_C_API int32_t VANTOREL_CALL vantorel_BdD_IntName_isOpen(vantorel_BdD_IntName* self);
VANTOREL_C_API int32_t VANTOREL_CALL vantorel_BdD_IntName_close(vantorel_BdD_IntName* self);
VANTOREL_C_API int32_t VANTOREL_CALL vantorel_BdD_IntName_getNomInterneViaDAM(
    vantorel_BdD_IntName* self, const char* p_sTypeCom, uint32_t p_sTypeCom_size, int64_t p_lDAM,
    const char** p_sNomInt, uint32_t* p_sNomInt_size);
VANTOREL_C_API int32_t VANTOREL_CALL vantorel_BdD_IntName_isSchematiqueAvailable(
    vantorel_BdD_IntName* self, const char* p_sTypeCom, uint32_t p_sTypeCom_size, int64_t p_lDAM);

// BdD_Fournisseur: supplier names (BdD_Fournisseur.h).
typedef struct vantorel_BdD_Fournisseur vantorel_BdD_Fournisseur;
VANTOREL_C_API vantorel_BdD_Fournisseur* VANTOREL_CALL vantorel_BdD_Fournisseur_create(void);
VANTOREL_C_API void VANTOREL_CALL vantorel_BdD_Fournisseur_destroy(vantorel_BdD_Fournisseur* self);
VANTOREL_C_API int32_t VANTOREL_CALL vantorel_BdD_Fournisseur_open(vantorel_BdD_Fournisseur* self,
                                                                   const char* path,
                                                                   uint32_t path_size);
VANTOREL_C_API int32_t VANTOREL_CALL
vantorel_BdD_Fournisseur_isOpen(vantorel_BdD_Fournisseur* self);
VANTOREL_C_API int32_t VANTOREL_CALL vantorel_BdD_Fournisseur_close(vantorel_BdD_Fournisseur* self);
VANTOREL_C_API int32_t VANTOREL_CALL vantorel_BdD_Fournisseur_getNomFournisseur(
    vantorel_BdD_Fournisseur* self, const char* p_sCode, uint32_t p_sCode_size, const char** p_sNom,
    uint32_t* p_sNom_size);

// BdD_FindIDX: index radicals (BdD_FindIDX.h).
typedef struct vantorel_BdD_FindIDX vantorel_BdD_FindIDX;
VANTOREL_C_API vantorel_BdD_FindIDX* VANTOREL_CALL vantorel_BdD_FindIDX_create(void);
VANTOREL_C_API void VANTOREL_CALL vantorel_BdD_FindIDX_destroy(vantorel_BdD_FindIDX* self);
VANTOREL_C_API int32_t VANTOREL_CALL vantorel_BdD_FindIDX_open(vantorel_BdD_FindIDX* self,
                                                               const char* path,
                                                               uint32_t path_size);
VANTOREL_C_API int32_t VANTOREL_CALL vantorel_BdD_FindIDX_isOpen(vantorel_BdD_FindIDX* self);
VANTOREL_C_API int32_t VANTOREL_CALL vantorel_BdD_FindIDX_close(vantorel_BdD_FindIDX* self);
VANTOREL_C_API int32_t VANTOREL_CALL vantorel_BdD_FindIDX_getRadicalIDX(
    vantorel_BdD_FindIDX* self, const char* strVehCodeName, uint32_t strVehCodeName_size,
    const char* strCalcName, uint32_t strCalcName_size, const char** strRadicalIDX,
    uint32_t* strRadicalIDX_size);

// BdD_Compatibilite: the compatibility check (BdD_Compatibilite.h).
typedef struct vantorel_BdD_Compatibilite vantorel_BdD_Compatibilite;
VANTOREL_C_API vantorel_BdD_Compatibilite* VANTOREL_CALL vantorel_BdD_Compatibilite_create(void);
VANTOREL_C_API void VANTOREL_CALL
vantorel_BdD_Compatibilite_destroy(vantorel_BdD_Compatibilite* self);
VANTOREL_C_API int32_t VANTOREL_CALL vantorel_BdD_Compatibilite_open(
    vantorel_BdD_Compatibilite* self, const char* path, uint32_t path_size);
VANTOREL_C_API int32_t VANTOREL_CALL
vantorel_BdD_Compatibilite_isOpen(vantorel_BdD_Compatibilite* self);
VANTOREL_C_API int32_t VANTOREL_CALL
vantorel_BdD_Compatibilite_close(vantorel_BdD_Compatibilite* self);
VANTOREL_C_API int32_t VANTOREL_CALL vantorel_BdD_Compatibilite_checkCompatibility(
    vantorel_BdD_Compatibilite* self, const char* p_sVehicule, uint32_t p_sVehicule_size,
    const char* const* p_tvsIEAs, const uint32_t* p_tvsIEAs_sizes, uint32_t p_tvsIEAs_count,
    const char* const* p_tvsRefHard, const uint32_t* p_tvsRefHard_sizes,
    uint32_t p_tvsRefHard_count, const char* const* p_tvsRefSoft,
    const uint32_t* p_tvsRefSoft_sizes, uint32_t p_tvsRefSoft_count, const char* const* p_tvsFSAVs,
    const uint32_t* p_tvsFSAVs_sizes, uint32_t p_tvsFSAVs_count, const char** p_sFichiers,
    uint32_t* p_sFichiers_size, int32_t* p_iTelechargeable);

// BdD_Dependance: system dependencies (BdD_Dependance.h).
typedef struct vantorel_BdD_Dependance vantorel_BdD_Dependance;
VANTOREL_C_API vantorel_BdD_Dependance* VANTOREL_CALL vantorel_BdD_Dependance_create(void);
VANTOREL_C_API void VANTOREL_CALL vantorel_BdD_Dependance_destroy(vantorel_BdD_Dependance* self);
VANTOREL_C_API int32_t VANTOREL_CALL vantorel_BdD_Dependance_open(vantorel_BdD_Dependance* self,
                                                                  const char* path,
                                                                  uint32_t path_size);
VANTOREL_C_API int32_t VANTOREL_CALL vantorel_BdD_Dependance_isOpen(vantorel_BdD_Dependance* self);
VANTOREL_C_API int32_t VANTOREL_CALL vantorel_BdD_Dependance_close(vantorel_BdD_Dependance* self);
VANTOREL_C_API int32_t VANTOREL_CALL vantorel_BdD_Dependance_isSystemUsingGdC(
    vantorel_BdD_Dependance* self, const char* p_sNomInterne, uint32_t p_sNomInterne_size,
    const char* p_sIEA, uint32_t p_sIEA_size);
VANTOREL_C_API int32_t VANTOREL_CALL vantorel_BdD_Dependance_getDependancies(
    vantorel_BdD_Dependance* self, const char* p_sVehicule, uint32_t p_sVehicule_size,
    const char* p_sIEA, uint32_t p_sIEA_size, int32_t* p_iNbIEAs, const char** p_sIEAs,
    uint32_t* p_sIEAs_size);

// BdD_TypeTchgt: download types (BdD_TypeTchgt.h).
typedef struct vantorel_BdD_TypeTchgt vantorel_BdD_TypeTchgt;
VANTOREL_C_API vantorel_BdD_TypeTchgt* VANTOREL_CALL vantorel_BdD_TypeTchgt_create(void);
VANTOREL_C_API void VANTOREL_CALL vantorel_BdD_TypeTchgt_destroy(vantorel_BdD_TypeTchgt* self);
VANTOREL_C_API int32_t VANTOREL_CALL vantorel_BdD_TypeTchgt_open(vantorel_BdD_TypeTchgt* self,
                                                                 const char* path,
                                                                 uint32_t path_size);
VANTOREL_C_API int32_t VANTOREL_CALL vantorel_BdD_TypeTchgt_isOpen(vantorel_BdD_TypeTchgt* self);
VANTOREL_C_API int32_t VANTOREL_CALL vantorel_BdD_TypeTchgt_close(vantorel_BdD_TypeTchgt* self);
VANTOREL_C_API int32_t VANTOREL_CALL vantorel_BdD_TypeTchgt_getTypeTelechargement(
    vantorel_BdD_TypeTchgt* self, const char* p_sVehicule, uint32_t p_sVehicule_size,
    const char* p_sNomEcu, uint32_t p_sNomEcu_size, const char** p_sTypeTchgt,
    uint32_t* p_sTypeTchgt_size);

// BdD_DescripTchgt: download descriptions (BdD_DescripTchgt.h).
typedef struct vantorel_BdD_DescripTchgt vantorel_BdD_DescripTchgt;
VANTOREL_C_API vantorel_BdD_DescripTchgt* VANTOREL_CALL vantorel_BdD_DescripTchgt_create(void);
VANTOREL_C_API void VANTOREL_CALL
vantorel_BdD_DescripTchgt_destroy(vantorel_BdD_DescripTchgt* self);
VANTOREL_C_API int32_t VANTOREL_CALL vantorel_BdD_DescripTchgt_open(vantorel_BdD_DescripTchgt* self,
                                                                    const char* path,
                                                                    uint32_t path_size);
VANTOREL_C_API int32_t VANTOREL_CALL
vantorel_BdD_DescripTchgt_isOpen(vantorel_BdD_DescripTchgt* self);
VANTOREL_C_API int32_t VANTOREL_CALL
vantorel_BdD_DescripTchgt_close(vantorel_BdD_DescripTchgt* self);
VANTOREL_C_API int32_t VANTOREL_CALL vantorel_BdD_DescripTchgt_getDescriptionTelechargement(
    vantorel_BdD_DescripTchgt* self, const char* p_sVehicule, uint32_t p_sVehicule_size,
    const char* p_sFSAV, uint32_t p_sFSAV_size, const char* p_sEdition, uint32_t p_sEdition_size,
    const char* p_sRefLog, uint32_t p_sRefLog_size, const char** p_sDescription,
    uint32_t* p_sDescription_size);

// BdD_JDD: fault-code texts and families (BdD_JDD.h).
typedef struct vantorel_BdD_JDD vantorel_BdD_JDD;
VANTOREL_C_API vantorel_BdD_JDD* VANTOREL_CALL vantorel_BdD_JDD_create(void);
VANTOREL_C_API void VANTOREL_CALL vantorel_BdD_JDD_destroy(vantorel_BdD_JDD* self);
VANTOREL_C_API int32_t VANTOREL_CALL vantorel_BdD_JDD_open(vantorel_BdD_JDD* self, const char* path,
                                                           uint32_t path_size);
VANTOREL_C_API int32_t VANTOREL_CALL vantorel_BdD_JDD_isOpen(vantorel_BdD_JDD* self);
VANTOREL_C_API int32_t VANTOREL_CALL vantorel_BdD_JDD_close(vantorel_BdD_JDD* self);
VANTOREL_C_API int32_t VANTOREL_CALL vantorel_BdD_JDD_getJDDPhase(vantorel_BdD_JDD* self,
                                                                  const char* p_sNomInterne,
                                                                  uint32_t p_sNomInterne_size);
VANTOREL_C_API int32_t VANTOREL_CALL vantorel_BdD_JDD_getPhraseCodeDefaut(
    vantorel_BdD_JDD* self, const char* p_sCodeDefaut, uint32_t p_sCodeDefaut_size,
    const char* p_sCodeUCE, uint32_t p_sCodeUCE_size, const char* p_sVehicule,
    uint32_t p_sVehicule_size, const char** result, uint32_t* result_size);
VANTOREL_C_API int32_t VANTOREL_CALL vantorel_BdD_JDD_getFamilleCodeDefaut(
    vantorel_BdD_JDD* self, const char* p_sCodeDefaut, uint32_t p_sCodeDefaut_size,
    const char* p_sCodeUCE, uint32_t p_sCodeUCE_size, const char* p_sVehicule,
    uint32_t p_sVehicule_size, const char** result, uint32_t* result_size);
VANTOREL_C_API int32_t VANTOREL_CALL vantorel_BdD_JDD_getFamilleFromVehicule(
    vantorel_BdD_JDD* self, const char* p_sVehicule, uint32_t p_sVehicule_size, const char** result,
    uint32_t* result_size);

// BdD_MenuLectDef: fault-reading menu names (BdD_MenuLectDef.h).
typedef struct vantorel_BdD_MenuLectDef vantorel_BdD_MenuLectDef;
VANTOREL_C_API vantorel_BdD_MenuLectDef* VANTOREL_CALL vantorel_BdD_MenuLectDef_create(void);
VANTOREL_C_API void VANTOREL_CALL vantorel_BdD_MenuLectDef_destroy(vantorel_BdD_MenuLectDef* self);
VANTOREL_C_API int32_t VANTOREL_CALL vantorel_BdD_MenuLectDef_open(vantorel_BdD_MenuLectDef* self,
                                                                   const char* path,
                                                                   uint32_t path_size);
VANTOREL_C_API int32_t VANTOREL_CALL
vantorel_BdD_MenuLectDef_isOpen(vantorel_BdD_MenuLectDef* self);
VANTOREL_C_API int32_t VANTOREL_CALL vantorel_BdD_MenuLectDef_close(vantorel_BdD_MenuLectDef* self);
VANTOREL_C_API int32_t VANTOREL_CALL vantorel_BdD_MenuLectDef_getNomMenu(
    vantorel_BdD_MenuLectDef* self, const char* p_sNomInterne, uint32_t p_sNomInterne_size,
    const char* p_sCalculo, uint32_t p_sCalculo_size, const char* p_sTypeMoteur,
    uint32_t p_sTypeMoteur_size, const char** p_sMenu, uint32_t* p_sMenu_size);

// BdD_LectDefCompatibility: fault-reading compatibility flags, in two steps
// (BdD_LectDefCompatibility.h).
typedef struct vantorel_BdD_LectDefCompatibility vantorel_BdD_LectDefCompatibility;
VANTOREL_C_API vantorel_BdD_LectDefCompatibility* VANTOREL_CALL
vantorel_BdD_LectDefCompatibility_create(void);
VANTOREL_C_API void VANTOREL_CALL
vantorel_BdD_LectDefCompatibility_destroy(vantorel_BdD_LectDefCompatibility* self);
VANTOREL_C_API int32_t VANTOREL_CALL vantorel_BdD_LectDefCompatibility_open(
    vantorel_BdD_LectDefCompatibility* self, const char* path, uint32_t path_size);
VANTOREL_C_API int32_t VANTOREL_CALL
vantorel_BdD_LectDefCompatibility_isOpen(vantorel_BdD_LectDefCompatibility* self);
VANTOREL_C_API int32_t VANTOREL_CALL
vantorel_BdD_LectDefCompatibility_close(vantorel_BdD_LectDefCompatibility* self);
VANTOREL_C_API int32_t VANTOREL_CALL vantorel_BdD_LectDefCompatibility_runQuery(
    vantorel_BdD_LectDefCompatibility* self, const char* p_sSql, uint32_t p_sSql_size);
VANTOREL_C_API int32_t VANTOREL_CALL vantorel_BdD_LectDefCompatibility_getValue(
    vantorel_BdD_LectDefCompatibility* self, const char* p_sColonne, uint32_t p_sColonne_size,
    int32_t* p_iFlag);
VANTOREL_C_API int32_t VANTOREL_CALL vantorel_BdD_LectDefCompatibility_isNewLectDefEcuCompatible(
    vantorel_BdD_LectDefCompatibility* self, const char* p_sVehicule, uint32_t p_sVehicule_size,
    int32_t* p_iFlag);
VANTOREL_C_API int32_t VANTOREL_CALL vantorel_BdD_LectDefCompatibility_isNewLectDefVehCompatible(
    vantorel_BdD_LectDefCompatibility* self, const char* p_sVehicule, uint32_t p_sVehicule_size,
    int32_t* p_iFlag);

// BdD_SatelliteECU: the satellite ECU flag, in two steps (BdD_SatelliteECU.h).
typedef struct vantorel_BdD_SatelliteECU vantorel_BdD_SatelliteECU;
VANTOREL_C_API vantorel_BdD_SatelliteECU* VANTOREL_CALL vantorel_BdD_SatelliteECU_create(void);
VANTOREL_C_API void VANTOREL_CALL
vantorel_BdD_SatelliteECU_destroy(vantorel_BdD_SatelliteECU* self);
VANTOREL_C_API int32_t VANTOREL_CALL vantorel_BdD_SatelliteECU_open(vantorel_BdD_SatelliteECU* self,
                                                                    const char* path,
                                                                    uint32_t path_size);
VANTOREL_C_API int32_t VANTOREL_CALL
vantorel_BdD_SatelliteECU_isOpen(vantorel_BdD_SatelliteECU* self);
VANTOREL_C_API int32_t VANTOREL_CALL
vantorel_BdD_SatelliteECU_close(vantorel_BdD_SatelliteECU* self);
VANTOREL_C_API int32_t VANTOREL_CALL vantorel_BdD_SatelliteECU_runQuery(
    vantorel_BdD_SatelliteECU* self, const char* p_sSql, uint32_t p_sSql_size);
VANTOREL_C_API int32_t VANTOREL_CALL
vantorel_BdD_SatelliteECU_getValue(vantorel_BdD_SatelliteECU* self, int32_t* p_iFlag);
VANTOREL_C_API int32_t VANTOREL_CALL vantorel_BdD_SatelliteECU_isSatelliteEcu(
    vantorel_BdD_SatelliteECU* self, const char* p_sVehicule, uint32_t p_sVehicule_size,
    const char* p_sFamille, uint32_t p_sFamille_size, int32_t* p_iFlag);

// BdD_Famille: family labels and bitmaps (BdD_Famille.h).
typedef struct vantorel_BdD_Famille vantorel_BdD_Famille;
VANTOREL_C_API vantorel_BdD_Famille* VANTOREL_CALL vantorel_BdD_Famille_create(void);
VANTOREL_C_API void VANTOREL_CALL vantorel_BdD_Famille_destroy(vantorel_BdD_Famille* self);
VANTOREL_C_API int32_t VANTOREL_CALL vantorel_BdD_Famille_open(vantorel_BdD_Famille* self,
                                                               const char* path,
                                                               uint32_t path_size);
VANTOREL_C_API int32_t VANTOREL_CALL vantorel_BdD_Famille_isOpen(vantorel_BdD_Famille* self);
VANTOREL_C_API int32_t VANTOREL_CALL vantorel_BdD_Famille_close(vantorel_BdD_Famille* self);
VANTOREL_C_API int32_t VANTOREL_CALL vantorel_BdD_Famille_getLibellesFamilles(
    vantorel_BdD_Famille* self, const char* const* p_tvsFamilles,
    const uint32_t* p_tvsFamilles_sizes, uint32_t p_tvsFamilles_count, const char** p_sLibelles,
    uint32_t* p_sLibelles_size);
VANTOREL_C_API int32_t VANTOREL_CALL vantorel_BdD_Famille_getLibelleFamille(
    vantorel_BdD_Famille* self, const char* p_sFamille, uint32_t p_sFamille_size,
    const char** p_sLibelle, uint32_t* p_sLibelle_size, const char* p_sVehicule,
    uint32_t p_sVehicule_size);
VANTOREL_C_API int32_t VANTOREL_CALL vantorel_BdD_Famille_LibelleFamille(
    vantorel_BdD_Famille* self, const char* p_sFamille, uint32_t p_sFamille_size,
    const char** p_sLibelle, uint32_t* p_sLibelle_size, const char* p_sVehicule,
    uint32_t p_sVehicule_size);
VANTOREL_C_API int32_t VANTOREL_CALL vantorel_BdD_Famille_getNomBmpTGFromFamille(
    vantorel_BdD_Famille* self, const char* p_sFamille, uint32_t p_sFamille_size,
    const char** p_sCheminBmp, uint32_t* p_sCheminBmp_size);

// BdD_Menu_Lock: the menu lock list (BdD_Menu_Lock.h).
typedef struct vantorel_BdD_Menu_Lock vantorel_BdD_Menu_Lock;
VANTOREL_C_API vantorel_BdD_Menu_Lock* VANTOREL_CALL vantorel_BdD_Menu_Lock_create(void);
VANTOREL_C_API void VANTOREL_CALL vantorel_BdD_Menu_Lock_destroy(vantorel_BdD_Menu_Lock* self);
VANTOREL_C_API int32_t VANTOREL_CALL vantorel_BdD_Menu_Lock_open(vantorel_BdD_Menu_Lock* self,
                                                                 const char* path,
                                                                 uint32_t path_size);
VANTOREL_C_API int32_t VANTOREL_CALL vantorel_BdD_Menu_Lock_isOpen(vantorel_BdD_Menu_Lock* self);
VANTOREL_C_API int32_t VANTOREL_CALL vantorel_BdD_Menu_Lock_close(vantorel_BdD_Menu_Lock* self);
VANTOREL_C_API int32_t VANTOREL_CALL vantorel_BdD_Menu_Lock_isLock(vantorel_BdD_Menu_Lock* self,
                                                                   const char* p_sMenu,
                                                                   uint32_t p_sMenu_size);

// BdD_CodeErreurApplicatif: application error phrases (BdD_CodeErreurApplicatif.h).
typedef struct vantorel_BdD_CodeErreurApplicatif vantorel_BdD_CodeErreurApplicatif;
VANTOREL_C_API vantorel_BdD_CodeErreurApplicatif* VANTOREL_CALL
vantorel_BdD_CodeErreurApplicatif_create(void);
VANTOREL_C_API void VANTOREL_CALL
vantorel_BdD_CodeErreurApplicatif_destroy(vantorel_BdD_CodeErreurApplicatif* self);
VANTOREL_C_API int32_t VANTOREL_CALL vantorel_BdD_CodeErreurApplicatif_open(
    vantorel_BdD_CodeErreurApplicatif* self, const char* path, uint32_t path_size);
VANTOREL_C_API int32_t VANTOREL_CALL
vantorel_BdD_CodeErreurApplicatif_isOpen(vantorel_BdD_CodeErreurApplicatif* self);
VANTOREL_C_API int32_t VANTOREL_CALL
vantorel_BdD_CodeErreurApplicatif_close(vantorel_BdD_CodeErreurApplicatif* self);
VANTOREL_C_API int32_t VANTOREL_CALL vantorel_BdD_CodeErreurApplicatif_getPhraseCodeErreur(
    vantorel_BdD_CodeErreurApplicatif* self, const char* p_sCode, uint32_t p_sCode_size,
    const char** p_sPhrase, uint32_t* p_sPhrase_size);

// BdD_CodeErreur: error phrases (BdD_CodeErreur.h).
typedef struct vantorel_BdD_CodeErreur vantorel_BdD_CodeErreur;
VANTOREL_C_API vantorel_BdD_CodeErreur* VANTOREL_CALL vantorel_BdD_CodeErreur_create(void);
VANTOREL_C_API void VANTOREL_CALL vantorel_BdD_CodeErreur_destroy(vantorel_BdD_CodeErreur* self);
VANTOREL_C_API int32_t VANTOREL_CALL vantorel_BdD_CodeErreur_open(vantorel_BdD_CodeErreur* self,
                                                                  const char* path,
                                                                  uint32_t path_size);
VANTOREL_C_API int32_t VANTOREL_CALL vantorel_BdD_CodeErreur_isOpen(vantorel_BdD_CodeErreur* self);
VANTOREL_C_API int32_t VANTOREL_CALL vantorel_BdD_CodeErreur_close(vantorel_BdD_CodeErreur* self);
VANTOREL_C_API int32_t VANTOREL_CALL vantorel_BdD_CodeErreur_getPhraseCodeErreur(
    vantorel_BdD_CodeErreur* self, const char* p_sCode, uint32_t p_sCode_size,
    const char** p_sPhrase, uint32_t* p_sPhrase_size);

// BdD_LibelleMnemo: mnemonic phrases (BdD_LibelleMnemo.h).
typedef struct vantorel_BdD_LibelleMnemo vantorel_BdD_LibelleMnemo;
VANTOREL_C_API vantorel_BdD_LibelleMnemo* VANTOREL_CALL vantorel_BdD_LibelleMnemo_create(void);
VANTOREL_C_API void VANTOREL_CALL
vantorel_BdD_LibelleMnemo_destroy(vantorel_BdD_LibelleMnemo* self);
VANTOREL_C_API int32_t VANTOREL_CALL vantorel_BdD_LibelleMnemo_open(vantorel_BdD_LibelleMnemo* self,
                                                                    const char* path,
                                                                    uint32_t path_size);
VANTOREL_C_API int32_t VANTOREL_CALL
vantorel_BdD_LibelleMnemo_isOpen(vantorel_BdD_LibelleMnemo* self);
VANTOREL_C_API int32_t VANTOREL_CALL
vantorel_BdD_LibelleMnemo_close(vantorel_BdD_LibelleMnemo* self);
VANTOREL_C_API int32_t VANTOREL_CALL vantorel_BdD_LibelleMnemo_getLibelleFromMnemo(
    vantorel_BdD_LibelleMnemo* self, const char* p_sMnemo, uint32_t p_sMnemo_size,
    const char** p_sPhrase, uint32_t* p_sPhrase_size);

// BdD_CodeErreurFIAT: FIAT error phrases (BdD_CodeErreurFIAT.h).
typedef struct vantorel_BdD_CodeErreurFIAT vantorel_BdD_CodeErreurFIAT;
VANTOREL_C_API vantorel_BdD_CodeErreurFIAT* VANTOREL_CALL vantorel_BdD_CodeErreurFIAT_create(void);
VANTOREL_C_API void VANTOREL_CALL
vantorel_BdD_CodeErreurFIAT_destroy(vantorel_BdD_CodeErreurFIAT* self);
VANTOREL_C_API int32_t VANTOREL_CALL vantorel_BdD_CodeErreurFIAT_open(
    vantorel_BdD_CodeErreurFIAT* self, const char* path, uint32_t path_size);
VANTOREL_C_API int32_t VANTOREL_CALL
vantorel_BdD_CodeErreurFIAT_isOpen(vantorel_BdD_CodeErreurFIAT* self);
VANTOREL_C_API int32_t VANTOREL_CALL
vantorel_BdD_CodeErreurFIAT_close(vantorel_BdD_CodeErreurFIAT* self);
VANTOREL_C_API int32_t VANTOREL_CALL vantorel_BdD_CodeErreurFIAT_getPhraseCodeErreur(
    vantorel_BdD_CodeErreurFIAT* self, const char* p_sCode, uint32_t p_sCode_size,
    const char** p_sPhrase, uint32_t* p_sPhrase_size);

// BdD_CodeErreurMMC: MMC error phrases (BdD_CodeErreurMMC.h).
typedef struct vantorel_BdD_CodeErreurMMC vantorel_BdD_CodeErreurMMC;
VANTOREL_C_API vantorel_BdD_CodeErreurMMC* VANTOREL_CALL vantorel_BdD_CodeErreurMMC_create(void);
VANTOREL_C_API void VANTOREL_CALL
vantorel_BdD_CodeErreurMMC_destroy(vantorel_BdD_CodeErreurMMC* self);
VANTOREL_C_API int32_t VANTOREL_CALL vantorel_BdD_CodeErreurMMC_open(
    vantorel_BdD_CodeErreurMMC* self, const char* path, uint32_t path_size);
VANTOREL_C_API int32_t VANTOREL_CALL
vantorel_BdD_CodeErreurMMC_isOpen(vantorel_BdD_CodeErreurMMC* self);
VANTOREL_C_API int32_t VANTOREL_CALL
vantorel_BdD_CodeErreurMMC_close(vantorel_BdD_CodeErreurMMC* self);
VANTOREL_C_API int32_t VANTOREL_CALL vantorel_BdD_CodeErreurMMC_getPhraseCodeErreur(
    vantorel_BdD_CodeErreurMMC* self, const char* p_sCode, uint32_t p_sCode_size,
    const char** p_sPhrase, uint32_t* p_sPhrase_size);

// BdD_Dovuza: Dovuza error phrases and perimeter (BdD_Dovuza.h).
typedef struct vantorel_BdD_Dovuza vantorel_BdD_Dovuza;
VANTOREL_C_API vantorel_BdD_Dovuza* VANTOREL_CALL vantorel_BdD_Dovuza_create(void);
VANTOREL_C_API void VANTOREL_CALL vantorel_BdD_Dovuza_destroy(vantorel_BdD_Dovuza* self);
VANTOREL_C_API int32_t VANTOREL_CALL vantorel_BdD_Dovuza_open(vantorel_BdD_Dovuza* self,
                                                              const char* path, uint32_t path_size);
VANTOREL_C_API int32_t VANTOREL_CALL vantorel_BdD_Dovuza_isOpen(vantorel_BdD_Dovuza* self);
VANTOREL_C_API int32_t VANTOREL_CALL vantorel_BdD_Dovuza_close(vantorel_BdD_Dovuza* self);
VANTOREL_C_API int32_t VANTOREL_CALL vantorel_BdD_Dovuza_getPhraseCodeErreur(
    vantorel_BdD_Dovuza* self, const char* p_sCode, uint32_t p_sCode_size, const char** p_sPhrase,
    uint32_t* p_sPhrase_size);
VANTOREL_C_API int32_t VANTOREL_CALL vantorel_BdD_Dovuza_getPhraseCodeErreur_long(
    vantorel_BdD_Dovuza* self, int64_t p_lCode, const char** p_sPhrase, uint32_t* p_sPhrase_size);
VANTOREL_C_API int32_t VANTOREL_CALL vantorel_BdD_Dovuza_isPerimetreEtendu(
    vantorel_BdD_Dovuza* self, const char* p_sNomInt, uint32_t p_sNomInt_size);

// BdD_PaysPlt: countries, platforms and dictionaries (BdD_PaysPlt.h).
typedef struct vantorel_BdD_PaysPlt vantorel_BdD_PaysPlt;
VANTOREL_C_API vantorel_BdD_PaysPlt* VANTOREL_CALL vantorel_BdD_PaysPlt_create(void);
VANTOREL_C_API void VANTOREL_CALL vantorel_BdD_PaysPlt_destroy(vantorel_BdD_PaysPlt* self);
VANTOREL_C_API int32_t VANTOREL_CALL vantorel_BdD_PaysPlt_open(vantorel_BdD_PaysPlt* self,
                                                               const char* path,
                                                               uint32_t path_size);
VANTOREL_C_API int32_t VANTOREL_CALL vantorel_BdD_PaysPlt_isOpen(vantorel_BdD_PaysPlt* self);
VANTOREL_C_API int32_t VANTOREL_CALL vantorel_BdD_PaysPlt_close(vantorel_BdD_PaysPlt* self);
VANTOREL_C_API int32_t VANTOREL_CALL vantorel_BdD_PaysPlt_getNomPf(
    vantorel_BdD_PaysPlt* self, const char* p_sCodePays, uint32_t p_sCodePays_size,
    const char* p_sCodeLangue, uint32_t p_sCodeLangue_size, const char** p_sNomPf,
    uint32_t* p_sNomPf_size);
VANTOREL_C_API int32_t VANTOREL_CALL vantorel_BdD_PaysPlt_getNomPfPourUneLangue(
    vantorel_BdD_PaysPlt* self, const char* p_sCodeLangue, uint32_t p_sCodeLangue_size,
    const char** p_sNomPf, uint32_t* p_sNomPf_size);
VANTOREL_C_API int32_t VANTOREL_CALL vantorel_BdD_PaysPlt_getPaysDico(vantorel_BdD_PaysPlt* self,
                                                                      const char* p_sCodePays,
                                                                      uint32_t p_sCodePays_size,
                                                                      const char** p_sNomDico,
                                                                      uint32_t* p_sNomDico_size);
VANTOREL_C_API int32_t VANTOREL_CALL
vantorel_BdD_PaysPlt_getListePays(vantorel_BdD_PaysPlt* self, const char* const** p_tvsPays,
                                  const uint32_t** p_tvsPays_sizes, uint32_t* p_tvsPays_count);
VANTOREL_C_API int32_t VANTOREL_CALL vantorel_BdD_PaysPlt_getListeLanguesPourUnPays(
    vantorel_BdD_PaysPlt* self, const char* p_sCodePays, uint32_t p_sCodePays_size,
    const char* p_sCodeLangue, uint32_t p_sCodeLangue_size, const char* const** p_tvsLangues,
    const uint32_t** p_tvsLangues_sizes, uint32_t* p_tvsLangues_count);

// BdD_PlateFrm: platform information (BdD_PlateFrm.h).
typedef struct vantorel_BdD_PlateFrm vantorel_BdD_PlateFrm;
VANTOREL_C_API vantorel_BdD_PlateFrm* VANTOREL_CALL vantorel_BdD_PlateFrm_create(void);
VANTOREL_C_API void VANTOREL_CALL vantorel_BdD_PlateFrm_destroy(vantorel_BdD_PlateFrm* self);
VANTOREL_C_API int32_t VANTOREL_CALL vantorel_BdD_PlateFrm_open(vantorel_BdD_PlateFrm* self,
                                                                const char* path,
                                                                uint32_t path_size);
VANTOREL_C_API int32_t VANTOREL_CALL vantorel_BdD_PlateFrm_isOpen(vantorel_BdD_PlateFrm* self);
VANTOREL_C_API int32_t VANTOREL_CALL vantorel_BdD_PlateFrm_close(vantorel_BdD_PlateFrm* self);
VANTOREL_C_API int32_t VANTOREL_CALL vantorel_BdD_PlateFrm_getPfInfo(
    vantorel_BdD_PlateFrm* self, const char* p_sPf, uint32_t p_sPf_size, const char** p_sCodeApp,
    uint32_t* p_sCodeApp_size, const char** p_sMail, uint32_t* p_sMail_size,
    const char** p_sMailCompl, uint32_t* p_sMailCompl_size);

#ifdef __cplusplus
}  // extern "C"
#endif

#endif  // VANTOREL_INCLUDE_VANTORELC_H_
