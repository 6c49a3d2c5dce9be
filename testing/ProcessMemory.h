// ProcessMemory: what the process holds, as the tests that look for leaks
// count it: the bytes allocated and not freed, and (Windows) the committed
// private memory, which also counts what is taken from the system directly.
//
//   const HeldMemory before = MemoryHeld();
//   /* work that must keep nothing */
//   EXPECT_LE(MemoryHeld().allocated, before.allocated + slack);
//
// It links nothing but the system's libraries, so that a program that
// checks which libraries are loaded can use it.
#ifndef VANTOREL_TESTING_PROCESSMEMORY_H_
#define VANTOREL_TESTING_PROCESSMEMORY_H_

#include <cstdint>

struct HeldMemory {
  std::uint64_t allocated = 0;
  std::uint64_t committed = 0;  // 0 on Linux
};

// Whether MemoryHeld counts the allocations: not under the sanitizers, whose
// allocator keeps its own counts (the build defines
// VANTOREL_ALLOCATIONS_COUNTED where it does).
bool AllocationsCounted();

// On Windows the blocks in use in every heap of the process (each DLL's
// runtime allocates from the process heap through msvcrt); on Linux the
// bytes allocated with malloc.
HeldMemory MemoryHeld();

#endif  // VANTOREL_TESTING_PROCESSMEMORY_H_
