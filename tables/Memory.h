// Memory: the blocks that hold the large parts of a table (its rows, its
// index slots), taken from the system page by page where it allows.
//
//   MemoryBlock slots = MemoryBlock::Zeroed(count * sizeof(Slot));
//   MemoryBlock rows = MemoryBlock::Room(expected, most);  // rows.size() >= expected
//   rows.Shrink(used);
//   rows.AskLargePages();
//
// On Linux a block of kMappedBlock bytes or more is a mapping of its own:
// - its pages come as they are first written, so that room reserved and
//   never used costs no memory, and room for the rows of a file can be
//   reserved once for the most they can take, never to be copied on growth;
// - fresh pages are zero, so that a slot table needs no fill;
// - it is on 2 MiB pages, where the system gives them: a lookup on a large
//   table reads an index slot and a row at random places, and with small
//   pages each of them also misses the address translation cache. A slot
//   table, read and written at random while its index is built, gets them
//   at once. Rows, written once in order while loading, ask for them once
//   written (AskLargePages), and the kernel moves them to large pages in
//   the background: asked for before, each 2 MiB would wait for a free
//   large page as it is first written, which costs several times what
//   small pages cost on a machine whose free memory is broken up, or in a
//   virtual machine whose host takes free memory back (on the benchmark
//   machine, 2.5 to 3.6 ms a MiB against 0.5);
// - it goes back to the system when freed, so that a table loaded late in
//   a long process gets fresh large pages as the first one did, rather
//   than heap memory broken up by the tables before it.
// Elsewhere (32-bit Windows, whose address space leaves no room for
// reserving) and for smaller blocks: operator new[], memory as allocated.
#ifndef VANTOREL_TABLES_MEMORY_H_
#define VANTOREL_TABLES_MEMORY_H_

#include <cstddef>

namespace kelbd48f {

class MemoryBlock {
 public:
  // Blocks from this size on are mappings of their own where the system
  // has them.
  static constexpr std::size_t kMappedBlock = std::size_t{2} << 20;

  MemoryBlock() = default;
  MemoryBlock(const MemoryBlock&) = delete;
  MemoryBlock& operator=(const MemoryBlock&) = delete;
  MemoryBlock(MemoryBlock&& other) noexcept { Swap(other); }
  MemoryBlock& operator=(MemoryBlock&& other) noexcept {
    MemoryBlock(static_cast<MemoryBlock&&>(other)).Swap(*this);
    return *this;
  }
  ~MemoryBlock() { Release(); }

  // `bytes` zero bytes. The allocations throw std::bad_alloc.
  static MemoryBlock Zeroed(std::size_t bytes);
  // At least `bytes` bytes, as they come; up to `most` where pages not
  // written cost nothing (size() tells how many).
  static MemoryBlock Room(std::size_t bytes, std::size_t most);

  char* data() const { return data_; }
  std::size_t size() const { return size_; }
  // Whether the block is a mapping of its own, whose pages come as written.
  bool mapped() const { return mapped_; }

  // Room for `bytes` in a new block, the first `kept` bytes copied.
  void Resize(std::size_t bytes, std::size_t kept);
  // Gives back what lies after the first `bytes`: a mapped block in place,
  // another one by a copy into a block of that size.
  void Shrink(std::size_t bytes);
  // Asks that the pages of a mapped block become large ones, which the
  // kernel does in the background, nothing waiting for it.
  void AskLargePages();

  // For tests (KelBD48F_FailNextBlocks): the next `blocks` blocks asked for
  // (Zeroed, Room) throw std::bad_alloc, as when the address space has no
  // room for them; 0 clears.
  static void FailNext(int blocks);

 private:
  void Swap(MemoryBlock& other) noexcept;
  void Release() noexcept;

  char* data_ = nullptr;
  std::size_t size_ = 0;
  bool mapped_ = false;
};

}  // namespace kelbd48f

#endif  // VANTOREL_TABLES_MEMORY_H_
