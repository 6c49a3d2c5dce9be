// VantorelCCall.h: calls a function of the C interface (VantorelC.h) with
// C++ values, compiled by the program's own compiler and standard library:
// a std::string for each string, a StringArray for each string array, a
// long or an int& for each number, in the function's order.
//
//   vantorel_BdD_Bureau* bureau = vantorel_BdD_Bureau_create();
//   vantorel_BdD_Bureau_open(bureau, "C:\\PELKARO", 10);
//   std::string name;
//   vantorel_c_call::Call(vantorel_BdD_Bureau_getVehicule, bureau, std::string("0A"), name);
//
// The C function's parameters decide what each value is: a string in is
// read, a string out is given as the starting value and receives what the
// library left in it, copied out of the handle's storage before Call
// returns. A value too long for the interface's 32-bit sizes makes Call
// return 0 without calling. The classes of VantorelClasses.h are built on
// this header.
#ifndef VANTOREL_INCLUDE_VANTORELCCALL_H_
#define VANTOREL_INCLUDE_VANTORELCCALL_H_

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "VantorelC.h"

// Hidden on ELF platforms, so that these inline functions of a program are
// never bound to, or by, a symbol of another module.
#if defined(__GNUC__) && !defined(_WIN32)
#define VANTOREL_CCALL_LOCAL __attribute__((visibility("hidden")))
#else
#define VANTOREL_CCALL_LOCAL
#endif

namespace vantorel_c_call VANTOREL_CCALL_LOCAL {

// What the C parameters of one value carry.
enum class Kind {
  TextIn,   // const char*, uint32_t
  TextOut,  // const char**, uint32_t*
  Number,   // int64_t
  Flag,     // int32_t*
  ListIn,   // const char* const*, const uint32_t*, uint32_t
  ListOut,  // const char* const**, const uint32_t**, uint32_t*
};

// The kinds of a C function's parameters after its handle, in order.
template <class... C>
struct Groups;

template <>
struct Groups<> {
  static constexpr std::array<Kind, 0> kinds{};
};

template <Kind K, std::size_t N>
constexpr std::array<Kind, N + 1> Prepend(const std::array<Kind, N>& rest) {
  std::array<Kind, N + 1> kinds{};
  kinds[0] = K;
  for (std::size_t i = 0; i < N; ++i) kinds[i + 1] = rest[i];
  return kinds;
}

template <Kind K, class Rest>
struct GroupsWith {
  static constexpr auto kinds = Prepend<K>(Rest::kinds);
};

template <class... R>
struct Groups<const char*, std::uint32_t, R...> : GroupsWith<Kind::TextIn, Groups<R...>> {};
template <class... R>
struct Groups<const char**, std::uint32_t*, R...> : GroupsWith<Kind::TextOut, Groups<R...>> {};
template <class... R>
struct Groups<std::int64_t, R...> : GroupsWith<Kind::Number, Groups<R...>> {};
template <class... R>
struct Groups<std::int32_t*, R...> : GroupsWith<Kind::Flag, Groups<R...>> {};
template <class... R>
struct Groups<const char* const*, const std::uint32_t*, std::uint32_t, R...>
    : GroupsWith<Kind::ListIn, Groups<R...>> {};
template <class... R>
struct Groups<const char* const**, const std::uint32_t**, std::uint32_t*, R...>
    : GroupsWith<Kind::ListOut, Groups<R...>> {};

using StringList = std::vector<std::string>;

inline bool Fits(std::size_t size) {
  return size <= std::numeric_limits<std::uint32_t>::max();
}

// Makes `text` the `size` bytes at `data`, which are the library's, never
// the text's own. A text that holds them already keeps them: an output read
// back into the string it started from, as a repeated lookup does, costs a
// compare rather than a copy.
inline void TakeText(std::string& text, const char* data, std::uint32_t size) {
  if (text.size() != size || (size != 0 && std::memcmp(text.data(), data, size) != 0)) {
    text.assign(data, size);
  }
}

// The items and sizes of a list, as the C interface reads them; a list of
// a few items needs no allocation. Made in place, never moved (its
// pointers may point into itself).
class ListView {
 public:
  explicit ListView(const StringList& list) {
    if (list.size() > kFew) {
      m_moreItems.resize(list.size());
      m_moreSizes.resize(list.size());
      m_items = m_moreItems.data();
      m_sizes = m_moreSizes.data();
    }
    for (std::size_t i = 0; i < list.size(); ++i) {
      m_items[i] = list[i].data();
      m_sizes[i] = static_cast<std::uint32_t>(list[i].size());
    }
  }
  ListView(const ListView&) = delete;
  ListView& operator=(const ListView&) = delete;
  static bool Fits(const StringList& list) {
    if (!vantorel_c_call::Fits(list.size())) return false;
    for (const std::string& item : list) {
      if (!vantorel_c_call::Fits(item.size())) return false;
    }
    return true;
  }
  const char* const* items() const { return m_items; }
  const std::uint32_t* sizes() const { return m_sizes; }

