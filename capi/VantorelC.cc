// The functions of the C interface (VantorelC.h): each calls its class's
// method through Forward (Forward.h), which keeps to the interface's rules.
#include "VantorelC.h"

#include <cstdint>
#include <new>
#include <string>
#include <type_traits>

#include "Forward.h"
#include "KeptObjects.h"
#include "ModuleEntry.h"
#include "Vantorel.h"

// Puts a flat C interface over C++ objects: a create function makes an instance together with a
// CallStore, the other functions of its class take that handle first, and destroy frees both. The
// wrappers hold no logic. They hand their arguments to Forward, whose template compares the C
// parameter types with the method's signature at compile time. Output pointers lead into the
// handle's store, so later calls and destroy end their life. Stores of destroyed handles wait in
// kept_stores to serve new handles. The version and trace functions have no handle and go round
// Forward.
static_assert(VANTOREL_VERSION_NUMBER == VANTOREL_PROJECT_VERSION_NUMBER,
              "VantorelC.h gives another version than the project's");
// Lets vantorel_set_trace_sink hand the caller's function pointer on without a cast or an adapter.
// A change to the parameters or the result on one side alone stops the build here instead of
// breaking the call at run time.
static_assert(std::is_same<vantorel_trace_sink, TraceSink>::value,
              "a C sink is called as the library calls its sinks");

// A handle's type, and the functions that make, free, open and close it.
#define VANTOREL_C_CLASS(Class)                                                           \
  struct vantorel_##Class : forward::Handle<Class> {                                      \
    using forward::Handle<Class>::Handle;                                                 \
  };                                                                                      \
  vantorel_##Class* VANTOREL_CALL vantorel_##Class##_create(void) {                       \
    return forward::MakeHandle<vantorel_##Class>();                                       \
  }                                                                                       \
  void VANTOREL_CALL vantorel_##Class##_destroy(vantorel_##Class* self) {                 \
    delete self;                                                                          \
  }                                                                                       \
  int32_t VANTOREL_CALL vantorel_##Class##_open(vantorel_##Class* self, const char* path, \
                                                uint32_t path_size) {                     \
    return Forward<&Class::open>(self, path, path_size);                                  \
  }                                                                                       \
  int32_t VANTOREL_CALL vantorel_##Class##_isOpen(vantorel_##Class* self) {               \
    return Forward<&Class::isOpen>(self);                                                 \
  }                                                                                       \
  int32_t VANTOREL_CALL vantorel_##Class##_close(vantorel_##Class* self) {                \
    return Forward<&Class::close>(self);                                                  \
  }

namespace forward {

namespace {

// The stores of destroyed handles, for the next ones.
KeptObjects<CallStore, 4> kept_stores;

// Runs at module unload, registered by TakeCallStore. It frees just the stores waiting in
// kept_stores; one in use was taken out of there and still belongs to its handle.
void ReleaseKeptStores() {
  kept_stores.TakeEach([](CallStore* store) { delete store; });
}

}  // namespace

// Runs before a store is kept, so that one call with huge texts does not tie up its memory
// afterwards. A store has 4 + 2 * 3 = 10 texts and 4 + 2 * 1 = 6 lists. Both output sets are gone
// through, since either may hold the larger texts.
void CallStore::trim() {
  // The limits are for one string and one array, not for a whole store: a higher kKeptText counts
  // for each of the 10 texts and again for each item of the 6 lists, in every kept store.
  constexpr std::size_t kKeptText = 4096;
  constexpr std::size_t kKeptItems = 64;
  const auto trimList = [&](StringArray& list) {
    // The array is cut first, so that the loop after it has just the remaining items to go
    // through.
    LetGoPast(list, kKeptItems);
    for (std::string& item : list) LetGoPast(item, kKeptText);
  };
  for (std::string& text : m_textsIn) LetGoPast(text, kKeptText);
  for (StringArray& list : m_listsIn) trimList(list);
  for (Outputs& outputs : m_outputs) {
    for (std::string& text : outputs.texts) LetGoPast(text, kKeptText);
    for (ListOutput& output : outputs.lists) {
      trimList(output.list);
      // items and sizes have one entry for each string of the list, hence the same limit. The
      // pointers in items lead into those strings and may be stale after the trim; publish() fills
      // both arrays anew before a caller sees them.
      LetGoPast(output.items, kKeptItems);
      LetGoPast(output.sizes, kKeptItems);
    }
  }
}

// Gives MakeHandle a store that belongs to one handle until GiveBackCallStore. Taking a kept one
// saves allocating the store and the room its strings have already grown to.
CallStore* TakeCallStore() {
  // What is kept goes when the library is unloaded.
  static const bool registered = AtModuleUnload(&ReleaseKeptStores);
  // The static exists for its initializer, which runs once even when several threads make their
  // first handle together. The result decides nothing: a store is handed out either way. A store
  // passes through here before it can be given back, so the registration comes before the first
  // Keep.
  static_cast<void>(registered);
  // A kept store may still hold texts of an earlier handle, and its current set may be either of
  // the two. That does not show in a call: prepare() sets each input and starting value first, and
  // a text result is overwritten by the method's answer.
  if (CallStore* store = kept_stores.Take()) return store;
  // With nothrow, lack of memory gives nullptr rather than an exception, and MakeHandle, which is
  // noexcept, passes it on as a null handle.
  return new (std::nothrow) CallStore();
}

// Called by ~Handle, and by MakeHandle when the handle itself cannot be allocated. The store must
// not be null, and the caller gives up ownership. Output pointers obtained from the handle are
// dead from here on, as the store may be trimmed, deleted or rewritten by another handle.
void GiveBackCallStore(CallStore* store) {
  // Trims while the store still has one owner; once Keep has accepted it, another handle may take
  // it.
  store->trim();
  // When Keep answers false the store was not taken, so it is still owned here and has to be
  // deleted.
  if (!kept_stores.Keep(store)) delete store;
}

}  // namespace forward

