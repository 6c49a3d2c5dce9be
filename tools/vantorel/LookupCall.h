// Makes a LookupEntry from a member function pointer: the parameter roles and
// types and the result type follow from the signature, so an entry states
// only the names.
//
//   MakeLookup<&BdD_Bureau::getVehicule>("BdD_Bureau::getVehicule",
//                                        "name of a vehicle code (BUR_VEH)",
//                                        {"p_sCodeVeh", "p_sNomVeh"}, {"BUR_VEH", {"CODE_VEH"}})
//
// Parameter types understood: const std::string& and std::string (text in),
// std::string& (text out), long (number in), int& (number out),
// const StringArray& (list in), StringArray& (list out). Results: int or
// std::string. An overloaded method is named with a static_cast to its type.
#ifndef VANTOREL_TOOLS_VANTOREL_LOOKUPCALL_H_
#define VANTOREL_TOOLS_VANTOREL_LOOKUPCALL_H_

#include <cstddef>
#include <memory>
#include <string>
#include <tuple>
#include <utility>

#include "LookupTable.h"

namespace lookup_call {

template <class T>
struct Parameter;

template <>
struct Parameter<const std::string&> {
  static constexpr Role role = Role::In;
  static constexpr ValueType type = ValueType::Text;
  static const std::string& Bind(Value& v) { return v.text; }
};
template <>
struct Parameter<std::string> : Parameter<const std::string&> {};
template <>
struct Parameter<std::string&> {
  static constexpr Role role = Role::Out;
  static constexpr ValueType type = ValueType::Text;
  static std::string& Bind(Value& v) { return v.text; }
};
template <>
struct Parameter<long> {
  static constexpr Role role = Role::In;
  static constexpr ValueType type = ValueType::Number;
  static long Bind(Value& v) { return v.number; }
};
template <>
struct Parameter<int&> {
  static constexpr Role role = Role::Out;
  static constexpr ValueType type = ValueType::Number;
  static int& Bind(Value& v) { return v.flag; }
};
template <>
struct Parameter<const StringArray&> {
  static constexpr Role role = Role::In;
  static constexpr ValueType type = ValueType::List;
  static const StringArray& Bind(Value& v) { return v.list; }
};
template <>
struct Parameter<StringArray&> {
  static constexpr Role role = Role::Out;
  static constexpr ValueType type = ValueType::List;
  static StringArray& Bind(Value& v) { return v.list; }
};

template <class R>
struct Result;

template <>
struct Result<int> {
  static constexpr ResultType type = ResultType::Status;
  static void Store(int r, CallOutcome& outcome) { outcome.status = r; }
};
template <>
struct Result<std::string> {
  static constexpr ResultType type = ResultType::Text;
  static void Store(std::string r, CallOutcome& outcome) { outcome.text = std::move(r); }
};

template <class M>
struct Method;

template <class C, class R, class... A>
struct Method<R (C::*)(A...)> {
  using Class = C;
  using ResultKind = Result<R>;
  using Arguments = std::tuple<A...>;
  static constexpr std::size_t arity = sizeof...(A);
};

// The method on `instance`, which is of the method's class.
template <auto M, std::size_t... I>
CallOutcome CallOn(Requete_BdD& instance, std::vector<Value>& values, std::index_sequence<I...>) {
  using Traits = Method<decltype(M)>;
  CallOutcome outcome;
  outcome.opened = true;
  Traits::ResultKind::Store(
      (static_cast<typename Traits::Class&>(instance).*
       M)(Parameter<std::tuple_element_t<I, typename Traits::Arguments>>::Bind(values[I])...),
      outcome);
  return outcome;
}

template <auto M, std::size_t... I>
CallOutcome Call(PrepareInstance prepare, const void* context, std::vector<Value>& values,
                 std::index_sequence<I...> indexes) {
  typename Method<decltype(M)>::Class instance;
  if (!prepare(instance, context)) return CallOutcome();
  return CallOn<M>(instance, values, indexes);
}

// Opens the instance on the directory that `context` points to.
inline bool OpenOnDatabase(Requete_BdD& instance, const void* context) {
  return instance.open(*static_cast<const std::string*>(context)) == 1;
}

template <auto M, std::size_t N, std::size_t... I>
LookupEntry Entry(const char* name, const char* summary, const char* const (&names)[N],
                  ArgumentSource source, std::index_sequence<I...>) {
  using Traits = Method<decltype(M)>;
  return LookupEntry{
      name,
      summary,
      {ParameterInfo{names[I], Parameter<std::tuple_element_t<I, typename Traits::Arguments>>::role,
                     Parameter<std::tuple_element_t<I, typename Traits::Arguments>>::type}...},
      Traits::ResultKind::type,
      [](const std::string& database, std::vector<Value>& values) {
        return Call<M>(OpenOnDatabase, &database, values, std::index_sequence<I...>());
      },
      [](PrepareInstance prepare, const void* context, std::vector<Value>& values) {
        return Call<M>(prepare, context, values, std::index_sequence<I...>());
      },
      []() -> std::shared_ptr<Requete_BdD> { return std::make_shared<typename Traits::Class>(); },
      [](Requete_BdD& instance, std::vector<Value>& values) {
        return CallOn<M>(instance, values, std::index_sequence<I...>());
      },
      false,
      std::move(source)};
}

}  // namespace lookup_call

template <auto M, std::size_t N>
LookupEntry MakeLookup(const char* name, const char* summary, const char* const (&names)[N],
                       ArgumentSource source = {}) {
  static_assert(N == lookup_call::Method<decltype(M)>::arity, "one name per parameter");
  return lookup_call::Entry<M>(name, summary, names, std::move(source),
                               std::make_index_sequence<N>());
}

#endif  // VANTOREL_TOOLS_VANTOREL_LOOKUPCALL_H_
