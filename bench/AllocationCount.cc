/*
 * Routes the replaced global new and delete through one pair of functions, which keep the live and
 * peak byte totals in atomics shared by all threads.
 */
#include "AllocationCount.h"

#include <malloc.h>

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

std::atomic<std::size_t> live{0};
std::atomic<std::size_t> peak{0};

void* Allocate(std::size_t size) {
  // malloc(0) may return null, which would look like exhausted memory here.
  void* memory = std::malloc(size == 0 ? 1 : size);
  if (memory == nullptr) throw std::bad_alloc();
  const std::size_t now = live += malloc_usable_size(memory);
  std::size_t seen = peak.load();
  // A failed exchange reloads seen: with now 100 and seen 80, another thread's 120 ends the loop
  // and stays.
  while (now > seen && !peak.compare_exchange_weak(seen, now)) {
  }
  return memory;
}

void Release(void* memory) {
  if (memory == nullptr) return;
  // Must be read before free, and by the same measure that Allocate added.
  live -= malloc_usable_size(memory);
  std::free(memory);
}

}  // namespace

std::size_t LiveBytes() {
  return live;
}
std::size_t PeakBytes() {
  return peak;
}
void ResetPeakBytes() {
  peak = live.load();
}

void* operator new(std::size_t size) {
  return Allocate(size);
}
void* operator new[](std::size_t size) {
  return Allocate(size);
}
void operator delete(void* memory) noexcept {
  Release(memory);
}
void operator delete[](void* memory) noexcept {
  Release(memory);
}
void operator delete(void* memory, std::size_t) noexcept {
  Release(memory);
}
void operator delete[](void* memory, std::size_t) noexcept {
  Release(memory);
}
