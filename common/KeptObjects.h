// KeptObjects: a few objects of one kind kept for reuse, given back and
// taken by any thread without a lock. Each slot lies on a cache line of its
// own, and each thread starts from a place of its own (ThreadPlace), so that
// threads that take and give back at once do not meet on one line.
//
//   KeptObjects<Room, 4> kept;          // 16 slots; in static storage, no constructor runs
//   Room* room = kept.Take();           // nullptr when none is kept
//   if (!kept.Keep(room)) delete room;  // false when every slot is taken
//
// Header-only: each library that uses it keeps objects of its own. What
// such an object grew for a large use it lets go of before it is kept
// (LetGoPast), so that the objects kept stay small.
#ifndef VANTOREL_COMMON_KEPTOBJECTS_H_
#define VANTOREL_COMMON_KEPTOBJECTS_H_

#include <atomic>
#include <cstddef>
#include <cstdint>

// One of 2^kBits places for the calling thread, told by where its stack lies
// (the libraries keep no data per thread): the stack's megabyte, hashed
// (Fibonacci hashing: stacks that lie one after the other get places far
// apart).
template <unsigned kBits>
std::size_t ThreadPlace() {
  const char here = 0;
  const std::uint64_t megabyte =
      static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(&here)) >> 20;
  return static_cast<std::size_t>((megabyte * 0x9E3779B97F4A7C15ULL) >> (64 - kBits));
}

// Lets go of the room of a vector or string grown past `kept` elements.
template <typename Room>
void LetGoPast(Room& room, std::size_t kept) {
  if (room.capacity() > kept) Room().swap(room);
}

template <class T, unsigned kBits>
class KeptObjects {
 public:
  static constexpr std::size_t kSlots = std::size_t{1} << kBits;

  // A kept object, nullptr when none is.
  T* Take() {
    const std::size_t first = ThreadPlace<kBits>();
    for (std::size_t i = 0; i < kSlots; ++i) {
      std::atomic<T*>& slot = slots_[(first + i) % kSlots].object;
      if (slot.load(std::memory_order_relaxed) == nullptr) continue;
      if (T* object = slot.exchange(nullptr, std::memory_order_acquire)) return object;
    }
    return nullptr;
  }

  // Keeps `object`; false when every slot is taken (the caller still owns it).
  bool Keep(T* object) {
    const std::size_t first = ThreadPlace<kBits>();
    for (std::size_t i = 0; i < kSlots; ++i) {
      std::atomic<T*>& slot = slots_[(first + i) % kSlots].object;
      T* empty = nullptr;
      if (slot.load(std::memory_order_relaxed) == nullptr &&
          slot.compare_exchange_strong(empty, object)) {
        return true;
      }
    }
    return false;
  }

  // Takes every object kept, one after the other, and hands it to `visit`,
  // which owns it then (it may keep it again).
  template <class Visit>
  void TakeEach(Visit visit) {
    for (Slot& slot : slots_) {
      if (T* object = slot.object.exchange(nullptr)) visit(object);
    }
  }

 private:
  struct alignas(64) Slot {
    std::atomic<T*> object{nullptr};
  };
  Slot slots_[kSlots];
};

#endif  // VANTOREL_COMMON_KEPTOBJECTS_H_
