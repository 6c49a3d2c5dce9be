#include "FailingAllocator.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

std::atomic<long> g_live{0};
std::atomic<long> g_count{0};
// Allocations left before the failing one; 0 when disarmed.
std::atomic<long> g_countdown{0};
std::atomic<bool> g_hit{false};

// True when this allocation is the armed one.
bool FailsNow() {
  long left = g_countdown.load(std::memory_order_relaxed);
  while (left > 0) {
    if (g_countdown.compare_exchange_weak(left, left - 1)) {
      if (left != 1) return false;
      g_hit = true;
      return true;
    }
  }
  return false;
}

void* Allocate(std::size_t size) noexcept {
  if (FailsNow()) return nullptr;
  void* block = std::malloc(size != 0 ? size : 1);
  if (block != nullptr) {
    ++g_live;
    ++g_count;
  }
  return block;
}

void Release(void* block) noexcept {
  if (block == nullptr) return;
  --g_live;
  std::free(block);
}

}  // namespace

long LiveAllocations() {
  return g_live;
}
long AllocationCount() {
  return g_count;
}
void FailNthAllocation(long n) {
  g_hit = false;
  g_countdown = n;
}
bool StopFailingAllocations() {
  g_countdown = 0;
  return g_hit;
}

void* operator new(std::size_t size) {
  if (void* block = Allocate(size)) return block;
  throw std::bad_alloc();
}
void* operator new[](std::size_t size) {
  if (void* block = Allocate(size)) return block;
  throw std::bad_alloc();
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  return Allocate(size);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
  return Allocate(size);
}
void operator delete(void* block) noexcept {
  Release(block);
}
void operator delete[](void* block) noexcept {
  Release(block);
}
void operator delete(void* block, std::size_t) noexcept {
  Release(block);
}
void operator delete[](void* block, std::size_t) noexcept {
  Release(block);
}
void operator delete(void* block, const std::nothrow_t&) noexcept {
  Release(block);
}
void operator delete[](void* block, const std::nothrow_t&) noexcept {
  Release(block);
}
