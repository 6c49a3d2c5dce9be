#include "Memory.h"

#include <atomic>
#include <cstdint>
#include <cstring>
#include <new>

#if defined(__linux__)
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace kelbd48f {

namespace {

#if defined(__linux__)
constexpr std::size_t kLargePage = std::size_t{2} << 20;

std::size_t PageSize() {
  static const std::size_t size = [] {
    const long page = sysconf(_SC_PAGESIZE);
    return page > 0 ? static_cast<std::size_t>(page) : std::size_t{4096};
  }();
  return size;
}

// `bytes` rounded up to whole pages; 0 when that overflows.
std::size_t WholePages(std::size_t bytes) {
  const std::size_t page = PageSize();
  return bytes > static_cast<std::size_t>(-1) - page ? 0 : (bytes + page - 1) / page * page;
}

// A mapping of `bytes` (whole pages) that starts on a large page, its pages
// coming as they are written; nullptr when the system refuses.
char* Map(std::size_t bytes) {
  if (bytes == 0 || bytes > static_cast<std::size_t>(-1) - kLargePage) return nullptr;
  const std::size_t mapped = bytes + kLargePage;
  void* const start = mmap(nullptr, mapped, PROT_READ | PROT_WRITE,
                           MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
  if (start == MAP_FAILED) return nullptr;
  const std::uintptr_t begin = reinterpret_cast<std::uintptr_t>(start);
  const std::uintptr_t aligned = (begin + kLargePage - 1) & ~(kLargePage - 1);
  const std::uintptr_t end = aligned + bytes;
  if (aligned != begin) munmap(start, aligned - begin);
  if (end != begin + mapped) munmap(reinterpret_cast<void*>(end), begin + mapped - end);
  return reinterpret_cast<char*>(aligned);
}
#endif

char* Allocated(std::size_t bytes) {
  return new char[bytes == 0 ? 1 : bytes];
}

std::atomic<int> failing_blocks{0};

// Takes one of the failures asked for by FailNext.
void TakeFailure() {
  int left = failing_blocks.load(std::memory_order_relaxed);
  while (left > 0) {
    if (failing_blocks.compare_exchange_weak(left, left - 1)) throw std::bad_alloc();
  }
}

}  // namespace

void MemoryBlock::FailNext(int blocks) {
  failing_blocks.store(blocks, std::memory_order_relaxed);
}

MemoryBlock MemoryBlock::Zeroed(std::size_t bytes) {
  TakeFailure();
  MemoryBlock block;
#if defined(__linux__)
  if (bytes >= kMappedBlock) {
    const std::size_t whole = WholePages(bytes);
    block.data_ = Map(whole);
    if (block.data_ == nullptr) throw std::bad_alloc();
    block.size_ = whole;
    block.mapped_ = true;
    madvise(block.data_, whole, MADV_HUGEPAGE);
#if defined(MADV_POPULATE_WRITE)
    // Its pages are read before they are written (a slot is looked at
    // before it is taken): mapped writable at once, in one call, rather
    // than each as the zero page first, then again.
    madvise(block.data_, whole, MADV_POPULATE_WRITE);
#endif
    return block;
  }
#endif
  block.data_ = Allocated(bytes);
  block.size_ = bytes;
  std::memset(block.data_, 0, bytes);
  return block;
}

MemoryBlock MemoryBlock::Room(std::size_t bytes, std::size_t most) {
  TakeFailure();
  MemoryBlock block;
#if defined(__linux__)
  // A system that commits memory on mapping may refuse the most: then the
  // bytes asked for are enough.
  const std::size_t tried[] = {most, bytes};
  for (const std::size_t wanted : tried) {
    if (wanted < bytes || wanted < kMappedBlock) continue;
    const std::size_t whole = WholePages(wanted);
    block.data_ = Map(whole);
    if (block.data_ == nullptr) continue;
    block.size_ = whole;
    block.mapped_ = true;
    return block;
  }
  if (bytes >= kMappedBlock) throw std::bad_alloc();
#else
  (void)most;
#endif
  block.data_ = Allocated(bytes);
  block.size_ = bytes;
  return block;
}

void MemoryBlock::Resize(std::size_t bytes, std::size_t kept) {
  MemoryBlock fresh = Room(bytes, bytes);
  if (kept != 0) std::memcpy(fresh.data_, data_, kept);
  fresh.Swap(*this);
}

void MemoryBlock::Shrink(std::size_t bytes) {
  if (bytes >= size_) return;
#if defined(__linux__)
  if (mapped_) {
    const std::size_t whole = WholePages(bytes);
    if (whole >= size_) return;
    munmap(data_ + whole, size_ - whole);
    size_ = whole;
    if (whole == 0) {
      data_ = nullptr;
      mapped_ = false;
    }
    return;
  }
#endif
  MemoryBlock fresh;
  fresh.data_ = Allocated(bytes);
  fresh.size_ = bytes;
  if (bytes != 0) std::memcpy(fresh.data_, data_, bytes);
  fresh.Swap(*this);
}

void MemoryBlock::AskLargePages() {
#if defined(__linux__)
  if (mapped_) madvise(data_, size_, MADV_HUGEPAGE);
#endif
}

void MemoryBlock::Swap(MemoryBlock& other) noexcept {
  char* const data = data_;
  const std::size_t size = size_;
  const bool mapped = mapped_;
  data_ = other.data_;
  size_ = other.size_;
  mapped_ = other.mapped_;
  other.data_ = data;
  other.size_ = size;
  other.mapped_ = mapped;
}

void MemoryBlock::Release() noexcept {
#if defined(__linux__)
  if (mapped_) {
    munmap(data_, size_);
    data_ = nullptr;
    return;
  }
#endif
  delete[] data_;
  data_ = nullptr;
}

}  // namespace kelbd48f