// Every definition in C linkage, so that one that differs from its
// declaration in VantorelC.h does not compile.
extern "C" {

// Returns the number compiled into the library. A program can compare it with the
// VANTOREL_VERSION_NUMBER it was built with to find a header and a library that do not belong
// together. The first static_assert ties the number to the project's.
uint32_t VANTOREL_CALL vantorel_version(void) {
  return VANTOREL_VERSION_NUMBER;
}

// The sink is not tied to a handle, so there is no self to check and no store involved. The
// context pointer goes on as it came.
void VANTOREL_CALL vantorel_set_trace_sink(vantorel_trace_sink sink, void* context) {
  Vantorel_SetTraceSink(sink, context);
}

void VANTOREL_CALL vantorel_reload_trace_settings(void) {
  Vantorel_ReloadTraceSettings();
}

// Each use of the macro defines a separate struct type, so that a handle of one class does not
// pass for another's, and five functions: create, destroy, open, isOpen and close. The class needs
// those last three as non-const methods, since MethodOf matches no const signature. destroy
// accepts NULL, as delete does, while the others answer 0 for it. This class has just the five.
VANTOREL_C_CLASS(Requete_BdD)

VANTOREL_C_CLASS(BdD_Bureau)
int32_t VANTOREL_CALL vantorel_BdD_Bureau_getVehicule(vantorel_BdD_Bureau* self,
                                                      const char* p_sCodeVeh,
                                                      uint32_t p_sCodeVeh_size,
                                                      const char** p_sNomVeh,
                                                      uint32_t* p_sNomVeh_size) {
  // The name is an in-out parameter: *p_sNomVeh and its size are read as the starting value, so
  // the caller sets them first, NULL with 0 being "". The text handed back lies in one of two
  // output sets. If call 1 writes set 1, call 2 writes set 0 and call 3 set 1 again, so the text
  // of call 1 may change at call 3.
  return Forward<&BdD_Bureau::getVehicule>(self, p_sCodeVeh, p_sCodeVeh_size, p_sNomVeh,
                                           p_sNomVeh_size);
}
int32_t VANTOREL_CALL vantorel_BdD_Bureau_getNomInterneVehicule(vantorel_BdD_Bureau* self,
                                                                const char* p_sCodeVeh,
                                                                uint32_t p_sCodeVeh_size,
                                                                const char** p_sNomInterne,
                                                                uint32_t* p_sNomInterne_size) {
  // An answer of 0 has several causes. With a null handle or a refused argument the outputs stay
  // as they were; when the method throws, the output becomes "" with size 0; and the method's own
  // 0 comes with whatever text it left.
  return Forward<&BdD_Bureau::getNomInterneVehicule>(self, p_sCodeVeh, p_sCodeVeh_size,
                                                     p_sNomInterne, p_sNomInterne_size);
}
int32_t VANTOREL_CALL vantorel_BdD_Bureau_getLangue(vantorel_BdD_Bureau* self,
                                                    const char* p_sCodeLangue,
                                                    uint32_t p_sCodeLangue_size,
                                                    const char** p_sLangue,
                                                    uint32_t* p_sLangue_size) {
  // The code may point at the text that the previous call on this handle returned: that call's set
  // is left alone while this one copies its inputs and writes the other set.
  return Forward<&BdD_Bureau::getLangue>(self, p_sCodeLangue, p_sCodeLangue_size, p_sLangue,
                                         p_sLangue_size);
}
int32_t VANTOREL_CALL vantorel_BdD_Bureau_getCodeJava(vantorel_BdD_Bureau* self,
                                                      const char** p_sCodeLangue,
                                                      uint32_t* p_sCodeLangue_size,
                                                      const char* p_sLangue,
                                                      uint32_t p_sLangue_size) {
  // The output comes first here, as in the method's signature: the C parameters of the two strings
  // begin at 0 and 2. Passing the pairs in the other order would not compile, because const char**
  // is not const char*.
  return Forward<&BdD_Bureau::getCodeJava>(self, p_sCodeLangue, p_sCodeLangue_size, p_sLangue,
                                           p_sLangue_size);
}

VANTOREL_C_CLASS(BdD_CodeIma)
int32_t VANTOREL_CALL vantorel_BdD_CodeIma_getCodeVehicule(
    vantorel_BdD_CodeIma* self, const char* p_sSelect, uint32_t p_sSelect_size,
    const char* p_sNomVeh, uint32_t p_sNomVeh_size, const char** p_sCodeVeh,
    uint32_t* p_sCodeVeh_size) {
  // Both inputs have the same C types, so the compile-time check cannot notice p_sSelect and
  // p_sNomVeh exchanged. Their order has to be compared with the method by eye.
  return Forward<&BdD_CodeIma::getCodeVehicule>(self, p_sSelect, p_sSelect_size, p_sNomVeh,
                                                p_sNomVeh_size, p_sCodeVeh, p_sCodeVeh_size);
}

VANTOREL_C_CLASS(BdD_CodeAssocieVIN)
int32_t VANTOREL_CALL vantorel_BdD_CodeAssocieVIN_getCodeSilhouette_Projet(
    vantorel_BdD_CodeAssocieVIN* self, const char* p_sVIN, uint32_t p_sVIN_size,
    const char* p_sIntName, uint32_t p_sIntName_size, const char** p_sCodeProjet,
    uint32_t* p_sCodeProjet_size, const char** p_sCodeSilhouette,
    uint32_t* p_sCodeSilhouette_size) {
  // The project code is passed before the silhouette code, although the method's name has them the
  // other way round. They take output places 0 and 1, and as their types are equal, an exchange
  // would compile and swap the answers.
  return Forward<&BdD_CodeAssocieVIN::getCodeSilhouette_Projet>(
      self, p_sVIN, p_sVIN_size, p_sIntName, p_sIntName_size, p_sCodeProjet, p_sCodeProjet_size,
      p_sCodeSilhouette, p_sCodeSilhouette_size);
}

VANTOREL_C_CLASS(BdD_IntName)
int32_t VANTOREL_CALL vantorel_BdD_IntName_getNomInterneViaDAM(
    vantorel_BdD_IntName* self, const char* p_sTypeCom, uint32_t p_sTypeCom_size, int64_t p_lDAM,
    const char** p_sNomInt, uint32_t* p_sNomInt_size) {
  // p_lDAM is 64 bits wide in C and becomes a long. Where long has 32 bits, a value such as
  // 3000000000 lies above 2147483647, and the call returns 0 before the method runs, with the
  // outputs unchanged, rather than cutting the number short.
  return Forward<&BdD_IntName::getNomInterneViaDAM>(self, p_sTypeCom, p_sTypeCom_size, p_lDAM,
                                                    p_sNomInt, p_sNomInt_size);
}
int32_t VANTOREL_CALL vantorel_BdD_IntName_isSchematiqueAvailable(vantorel_BdD_IntName* self,
                                                                  const char* p_sTypeCom,
                                                                  uint32_t p_sTypeCom_size,
                                                                  int64_t p_lDAM) {
  // There is no output to tell the cases apart: 0 may be the method's answer, a null handle, a
  // refused argument such as a p_lDAM out of range, or an exception.
  return Forward<&BdD_IntName::isSchematiqueAvailable>(self, p_sTypeCom, p_sTypeCom_size, p_lDAM);
}

VANTOREL_C_CLASS(BdD_Fournisseur)
int32_t VANTOREL_CALL vantorel_BdD_Fournisseur_getNomFournisseur(vantorel_BdD_Fournisseur* self,
                                                                 const char* p_sCode,
                                                                 uint32_t p_sCode_size,
                                                                 const char** p_sNom,
                                                                 uint32_t* p_sNom_size) {
  // Sizes decide where an input ends, so p_sCode needs no terminating zero. The output has both,
  // since it is handed back as c_str() with its size.
  return Forward<&BdD_Fournisseur::getNomFournisseur>(self, p_sCode, p_sCode_size, p_sNom,
                                                      p_sNom_size);
}

VANTOREL_C_CLASS(BdD_FindIDX)
int32_t VANTOREL_CALL vantorel_BdD_FindIDX_getRadicalIDX(
    vantorel_BdD_FindIDX* self, const char* strVehCodeName, uint32_t strVehCodeName_size,
    const char* strCalcName, uint32_t strCalcName_size, const char** strRadicalIDX,
    uint32_t* strRadicalIDX_size) {
  // Two inputs and one output, which begin at C parameters 0, 2 and 4. The inputs take input
  // places 0 and 1 and the output takes output place 0, as each pool counts for itself.
  return Forward<&BdD_FindIDX::getRadicalIDX>(self, strVehCodeName, strVehCodeName_size,
                                              strCalcName, strCalcName_size, strRadicalIDX,
                                              strRadicalIDX_size);
}

VANTOREL_C_CLASS(BdD_Compatibilite)
int32_t VANTOREL_CALL vantorel_BdD_Compatibilite_checkCompatibility(
    vantorel_BdD_Compatibilite* self, const char* p_sVehicule, uint32_t p_sVehicule_size,
    const char* const* p_tvsIEAs, const uint32_t* p_tvsIEAs_sizes, uint32_t p_tvsIEAs_count,
    const char* const* p_tvsRefHard, const uint32_t* p_tvsRefHard_sizes,
    uint32_t p_tvsRefHard_count, const char* const* p_tvsRefSoft,
    const uint32_t* p_tvsRefSoft_sizes, uint32_t p_tvsRefSoft_count, const char* const* p_tvsFSAVs,
    const uint32_t* p_tvsFSAVs_sizes, uint32_t p_tvsFSAVs_count, const char** p_sFichiers,
    uint32_t* p_sFichiers_size, int32_t* p_iTelechargeable) {
  // The four lists use up all of kListsIn, so a method with a fifth would not compile until that
  // constant is raised. After self the parameters begin at 0, 2, 5, 8, 11, 14 and 16: a text is 2
  // wide, a list 3, the flag 1. *p_iTelechargeable is read before the call and must hold a value;
  // if the method throws, it keeps that value while p_sFichiers becomes "".
  return Forward<&BdD_Compatibilite::checkCompatibility>(
      self, p_sVehicule, p_sVehicule_size, p_tvsIEAs, p_tvsIEAs_sizes, p_tvsIEAs_count,
      p_tvsRefHard, p_tvsRefHard_sizes, p_tvsRefHard_count, p_tvsRefSoft, p_tvsRefSoft_sizes,
      p_tvsRefSoft_count, p_tvsFSAVs, p_tvsFSAVs_sizes, p_tvsFSAVs_count, p_sFichiers,
      p_sFichiers_size, p_iTelechargeable);
}

VANTOREL_C_CLASS(BdD_Dependance)
int32_t VANTOREL_CALL vantorel_BdD_Dependance_isSystemUsingGdC(vantorel_BdD_Dependance* self,
                                                               const char* p_sNomInterne,
                                                               uint32_t p_sNomInterne_size,
                                                               const char* p_sIEA,
                                                               uint32_t p_sIEA_size) {
  // The internal name goes before the IEA; both are plain input texts, so the compiler accepts
  // either order.
  return Forward<&BdD_Dependance::isSystemUsingGdC>(self, p_sNomInterne, p_sNomInterne_size, p_sIEA,
                                                    p_sIEA_size);
}
int32_t VANTOREL_CALL vantorel_BdD_Dependance_getDependancies(
    vantorel_BdD_Dependance* self, const char* p_sVehicule, uint32_t p_sVehicule_size,
    const char* p_sIEA, uint32_t p_sIEA_size, int32_t* p_iNbIEAs, const char** p_sIEAs,
    uint32_t* p_sIEAs_size) {
  // p_iNbIEAs stands between the texts but takes no place in a store: its value lives in the
  // binder and is written back after the call. p_sIEAs therefore still gets output place 0. Both
  // outputs need a starting value.
  return Forward<&BdD_Dependance::getDependancies>(self, p_sVehicule, p_sVehicule_size, p_sIEA,
                                                   p_sIEA_size, p_iNbIEAs, p_sIEAs, p_sIEAs_size);
}

VANTOREL_C_CLASS(BdD_TypeTchgt)
int32_t VANTOREL_CALL vantorel_BdD_TypeTchgt_getTypeTelechargement(
    vantorel_BdD_TypeTchgt* self, const char* p_sVehicule, uint32_t p_sVehicule_size,
    const char* p_sNomEcu, uint32_t p_sNomEcu_size, const char** p_sTypeTchgt,
    uint32_t* p_sTypeTchgt_size) {
  // A null output pointer, or a null input with a size above 0, makes the call return 0 before the
  // method runs. A null input with size 0 is accepted as "".
  return Forward<&BdD_TypeTchgt::getTypeTelechargement>(self, p_sVehicule, p_sVehicule_size,
                                                        p_sNomEcu, p_sNomEcu_size, p_sTypeTchgt,
                                                        p_sTypeTchgt_size);
}

VANTOREL_C_CLASS(BdD_DescripTchgt)
int32_t VANTOREL_CALL vantorel_BdD_DescripTchgt_getDescriptionTelechargement(
    vantorel_BdD_DescripTchgt* self, const char* p_sVehicule, uint32_t p_sVehicule_size,
    const char* p_sFSAV, uint32_t p_sFSAV_size, const char* p_sEdition, uint32_t p_sEdition_size,
    const char* p_sRefLog, uint32_t p_sRefLog_size, const char** p_sDescription,
    uint32_t* p_sDescription_size) {
  // Four input texts fill kTextsIn, places 0 to 3. One more input text in the method would fail
  // the static_assert in Call until the constant is raised.
  return Forward<&BdD_DescripTchgt::getDescriptionTelechargement>(
      self, p_sVehicule, p_sVehicule_size, p_sFSAV, p_sFSAV_size, p_sEdition, p_sEdition_size,
      p_sRefLog, p_sRefLog_size, p_sDescription, p_sDescription_size);
}

VANTOREL_C_CLASS(BdD_JDD)
int32_t VANTOREL_CALL vantorel_BdD_JDD_getJDDPhase(vantorel_BdD_JDD* self,
                                                   const char* p_sNomInterne,
                                                   uint32_t p_sNomInterne_size) {
  // Takes no result pair, because this method's answer is an int, which is returned as it is.
  return Forward<&BdD_JDD::getJDDPhase>(self, p_sNomInterne, p_sNomInterne_size);
}
int32_t VANTOREL_CALL vantorel_BdD_JDD_getPhraseCodeDefaut(
    vantorel_BdD_JDD* self, const char* p_sCodeDefaut, uint32_t p_sCodeDefaut_size,
    const char* p_sCodeUCE, uint32_t p_sCodeUCE_size, const char* p_sVehicule,
    uint32_t p_sVehicule_size, const char** result, uint32_t* result_size) {
  // The method returns its text, which goes to the trailing result pair. That pair is just
  // written, so *result needs no starting value, but neither pointer may be null. The answer is 1
  // whenever the method returned, even with an empty text, and 0 when the call was refused or
  // failed.
  return Forward<&BdD_JDD::getPhraseCodeDefaut>(self, p_sCodeDefaut, p_sCodeDefaut_size, p_sCodeUCE,
                                                p_sCodeUCE_size, p_sVehicule, p_sVehicule_size,
                                                result, result_size);
}
int32_t VANTOREL_CALL vantorel_BdD_JDD_getFamilleCodeDefaut(
    vantorel_BdD_JDD* self, const char* p_sCodeDefaut, uint32_t p_sCodeDefaut_size,
    const char* p_sCodeUCE, uint32_t p_sCodeUCE_size, const char* p_sVehicule,
    uint32_t p_sVehicule_size, const char** result, uint32_t* result_size) {
  return Forward<&BdD_JDD::getFamilleCodeDefaut>(self, p_sCodeDefaut, p_sCodeDefaut_size,
                                                 p_sCodeUCE, p_sCodeUCE_size, p_sVehicule,
                                                 p_sVehicule_size, result, result_size);
}
int32_t VANTOREL_CALL vantorel_BdD_JDD_getFamilleFromVehicule(vantorel_BdD_JDD* self,
                                                              const char* p_sVehicule,
                                                              uint32_t p_sVehicule_size,
                                                              const char** result,
                                                              uint32_t* result_size) {
  // With one input the result pair begins at C parameter 2. It takes the first output place, as
  // there is no other output.
  return Forward<&BdD_JDD::getFamilleFromVehicule>(self, p_sVehicule, p_sVehicule_size, result,
                                                   result_size);
}

VANTOREL_C_CLASS(BdD_MenuLectDef)
int32_t VANTOREL_CALL vantorel_BdD_MenuLectDef_getNomMenu(
    vantorel_BdD_MenuLectDef* self, const char* p_sNomInterne, uint32_t p_sNomInterne_size,
    const char* p_sCalculo, uint32_t p_sCalculo_size, const char* p_sTypeMoteur,
    uint32_t p_sTypeMoteur_size, const char** p_sMenu, uint32_t* p_sMenu_size) {
  // Three input texts of equal type: name, calculator and engine type have to stay in the method's
  // order.
  return Forward<&BdD_MenuLectDef::getNomMenu>(self, p_sNomInterne, p_sNomInterne_size, p_sCalculo,
                                               p_sCalculo_size, p_sTypeMoteur, p_sTypeMoteur_size,
                                               p_sMenu, p_sMenu_size);
}

VANTOREL_C_CLASS(BdD_LectDefCompatibility)
int32_t VANTOREL_CALL vantorel_BdD_LectDefCompatibility_runQuery(
    vantorel_BdD_LectDefCompatibility* self, const char* p_sSql, uint32_t p_sSql_size) {
  // The SQL text is copied into the handle before the method sees it, so the caller may free its
  // own buffer once the call returns.
  return Forward<&BdD_LectDefCompatibility::runQuery>(self, p_sSql, p_sSql_size);
}
int32_t VANTOREL_CALL vantorel_BdD_LectDefCompatibility_getValue(
    vantorel_BdD_LectDefCompatibility* self, const char* p_sColonne, uint32_t p_sColonne_size,
    int32_t* p_iFlag) {
  // The flag goes in as well as out: *p_iFlag is copied before the call and written back after it.
  // A null p_iFlag is refused before anything runs.
  return Forward<&BdD_LectDefCompatibility::getValue>(self, p_sColonne, p_sColonne_size, p_iFlag);
}
int32_t VANTOREL_CALL vantorel_BdD_LectDefCompatibility_isNewLectDefEcuCompatible(
    vantorel_BdD_LectDefCompatibility* self, const char* p_sVehicule, uint32_t p_sVehicule_size,
    int32_t* p_iFlag) {
  // When the method throws, *p_iFlag keeps the caller's value, so the flag counts together with
  // the return value and not alone.
  return Forward<&BdD_LectDefCompatibility::isNewLectDefEcuCompatible>(self, p_sVehicule,
                                                                       p_sVehicule_size, p_iFlag);
}
int32_t VANTOREL_CALL vantorel_BdD_LectDefCompatibility_isNewLectDefVehCompatible(
    vantorel_BdD_LectDefCompatibility* self, const char* p_sVehicule, uint32_t p_sVehicule_size,
    int32_t* p_iFlag) {
  return Forward<&BdD_LectDefCompatibility::isNewLectDefVehCompatible>(self, p_sVehicule,
                                                                       p_sVehicule_size, p_iFlag);
}

VANTOREL_C_CLASS(BdD_SatelliteECU)
int32_t VANTOREL_CALL vantorel_BdD_SatelliteECU_runQuery(vantorel_BdD_SatelliteECU* self,
                                                         const char* p_sSql, uint32_t p_sSql_size) {
  return Forward<&BdD_SatelliteECU::runQuery>(self, p_sSql, p_sSql_size);
}
int32_t VANTOREL_CALL vantorel_BdD_SatelliteECU_getValue(vantorel_BdD_SatelliteECU* self,
                                                         int32_t* p_iFlag) {
  // Unlike the getValue of BdD_LectDefCompatibility, this one takes no column, and the flag is its
  // sole C parameter after self.
  return Forward<&BdD_SatelliteECU::getValue>(self, p_iFlag);
}
int32_t VANTOREL_CALL vantorel_BdD_SatelliteECU_isSatelliteEcu(
    vantorel_BdD_SatelliteECU* self, const char* p_sVehicule, uint32_t p_sVehicule_size,
    const char* p_sFamille, uint32_t p_sFamille_size, int32_t* p_iFlag) {
  return Forward<&BdD_SatelliteECU::isSatelliteEcu>(self, p_sVehicule, p_sVehicule_size, p_sFamille,
                                                    p_sFamille_size, p_iFlag);
}

VANTOREL_C_CLASS(BdD_Famille)
int32_t VANTOREL_CALL vantorel_BdD_Famille_getLibellesFamilles(vantorel_BdD_Famille* self,
                                                               const char* const* p_tvsFamilles,
                                                               const uint32_t* p_tvsFamilles_sizes,
                                                               uint32_t p_tvsFamilles_count,
                                                               const char** p_sLibelles,
                                                               uint32_t* p_sLibelles_size) {
  // Item i is p_tvsFamilles[i] with p_tvsFamilles_sizes[i] bytes. With a count of 0 both arrays
  // may be null; otherwise one null item with a size above 0 refuses the whole call.
  return Forward<&BdD_Famille::getLibellesFamilles>(
      self, p_tvsFamilles, p_tvsFamilles_sizes, p_tvsFamilles_count, p_sLibelles, p_sLibelles_size);
}
int32_t VANTOREL_CALL vantorel_BdD_Famille_getLibelleFamille(
    vantorel_BdD_Famille* self, const char* p_sFamille, uint32_t p_sFamille_size,
    const char** p_sLibelle, uint32_t* p_sLibelle_size, const char* p_sVehicule,
    uint32_t p_sVehicule_size) {
  // The output stands between the two inputs. The C parameters begin at 0, 2 and 4, and
  // p_sVehicule takes input place 1, since the output is counted in a pool of its own.
  return Forward<&BdD_Famille::getLibelleFamille>(self, p_sFamille, p_sFamille_size, p_sLibelle,
                                                  p_sLibelle_size, p_sVehicule, p_sVehicule_size);
}
int32_t VANTOREL_CALL vantorel_BdD_Famille_LibelleFamille(
    vantorel_BdD_Famille* self, const char* p_sFamille, uint32_t p_sFamille_size,
    const char** p_sLibelle, uint32_t* p_sLibelle_size, const char* p_sVehicule,
    uint32_t p_sVehicule_size) {
  // Has the same C parameters as getLibelleFamille, so naming the wrong one of the two methods
  // here would still compile.
  return Forward<&BdD_Famille::LibelleFamille>(self, p_sFamille, p_sFamille_size, p_sLibelle,
                                               p_sLibelle_size, p_sVehicule, p_sVehicule_size);
}
int32_t VANTOREL_CALL vantorel_BdD_Famille_getNomBmpTGFromFamille(vantorel_BdD_Famille* self,
                                                                  const char* p_sFamille,
                                                                  uint32_t p_sFamille_size,
                                                                  const char** p_sCheminBmp,
                                                                  uint32_t* p_sCheminBmp_size) {
  return Forward<&BdD_Famille::getNomBmpTGFromFamille>(self, p_sFamille, p_sFamille_size,
                                                       p_sCheminBmp, p_sCheminBmp_size);
}

VANTOREL_C_CLASS(BdD_Menu_Lock)
int32_t VANTOREL_CALL vantorel_BdD_Menu_Lock_isLock(vantorel_BdD_Menu_Lock* self,
                                                    const char* p_sMenu, uint32_t p_sMenu_size) {
  return Forward<&BdD_Menu_Lock::isLock>(self, p_sMenu, p_sMenu_size);
}

VANTOREL_C_CLASS(BdD_CodeErreurApplicatif)
int32_t VANTOREL_CALL vantorel_BdD_CodeErreurApplicatif_getPhraseCodeErreur(
    vantorel_BdD_CodeErreurApplicatif* self, const char* p_sCode, uint32_t p_sCode_size,
    const char** p_sPhrase, uint32_t* p_sPhrase_size) {
  return Forward<&BdD_CodeErreurApplicatif::getPhraseCodeErreur>(self, p_sCode, p_sCode_size,
                                                                 p_sPhrase, p_sPhrase_size);
}

VANTOREL_C_CLASS(BdD_CodeErreur)
int32_t VANTOREL_CALL vantorel_BdD_CodeErreur_getPhraseCodeErreur(vantorel_BdD_CodeErreur* self,
                                                                  const char* p_sCode,
                                                                  uint32_t p_sCode_size,
                                                                  const char** p_sPhrase,
                                                                  uint32_t* p_sPhrase_size) {
  return Forward<&BdD_CodeErreur::getPhraseCodeErreur>(self, p_sCode, p_sCode_size, p_sPhrase,
                                                       p_sPhrase_size);
}

VANTOREL_C_CLASS(BdD_LibelleMnemo)
int32_t VANTOREL_CALL vantorel_BdD_LibelleMnemo_getLibelleFromMnemo(vantorel_BdD_LibelleMnemo* self,
                                                                    const char* p_sMnemo,
                                                                    uint32_t p_sMnemo_size,
                                                                    const char** p_sPhrase,
                                                                    uint32_t* p_sPhrase_size) {
  return Forward<&BdD_LibelleMnemo::getLibelleFromMnemo>(self, p_sMnemo, p_sMnemo_size, p_sPhrase,
                                                         p_sPhrase_size);
}

VANTOREL_C_CLASS(BdD_CodeErreurFIAT)
int32_t VANTOREL_CALL vantorel_BdD_CodeErreurFIAT_getPhraseCodeErreur(
    vantorel_BdD_CodeErreurFIAT* self, const char* p_sCode, uint32_t p_sCode_size,
    const char** p_sPhrase, uint32_t* p_sPhrase_size) {
  return Forward<&BdD_CodeErreurFIAT::getPhraseCodeErreur>(self, p_sCode, p_sCode_size, p_sPhrase,
                                                           p_sPhrase_size);
}

VANTOREL_C_CLASS(BdD_CodeErreurMMC)
int32_t VANTOREL_CALL vantorel_BdD_CodeErreurMMC_getPhraseCodeErreur(
    vantorel_BdD_CodeErreurMMC* self, const char* p_sCode, uint32_t p_sCode_size,
    const char** p_sPhrase, uint32_t* p_sPhrase_size) {
  return Forward<&BdD_CodeErreurMMC::getPhraseCodeErreur>(self, p_sCode, p_sCode_size, p_sPhrase,
                                                          p_sPhrase_size);
}

VANTOREL_C_CLASS(BdD_Dovuza)
int32_t VANTOREL_CALL vantorel_BdD_Dovuza_getPhraseCodeErreur(vantorel_BdD_Dovuza* self,
                                                              const char* p_sCode,
                                                              uint32_t p_sCode_size,
                                                              const char** p_sPhrase,
                                                              uint32_t* p_sPhrase_size) {
  // The method is overloaded, and its bare name does not tell the template which one is meant. The
  // cast picks the overload that takes a string, and has to repeat its signature exactly.
  return Forward<static_cast<int (BdD_Dovuza::*)(const std::string&, std::string&)>(
      &BdD_Dovuza::getPhraseCodeErreur)>(self, p_sCode, p_sCode_size, p_sPhrase, p_sPhrase_size);
}
int32_t VANTOREL_CALL vantorel_BdD_Dovuza_getPhraseCodeErreur_long(vantorel_BdD_Dovuza* self,
                                                                   int64_t p_lCode,
                                                                   const char** p_sPhrase,
                                                                   uint32_t* p_sPhrase_size) {
  // C has no overloading, hence the function's own name for the overload that takes a long. A code
  // that does not fit the platform's long is refused with 0.
  return Forward<static_cast<int (BdD_Dovuza::*)(long, std::string&)>(
      &BdD_Dovuza::getPhraseCodeErreur)>(self, p_lCode, p_sPhrase, p_sPhrase_size);
}
int32_t VANTOREL_CALL vantorel_BdD_Dovuza_isPerimetreEtendu(vantorel_BdD_Dovuza* self,
                                                            const char* p_sNomInt,
                                                            uint32_t p_sNomInt_size) {
  return Forward<&BdD_Dovuza::isPerimetreEtendu>(self, p_sNomInt, p_sNomInt_size);
}

VANTOREL_C_CLASS(BdD_PaysPlt)
int32_t VANTOREL_CALL vantorel_BdD_PaysPlt_getNomPf(
    vantorel_BdD_PaysPlt* self, const char* p_sCodePays, uint32_t p_sCodePays_size,
    const char* p_sCodeLangue, uint32_t p_sCodeLangue_size, const char** p_sNomPf,
    uint32_t* p_sNomPf_size) {
  return Forward<&BdD_PaysPlt::getNomPf>(self, p_sCodePays, p_sCodePays_size, p_sCodeLangue,
                                         p_sCodeLangue_size, p_sNomPf, p_sNomPf_size);
}
int32_t VANTOREL_CALL vantorel_BdD_PaysPlt_getNomPfPourUneLangue(vantorel_BdD_PaysPlt* self,
                                                                 const char* p_sCodeLangue,
                                                                 uint32_t p_sCodeLangue_size,
                                                                 const char** p_sNomPf,
                                                                 uint32_t* p_sNomPf_size) {
  return Forward<&BdD_PaysPlt::getNomPfPourUneLangue>(self, p_sCodeLangue, p_sCodeLangue_size,
                                                      p_sNomPf, p_sNomPf_size);
}
int32_t VANTOREL_CALL vantorel_BdD_PaysPlt_getPaysDico(vantorel_BdD_PaysPlt* self,
                                                       const char* p_sCodePays,
                                                       uint32_t p_sCodePays_size,
                                                       const char** p_sNomDico,
                                                       uint32_t* p_sNomDico_size) {
  return Forward<&BdD_PaysPlt::getPaysDico>(self, p_sCodePays, p_sCodePays_size, p_sNomDico,
                                            p_sNomDico_size);
}
int32_t VANTOREL_CALL vantorel_BdD_PaysPlt_getListePays(vantorel_BdD_PaysPlt* self,
                                                        const char* const** p_tvsPays,
                                                        const uint32_t** p_tvsPays_sizes,
                                                        uint32_t* p_tvsPays_count) {
  // The list is read as a starting value too: the caller sets the count to 0, or gives valid
  // arrays. Afterwards both arrays and their strings belong to the handle and must not be freed.
  // After a failure they are null with a count of 0.
  return Forward<&BdD_PaysPlt::getListePays>(self, p_tvsPays, p_tvsPays_sizes, p_tvsPays_count);
}
int32_t VANTOREL_CALL vantorel_BdD_PaysPlt_getListeLanguesPourUnPays(
    vantorel_BdD_PaysPlt* self, const char* p_sCodePays, uint32_t p_sCodePays_size,
    const char* p_sCodeLangue, uint32_t p_sCodeLangue_size, const char* const** p_tvsLangues,
    const uint32_t** p_tvsLangues_sizes, uint32_t* p_tvsLangues_count) {
  // The list output is three C parameters wide and begins at 4, after the two texts. A handle has
  // one list place in each output set, so a method with two list outputs would not compile.
  return Forward<&BdD_PaysPlt::getListeLanguesPourUnPays>(
      self, p_sCodePays, p_sCodePays_size, p_sCodeLangue, p_sCodeLangue_size, p_tvsLangues,
      p_tvsLangues_sizes, p_tvsLangues_count);
}

VANTOREL_C_CLASS(BdD_PlateFrm)
int32_t VANTOREL_CALL vantorel_BdD_PlateFrm_getPfInfo(
    vantorel_BdD_PlateFrm* self, const char* p_sPf, uint32_t p_sPf_size, const char** p_sCodeApp,
    uint32_t* p_sCodeApp_size, const char** p_sMail, uint32_t* p_sMail_size,
    const char** p_sMailCompl, uint32_t* p_sMailCompl_size) {
  // The three outputs fill kTextsOut, places 0 to 2 of the current set. They succeed or fail
  // together: if the method throws, or one text is too long for a 32-bit size, all three become ""
  // and the answer is 0.
  return Forward<&BdD_PlateFrm::getPfInfo>(self, p_sPf, p_sPf_size, p_sCodeApp, p_sCodeApp_size,
                                           p_sMail, p_sMail_size, p_sMailCompl, p_sMailCompl_size);
}

}  // extern "C"
