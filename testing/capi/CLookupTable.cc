#include "CLookupTable.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <new>
#include <utility>

#include "VantorelC.h"

namespace {

using vantorel_c_call::Kind;

// A handle of one class, made and destroyed with the instance.
template <class H, H*(VANTOREL_CALL* Create)(), void(VANTOREL_CALL* Destroy)(H*),
          std::int32_t(VANTOREL_CALL* Open)(H*, const char*, std::uint32_t),
          std::int32_t(VANTOREL_CALL* Close)(H*)>
class Handle : public CInstance {
 public:
  Handle() : m_handle(Create()) {}
  ~Handle() override { Destroy(m_handle); }
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
  int open(const std::string& path) override {
    return Open(m_handle, path.data(), static_cast<std::uint32_t>(path.size()));
  }
  int close() override { return Close(m_handle); }
  H* get() const { return m_handle; }

 private:
  H* m_handle;
};

#define HANDLE_OF(Class)                                                          \
  Handle<vantorel_##Class, vantorel_##Class##_create, vantorel_##Class##_destroy, \
         vantorel_##Class##_open, vantorel_##Class##_close>

// The member of a Value that a group of C parameters carries.
template <Kind K>
struct Member;
template <>
struct Member<Kind::TextIn> {
  static const std::string& Of(Value& value) { return value.text; }
};
template <>
struct Member<Kind::TextOut> {
  static std::string& Of(Value& value) { return value.text; }
};
template <>
struct Member<Kind::Number> {
  static long Of(Value& value) { return value.number; }
};
template <>
struct Member<Kind::Flag> {
  static int& Of(Value& value) { return value.flag; }
};
template <>
struct Member<Kind::ListIn> {
  static const StringArray& Of(Value& value) { return value.list; }
};
template <>
struct Member<Kind::ListOut> {
  static StringArray& Of(Value& value) { return value.list; }
};

template <class F>
struct Function;
template <class H, class... C>
struct Function<std::int32_t(VANTOREL_CALL*)(H*, C...)> {
  static constexpr auto kinds = vantorel_c_call::Groups<C...>::kinds;
};

template <auto F, class H, std::size_t... I>
std::int32_t CallWith(H* handle, Value* const* values, std::index_sequence<I...>) {
  constexpr auto kinds = Function<decltype(F)>::kinds;
  return vantorel_c_call::Call(F, handle, Member<kinds[I]>::Of(*values[I])...);
}

// Calls F with one Value per group of its parameters.
template <auto F, class H>
std::int32_t CallFunction(H* handle, Value* const* values) {
  return CallWith<F>(handle, values,
                     std::make_index_sequence<Function<decltype(F)>::kinds.size()>());
}

template <auto... F>
std::vector<Kind> KindsOf() {
  std::vector<Kind> kinds;
  // Kind by kind: the kinds of a function without parameters are an empty
  // std::array, whose range a bulk insert would copy from a null pointer.
  const auto append = [&kinds](const auto& more) {
    for (const Kind kind : more) kinds.push_back(kind);
  };
  (append(Function<decltype(F)>::kinds), ...);
  return kinds;
}

constexpr std::size_t kMostValues = 8;

// The status of a call whose caller ran out of memory: no function answers it.
constexpr int kCallerOutOfMemory = -1000;

// Functions F..., called in turn on one handle: the entry's Values taken in
// order, then a text result where one is left. The result: the last
// function's, or for several (the two steps of a flag) 1 when each gave
// other than 0, as the class's flag methods answer.
template <class H, auto... F>
CallOutcome CallPrepared(PrepareHandle prepare, const void* context, std::vector<Value>& values) {
  CallOutcome outcome;
  // The caller's own allocations (its strings, its views of lists) may
  // fail too when an allocation-failure sweep runs.
  try {
    H handle;
    outcome.opened = prepare(handle, context);
    if (!outcome.opened) return outcome;
    Value result;
    std::array<Value*, kMostValues> arguments{};
    for (std::size_t i = 0; i < kMostValues; ++i) {
      arguments[i] = i < values.size() ? &values[i] : &result;
    }
    std::size_t next = 0;
    bool everyStep = true;
    const auto step = [&](std::int32_t answer, std::size_t taken) {
      outcome.status = answer;
      everyStep = everyStep && answer != 0;
      next += taken;
    };
    (step(CallFunction<F>(handle.get(), arguments.data() + next),
          Function<decltype(F)>::kinds.size()),
     ...);
    if (sizeof...(F) > 1) outcome.status = everyStep ? 1 : 0;
    if (next > values.size()) outcome.text = result.text;
  } catch (const std::bad_alloc&) {
    outcome = CallOutcome();
    outcome.status = kCallerOutOfMemory;
  }
  return outcome;
}

bool OpenOnDatabase(CInstance& instance, const void* context) {
  return instance.open(*static_cast<const std::string*>(context)) == 1;
}

template <class H, auto... F>
CLookup Lookup(const char* name, std::vector<std::string> functions) {
  static_assert(((Function<decltype(F)>::kinds.size() <= kMostValues) && ...), "too many values");
  return CLookup{name, std::move(functions), KindsOf<F...>(),
                 [](const std::string& database, std::vector<Value>& values) {
                   return CallPrepared<H, F...>(OpenOnDatabase, &database, values);
                 },
                 CallPrepared<H, F...>};
}

#define C_LOOKUP(Class, method)                                              \
  Lookup<HANDLE_OF(Class), vantorel_##Class##_##method>(#Class "::" #method, \
                                                        {"vantorel_" #Class "_" #method})
#define C_TWO_STEPS(Class)                                                            \
  Lookup<HANDLE_OF(Class), vantorel_##Class##_runQuery, vantorel_##Class##_getValue>( \
      #Class "::runQuery+getValue",                                                   \
      {"vantorel_" #Class "_runQuery", "vantorel_" #Class "_getValue"})

}  // namespace

const std::vector<CLookup>& CLookupTable() {
  static const std::vector<CLookup> table = {
      // Vehicle identification
      C_LOOKUP(BdD_Bureau, getVehicule),
      C_LOOKUP(BdD_Bureau, getNomInterneVehicule),
      C_LOOKUP(BdD_Bureau, getLangue),
      C_LOOKUP(BdD_Bureau, getCodeJava),
      C_LOOKUP(BdD_CodeIma, getCodeVehicule),
      C_LOOKUP(BdD_CodeAssocieVIN, getCodeSilhouette_Projet),
      C_LOOKUP(BdD_IntName, getNomInterneViaDAM),
      C_LOOKUP(BdD_IntName, isSchematiqueAvailable),
      C_LOOKUP(BdD_Fournisseur, getNomFournisseur),
      C_LOOKUP(BdD_FindIDX, getRadicalIDX),

      // ECU software download
      C_LOOKUP(BdD_Compatibilite, checkCompatibility),
      C_LOOKUP(BdD_Dependance, isSystemUsingGdC),
      C_LOOKUP(BdD_Dependance, getDependancies),
      C_LOOKUP(BdD_TypeTchgt, getTypeTelechargement),
      C_LOOKUP(BdD_DescripTchgt, getDescriptionTelechargement),

      // Fault reading and menus
      C_LOOKUP(BdD_JDD, getPhraseCodeDefaut),
      C_LOOKUP(BdD_JDD, getFamilleCodeDefaut),
      C_LOOKUP(BdD_JDD, getFamilleFromVehicule),
      C_LOOKUP(BdD_JDD, getJDDPhase),
      C_LOOKUP(BdD_MenuLectDef, getNomMenu),
      C_LOOKUP(BdD_LectDefCompatibility, isNewLectDefEcuCompatible),
      C_LOOKUP(BdD_LectDefCompatibility, isNewLectDefVehCompatible),
      C_TWO_STEPS(BdD_LectDefCompatibility),
      C_LOOKUP(BdD_SatelliteECU, isSatelliteEcu),
      C_TWO_STEPS(BdD_SatelliteECU),
      C_LOOKUP(BdD_Famille, getLibelleFamille),
      C_LOOKUP(BdD_Famille, LibelleFamille),
      C_LOOKUP(BdD_Famille, getLibellesFamilles),
      C_LOOKUP(BdD_Famille, getNomBmpTGFromFamille),
      C_LOOKUP(BdD_Menu_Lock, isLock),

      // Message texts
      C_LOOKUP(BdD_CodeErreurApplicatif, getPhraseCodeErreur),
      C_LOOKUP(BdD_CodeErreur, getPhraseCodeErreur),
      C_LOOKUP(BdD_LibelleMnemo, getLibelleFromMnemo),
      C_LOOKUP(BdD_CodeErreurFIAT, getPhraseCodeErreur),
      C_LOOKUP(BdD_CodeErreurMMC, getPhraseCodeErreur),
      C_LOOKUP(BdD_Dovuza, getPhraseCodeErreur),
      Lookup<HANDLE_OF(BdD_Dovuza), vantorel_BdD_Dovuza_getPhraseCodeErreur_long>(
          "BdD_Dovuza::getPhraseCodeErreur(long)",
          {"vantorel_BdD_Dovuza_getPhraseCodeErreur_long"}),
      C_LOOKUP(BdD_Dovuza, isPerimetreEtendu),

      // Country, platform and language
      C_LOOKUP(BdD_PaysPlt, getNomPf),
      C_LOOKUP(BdD_PaysPlt, getNomPfPourUneLangue),
      C_LOOKUP(BdD_PaysPlt, getPaysDico),
      C_LOOKUP(BdD_PaysPlt, getListePays),
      C_LOOKUP(BdD_PaysPlt, getListeLanguesPourUnPays),
      C_LOOKUP(BdD_PlateFrm, getPfInfo),
  };
  return table;
}

bool CallerOutOfMemory(const CallOutcome& outcome) {
  return !outcome.opened && outcome.status == kCallerOutOfMemory;
}

const CLookup* FindCLookup(const std::string& name) {
  for (const CLookup& lookup : CLookupTable()) {
    if (name == lookup.name) return &lookup;
  }
  return nullptr;
}
