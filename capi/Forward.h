// Forward: how a function of the C interface (VantorelC.h) calls its method.
// The method's signature says which C parameters stand for each of its
// parameters (a string in is a pointer and a size, a string out a pointer to
// each, and so on); a C function passes them on as they came:
//
//   int32_t vantorel_BdD_Bureau_getVehicule(vantorel_BdD_Bureau* self, const char* p_sCodeVeh,
//                                           uint32_t p_sCodeVeh_size, const char** p_sNomVeh,
//                                           uint32_t* p_sNomVeh_size) {
//     return Forward<&BdD_Bureau::getVehicule>(self, p_sCodeVeh, p_sCodeVeh_size, p_sNomVeh,
//                                              p_sNomVeh_size);
//   }
//
// C parameters that do not match the method's parameters do not compile.
// Forward checks the arguments, copies the inputs and the starting values of
// the outputs, calls the method on the handle's instance and hands back what
// it left in the outputs, stored in the handle (the rules of VantorelC.h).
#ifndef VANTOREL_CAPI_FORWARD_H_
#define VANTOREL_CAPI_FORWARD_H_

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <new>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "VantorelApi.h"

namespace forward {

// Where a parameter's copy, or its output, is kept in its handle.
enum class Pool { None, TextIn, ListIn, TextOut, ListOut };

// A string array output, with its items and sizes as the caller reads them.
struct ListOutput {
  StringArray list;
  std::vector<const char*> items;
  std::vector<std::uint32_t> sizes;
};

// The strings and lists of a handle's calls: copies of its inputs for the
// method, and its outputs, in two sets taken in turn: a call writes one set
// while its caller's inputs and starting values may still point into the
// other, which holds the previous call's outputs. Each keeps its room from
// call to call, so that a lookup on a warm handle allocates nothing here.
class CallStore {
 public:
  // The most of each that one method has.
  static constexpr std::size_t kTextsIn = 4;
  static constexpr std::size_t kListsIn = 4;
  static constexpr std::size_t kTextsOut = 3;  // a text result counts as one
  static constexpr std::size_t kListsOut = 1;

  // A call starts: the other set of outputs is its own.
  void next() { m_current ^= 1; }
  // Lets go of the room of long texts and long lists, before the store is
  // kept for another handle.
  void trim();
  std::string& textIn(std::size_t i) { return m_textsIn[i]; }
  StringArray& listIn(std::size_t i) { return m_listsIn[i]; }
  std::string& textOut(std::size_t i) { return m_outputs[m_current].texts[i]; }
  ListOutput& listOut(std::size_t i) { return m_outputs[m_current].lists[i]; }

 private:
  struct Outputs {
    std::array<std::string, kTextsOut> texts;
    std::array<ListOutput, kListsOut> lists;
  };
  std::array<std::string, kTextsIn> m_textsIn;
  std::array<StringArray, kListsIn> m_listsIn;
  Outputs m_outputs[2];
  int m_current = 0;
};

// The store of a new handle: one that a destroyed handle left (the room of
// its texts and lists with it, since an application makes a handle for
// every call), else a new one; nullptr without memory for one.
CallStore* TakeCallStore();
// Takes back the store of a destroyed handle.
void GiveBackCallStore(CallStore* store);

// The instance behind a handle, with the storage of its calls.
template <class Class>
struct Handle {
  explicit Handle(CallStore& callStore) : store(callStore) {}
  ~Handle() { GiveBackCallStore(&store); }
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;