 private:
  static constexpr std::size_t kFew = 16;
  const char* m_fewItems[kFew];
  std::uint32_t m_fewSizes[kFew];
  std::vector<const char*> m_moreItems;
  std::vector<std::uint32_t> m_moreSizes;
  const char** m_items = m_fewItems;
  std::uint32_t* m_sizes = m_fewSizes;
};

// One value passed as the C parameters of its kind: fits() before the call,
// c() the C arguments, commit() after the call (the outputs taken back).
// Each holds the value by reference, for the one call it is made for.
template <Kind K>
struct Argument;

template <>
struct Argument<Kind::TextIn> {
  explicit Argument(const std::string& text) : m_text(text) {}
  // Anything else would be kept as a temporary string that dies too soon.
  template <class T>
  explicit Argument(const T&) = delete;
  bool fits() const { return Fits(m_text.size()); }
  std::tuple<const char*, std::uint32_t> c() const {
    return {m_text.data(), static_cast<std::uint32_t>(m_text.size())};
  }
  void commit() {}
  const std::string& m_text;
};

template <>
struct Argument<Kind::TextOut> {
  explicit Argument(std::string& text)
      : m_text(text), m_data(text.data()), m_size(static_cast<std::uint32_t>(text.size())) {}
  bool fits() const { return Fits(m_text.size()); }
  std::tuple<const char**, std::uint32_t*> c() { return {&m_data, &m_size}; }
  void commit() {
    if (m_data != m_text.data() || m_size != m_text.size()) TakeText(m_text, m_data, m_size);
  }
  std::string& m_text;
  const char* m_data;
  std::uint32_t m_size;
};

template <>
struct Argument<Kind::Number> {
  explicit Argument(long number) : m_number(number) {}
  bool fits() const { return true; }
  std::tuple<std::int64_t> c() const { return std::tuple<std::int64_t>(m_number); }
  void commit() {}
  long m_number;
};

template <>
struct Argument<Kind::Flag> {
  explicit Argument(int& flag) : m_flag(flag), m_value(flag) {}
  bool fits() const { return true; }
  std::tuple<std::int32_t*> c() { return std::tuple<std::int32_t*>(&m_value); }
  void commit() { m_flag = m_value; }
  int& m_flag;
  std::int32_t m_value;
};

template <>
struct Argument<Kind::ListIn> {
  explicit Argument(const StringList& list) : m_list(list), m_view(list) {}
  template <class T>
  explicit Argument(const T&) = delete;
  bool fits() const { return ListView::Fits(m_list); }
  std::tuple<const char* const*, const std::uint32_t*, std::uint32_t> c() const {
    return {m_view.items(), m_view.sizes(), static_cast<std::uint32_t>(m_list.size())};
  }
  void commit() {}
  const StringList& m_list;
  ListView m_view;
};

template <>
struct Argument<Kind::ListOut> {
  explicit Argument(StringList& list)
      : m_list(list),
        m_view(list),
        m_items(m_view.items()),
        m_sizes(m_view.sizes()),
        m_count(static_cast<std::uint32_t>(list.size())) {}
  bool fits() const { return ListView::Fits(m_list); }
  std::tuple<const char* const**, const std::uint32_t**, std::uint32_t*> c() {
    return {&m_items, &m_sizes, &m_count};
  }
  void commit() {
    if (m_items == m_view.items() && m_count == m_list.size()) return;  // left unchanged
    // The items are the library's, never the list's own: it is rewritten in
    // place, keeping the room of its strings.
    m_list.resize(m_count);
    for (std::uint32_t i = 0; i < m_count; ++i) TakeText(m_list[i], m_items[i], m_sizes[i]);
  }
  StringList& m_list;
  ListView m_view;
  const char* const* m_items;
  const std::uint32_t* m_sizes;
  std::uint32_t m_count;
};

template <class Kinds, class H, class... C, std::size_t... I, class... A>
std::int32_t CallWith(std::int32_t(VANTOREL_CALL* function)(H*, C...), H* handle,
                      std::index_sequence<I...>, A&&... values) {
  // Made in place: an argument is never moved, its views point into it.
  std::tuple<Argument<Kinds::kinds[I]>...> arguments(std::forward<A>(values)...);
  if (!(std::get<I>(arguments).fits() && ... && true)) return 0;
  const std::int32_t result = std::apply([&](auto... c) { return function(handle, c...); },
                                         std::tuple_cat(std::get<I>(arguments).c()...));
  (std::get<I>(arguments).commit(), ...);
  return result;
}

// Calls `function` on `handle` with one value per group of its parameters
// (see Kind); its result. A value of the wrong type for its group does not
// compile.
template <class H, class... C, class... A>
std::int32_t Call(std::int32_t(VANTOREL_CALL* function)(H*, C...), H* handle, A&&... values) {
  using Kinds = Groups<C...>;
  static_assert(Kinds::kinds.size() == sizeof...(A), "one value per parameter of the function");
  return CallWith<Kinds>(function, handle, std::index_sequence_for<A...>(),
                         std::forward<A>(values)...);
}

}  // namespace VANTOREL_CCALL_LOCAL

#endif  // VANTOREL_INCLUDE_VANTORELCCALL_H_
