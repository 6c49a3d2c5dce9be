/*
 * Sends the operator new and delete forms defined below through one pair of functions, Allocate
 * and Release, which wrap malloc and free and keep the counters. Allocate may refuse a request
 * before it reaches malloc; the throwing forms turn its nullptr into std::bad_alloc, the nothrow
 * forms hand it on. The counters are atomics because any thread may allocate, and their constant
 * initial values are in place before dynamic initialization allocates.
 */
#include "FailingAllocator.h"

#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <new>

#include <malloc.h>

namespace {

std::atomic<long> g_live{0};
std::atomic<long> g_count{0};
// Allocations left before the failing one; 0 when disarmed.
std::atomic<long> g_countdown{0};
std::atomic<bool> g_hit{false};
std::atomic<long long> g_bytes{0};
std::atomic<long long> g_peak{0};
std::atomic<long long> g_limit{0};

// The bytes a block holds, told by the C heap itself: a block allocated
// on one side of a library boundary and freed on the other (Windows DLLs
// keep their own operator new) counts the same either way.
std::size_t BlockBytes(void* block) {
#if defined(_WIN32)
  return _msize(block);
#else
  return malloc_usable_size(block);
#endif
}

// True when this allocation is the armed one.
bool FailsNow() {
  long left = g_countdown.load(std::memory_order_relaxed);
  // Armed with 3, two calls take the countdown to 2 and then 1, and the call that takes it to 0
  // fails. A lost exchange reloads `left`, so two threads never take the same count.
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
  // Comes before the limit check, so a request that the limit refuses still uses up one count.
  if (FailsNow()) return nullptr;
  const long long limit = g_limit.load(std::memory_order_relaxed);
  if (limit != 0 &&
      g_bytes.load(std::memory_order_relaxed) + static_cast<long long>(size) > limit) {
    return nullptr;
  }
  // malloc(0) may return nullptr, which would pass for a failure.
  void* block = std::malloc(size != 0 ? size : 1);
  if (block == nullptr) return nullptr;
  const long long bytes = g_bytes += static_cast<long long>(BlockBytes(block));
  long long peak = g_peak.load(std::memory_order_relaxed);
  // A lost exchange reloads `peak`; the loop ends once another thread has stored a peak at least
  // as high.
  while (bytes > peak && !g_peak.compare_exchange_weak(peak, bytes)) {
  }
  ++g_live;
  ++g_count;
  return block;
}

void Release(void* block) noexcept {
  if (block == nullptr) return;
  // The size has to be read while the block is still allocated, hence before free.
  g_bytes -= static_cast<long long>(BlockBytes(block));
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
long long LiveBytes() {
  return g_bytes;
}
long long PeakBytes() {
  return g_peak;
}
void ResetPeakBytes() {
  g_peak = g_bytes.load();
}
void LimitLiveBytes(long long bytes) {
  g_limit = bytes;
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