  Class instance;
  CallStore& store;
};

// A new handle of type H (a Handle), nullptr without memory for it.
template <class H>
H* MakeHandle() noexcept {
  CallStore* store = TakeCallStore();
  if (store == nullptr) return nullptr;
  H* handle = new (std::nothrow) H(*store);
  if (handle == nullptr) GiveBackCallStore(store);
  return handle;
}

inline bool FitsSize(std::size_t size) {
  return size <= std::numeric_limits<std::uint32_t>::max();
}

inline bool ValidText(const char* data, std::uint32_t size) {
  return data != nullptr || size == 0;
}

inline bool ValidList(const char* const* items, const std::uint32_t* sizes, std::uint32_t count) {
  if (count == 0) return true;
  if (items == nullptr || sizes == nullptr) return false;
  for (std::uint32_t i = 0; i < count; ++i) {
    if (!ValidText(items[i], sizes[i])) return false;
  }
  return true;
}

// Makes `text` the `size` bytes at `data` (NULL with 0 for ""). A string
// that holds them already is left as it is: a caller that passes back what
// a call gave it, the usual way with out-parameters, costs a compare of
// them rather than a copy.
inline void AssignText(std::string& text, const char* data, std::uint32_t size) {
  if (size == 0) {
    text.clear();
  } else if (text.size() != size || std::memcmp(text.data(), data, size) != 0) {
    text.assign(data, size);
  }
}

inline void AssignList(StringArray& list, const char* const* items, const std::uint32_t* sizes,
                       std::uint32_t count) {
  list.resize(count);
  for (std::uint32_t i = 0; i < count; ++i) AssignText(list[i], items[i], sizes[i]);
}

// One parameter P of a method: the C parameters that carry it (CTypes), and
// the steps of a call:
//   valid()         the arguments may be read (checked before anything runs);
//   prepare(store, i)  copies the input, or the output's starting value, into
//                   the i-th place of its pool (kPool) in the store (may throw);
//   get()           the argument the method receives;
//   publish()       hands the output back to the caller (false: too long for a size);
//   clear()         an output after a failure: "" or an empty array.
template <class P>
struct Binder;

struct InputBinder {
  bool publish() { return true; }
  void clear() {}
};

template <>
struct Binder<const std::string&> : InputBinder {
  using CTypes = std::tuple<const char*, std::uint32_t>;
  Binder(const char* data, std::uint32_t size) : m_data(data), m_size(size) {}
  static constexpr Pool kPool = Pool::TextIn;
  bool valid() const { return ValidText(m_data, m_size); }
  void prepare(CallStore& store, std::size_t i) {
    m_value = &store.textIn(i);
    m_value->assign(m_size != 0 ? m_data : "", m_size);
  }
  const std::string& get() { return *m_value; }

  const char* m_data;
  std::uint32_t m_size;
  std::string* m_value = nullptr;
};

// A string taken by value: the copy made by prepare() is moved in.
template <>
struct Binder<std::string> : Binder<const std::string&> {
  using Binder<const std::string&>::Binder;
  std::string get() { return std::move(*m_value); }
};

template <>
struct Binder<long> : InputBinder {
  using CTypes = std::tuple<std::int64_t>;
  explicit Binder(std::int64_t value) : m_value(value) {}
  bool valid() const {
    return m_value >= std::numeric_limits<long>::min() &&
           m_value <= std::numeric_limits<long>::max();
  }
  static constexpr Pool kPool = Pool::None;
  void prepare(CallStore&, std::size_t) {}
  long get() const { return static_cast<long>(m_value); }

  std::int64_t m_value;
};

template <>
struct Binder<const StringArray&> : InputBinder {
  using CTypes = std::tuple<const char* const*, const std::uint32_t*, std::uint32_t>;
  Binder(const char* const* items, const std::uint32_t* sizes, std::uint32_t count)
      : m_items(items), m_sizes(sizes), m_count(count) {}
  bool valid() const { return ValidList(m_items, m_sizes, m_count); }
  static constexpr Pool kPool = Pool::ListIn;
  void prepare(CallStore& store, std::size_t i) {
    m_value = &store.listIn(i);
    AssignList(*m_value, m_items, m_sizes, m_count);
  }
  const StringArray& get() { return *m_value; }

  const char* const* m_items;
  const std::uint32_t* m_sizes;
  std::uint32_t m_count;
  StringArray* m_value = nullptr;
};

static_assert(sizeof(int) == sizeof(std::int32_t), "an int& out-parameter is an int32_t*");

template <>
struct Binder<int&> : InputBinder {
  using CTypes = std::tuple<std::int32_t*>;
  explicit Binder(std::int32_t* flag) : m_flag(flag) {}
  bool valid() const { return m_flag != nullptr; }
  static constexpr Pool kPool = Pool::None;
  void prepare(CallStore&, std::size_t) { m_value = *m_flag; }
  int& get() { return m_value; }
  bool publish() {
    *m_flag = m_value;
    return true;
  }

  std::int32_t* m_flag;
  int m_value = 0;
};

// The string outputs: a parameter, and the text a BdD_JDD method returns.
struct TextOutput {
  static constexpr Pool kPool = Pool::TextOut;
  using CTypes = std::tuple<const char**, std::uint32_t*>;
  TextOutput(const char** data, std::uint32_t* size) : m_data(data), m_size(size) {}
  bool valid() const { return m_data != nullptr && m_size != nullptr; }
  bool publish() {
    if (!FitsSize(m_text->size())) return false;
    *m_data = m_text->c_str();
    *m_size = static_cast<std::uint32_t>(m_text->size());
    return true;
  }
  void clear() {
    *m_data = "";
    *m_size = 0;
  }

  const char** m_data;
  std::uint32_t* m_size;
  std::string* m_text = nullptr;
};

template <>
struct Binder<std::string&> : TextOutput {
  using TextOutput::TextOutput;
  bool valid() const { return TextOutput::valid() && ValidText(*m_data, *m_size); }
  void prepare(CallStore& store, std::size_t i) {
    m_text = &store.textOut(i);
    AssignText(*m_text, *m_data, *m_size);
  }
  std::string& get() { return *m_text; }
};

template <>
struct Binder<StringArray&> {
  static constexpr Pool kPool = Pool::ListOut;
  using CTypes = std::tuple<const char* const**, const std::uint32_t**, std::uint32_t*>;
  Binder(const char* const** items, const std::uint32_t** sizes, std::uint32_t* count)
      : m_items(items), m_sizes(sizes), m_count(count) {}
  bool valid() const {
    return m_items != nullptr && m_sizes != nullptr && m_count != nullptr &&
           ValidList(*m_items, *m_sizes, *m_count);
  }
  void prepare(CallStore& store, std::size_t i) {
    m_slot = &store.listOut(i);
    AssignList(m_slot->list, *m_items, *m_sizes, *m_count);
  }
  StringArray& get() { return m_slot->list; }
  // Allocates the caller's view of the list; a failure throws, as in prepare().
  bool publish() {
    const StringArray& list = m_slot->list;
    if (!FitsSize(list.size())) return false;
    m_slot->items.resize(list.size());
    m_slot->sizes.resize(list.size());
    for (std::size_t i = 0; i < list.size(); ++i) {
      if (!FitsSize(list[i].size())) return false;
      m_slot->items[i] = list[i].c_str();
      m_slot->sizes[i] = static_cast<std::uint32_t>(list[i].size());
    }
    *m_items = m_slot->items.data();
    *m_sizes = m_slot->sizes.data();
    *m_count = static_cast<std::uint32_t>(list.size());
    return true;
  }
  void clear() {
    *m_items = nullptr;
    *m_sizes = nullptr;
    *m_count = 0;
  }

  const char* const** m_items;
  const std::uint32_t** m_sizes;
  std::uint32_t* m_count;
  ListOutput* m_slot = nullptr;
};

// A method's result: an int is returned as it is; a text goes to the
// trailing `result` output and the function returns 1.
template <class R>
struct ResultOf;

template <>
struct ResultOf<int> {
  using CTypes = std::tuple<>;
  static constexpr Pool kPool = Pool::None;
  ResultOf() = default;
  bool valid() const { return true; }
  void prepare(CallStore&, std::size_t) {}
  template <class Call>
  std::int32_t call(Call&& method) {
    return method();
  }
  bool publish() { return true; }
  void clear() {}
};

template <>
struct ResultOf<std::string> : TextOutput {
  using TextOutput::TextOutput;
  void prepare(CallStore& store, std::size_t i) { m_text = &store.textOut(i); }
  template <class Call>
  std::int32_t call(Call&& method) {
    *m_text = method();
    return 1;
  }
};

template <class M>
struct MethodOf;

template <class C, class R, class... P>
struct MethodOf<R (C::*)(P...)> {
  using Result = R;
  using Parameters = std::tuple<P...>;
};

// The C parameters of the method's parameters, in order, then the result's.
template <class Parameters, class Result>
struct CParametersOf;

template <class... P, class R>
struct CParametersOf<std::tuple<P...>, R> {
  using type = decltype(std::tuple_cat(std::declval<typename Binder<P>::CTypes>()...,
                                       std::declval<typename ResultOf<R>::CTypes>()));
};

// Where the C parameters of each method parameter begin, and which place of
// its pool each parameter takes (the result's after the parameters').
template <class R, class... P>
struct Layout {
  static constexpr std::size_t kCount = sizeof...(P);
  static constexpr std::array<Pool, kCount + 1> kPools = {Binder<P>::kPool..., ResultOf<R>::kPool};

  static constexpr std::array<std::size_t, kCount + 1> Offsets() {
    std::array<std::size_t, kCount + 1> offsets{};
    const std::size_t widths[] = {std::tuple_size<typename Binder<P>::CTypes>::value..., 0};
    for (std::size_t i = 0; i < kCount; ++i) offsets[i + 1] = offsets[i] + widths[i];
    return offsets;
  }
  static constexpr std::array<std::size_t, kCount + 1> Places() {
    std::array<std::size_t, kCount + 1> places{};
    for (std::size_t i = 0; i <= kCount; ++i) places[i] = Used(kPools[i], i);
    return places;
  }
  // How many places of `pool` the parameters before `end` take.
  static constexpr std::size_t Used(Pool pool, std::size_t end) {
    std::size_t used = 0;
    for (std::size_t i = 0; i < end; ++i) used += kPools[i] == pool ? 1 : 0;
    return used;
  }
  static constexpr bool Fits() {
    return Used(Pool::TextIn, kCount + 1) <= CallStore::kTextsIn &&
           Used(Pool::ListIn, kCount + 1) <= CallStore::kListsIn &&
           Used(Pool::TextOut, kCount + 1) <= CallStore::kTextsOut &&
           Used(Pool::ListOut, kCount + 1) <= CallStore::kListsOut;
  }
};

template <class T, std::size_t Offset, class Arguments, std::size_t... I>
T Bind(const Arguments& arguments, std::index_sequence<I...>) {
  return T(std::get<Offset + I>(arguments)...);
}

template <auto Method, class Class, class Arguments, class... P, std::size_t... I>
std::int32_t Call(Handle<Class>& handle, const Arguments& arguments, std::tuple<P...>*,
                  std::index_sequence<I...>) {
  using Returned = typename MethodOf<decltype(Method)>::Result;
  using Result = ResultOf<Returned>;
  using Shape = Layout<Returned, P...>;
  constexpr auto offsets = Shape::Offsets();
  constexpr auto places = Shape::Places();
  static_assert(Shape::Fits(), "more strings or lists than a handle stores");

  std::tuple<Binder<P>...> binders(Bind<Binder<P>, offsets[I]>(
      arguments,
      std::make_index_sequence<std::tuple_size<typename Binder<P>::CTypes>::value>())...);
  Result result = Bind<Result, offsets[sizeof...(P)]>(
      arguments, std::make_index_sequence<std::tuple_size<typename Result::CTypes>::value>());
  if (!(std::get<I>(binders).valid() && ... && result.valid())) return 0;

  const auto clear = [&] {
    (std::get<I>(binders).clear(), ...);
    result.clear();
    return 0;
  };
  try {
    handle.store.next();
    (std::get<I>(binders).prepare(handle.store, places[I]), ...);
    result.prepare(handle.store, places[sizeof...(P)]);
    const std::int32_t answer =
        result.call([&] { return (handle.instance.*Method)(std::get<I>(binders).get()...); });
    if (!(std::get<I>(binders).publish() && ... && result.publish())) return clear();
    return answer;
  } catch (...) {
    return clear();
  }
}

}  // namespace forward

// Calls `Method` on the instance of `self` with the C arguments `c`: 0 when
// `self` is null or an argument breaks the rules of VantorelC.h (nothing
// then changes); else the method's answer. Throws nothing.
template <auto Method, class Handle, class... C>
std::int32_t Forward(Handle* self, C... c) noexcept {
  using Method_ = forward::MethodOf<decltype(Method)>;
  using Parameters = typename Method_::Parameters;
  static_assert(
      std::is_same<std::tuple<C...>, typename forward::CParametersOf<
                                         Parameters, typename Method_::Result>::type>::value,
      "the C parameters do not carry the method's parameters");
  if (self == nullptr) return 0;
  return forward::Call<Method>(*self, std::forward_as_tuple(c...),
                               static_cast<Parameters*>(nullptr),
                               std::make_index_sequence<std::tuple_size<Parameters>::value>());
}

#endif  // VANTOREL_CAPI_FORWARD_H_
