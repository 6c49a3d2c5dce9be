/*
 * Measures the memory the process holds, by walking the heaps and the address space on Windows and
 * by asking malloc elsewhere.
 */
#include "ProcessMemory.h"

#if defined(_WIN32)
#include <windows.h>
#else
#include <malloc.h>
#endif

bool AllocationsCounted() {
#if defined(VANTOREL_ALLOCATIONS_COUNTED)
  return true;
#else
  return false;
#endif
}

#if defined(_WIN32)
HeldMemory MemoryHeld() {
  HeldMemory held;
  HANDLE heaps[256];
  const DWORD count = GetProcessHeaps(256, heaps);
  for (DWORD i = 0; i < count && i < 256; ++i) {
    // The lock keeps other threads from changing the heap during the walk; a heap that cannot be
    // locked adds nothing.
    if (!HeapLock(heaps[i])) continue;
    // HeapWalk starts at the first block when lpData is null, hence the zeroed entry.
    PROCESS_HEAP_ENTRY entry = {};
    while (HeapWalk(heaps[i], &entry)) {
      if ((entry.wFlags & PROCESS_HEAP_ENTRY_BUSY) != 0) held.allocated += entry.cbData;
    }
    HeapUnlock(heaps[i]);
  }
  MEMORY_BASIC_INFORMATION region;
  const char* address = nullptr;
  while (VirtualQuery(address, &region, sizeof region) == sizeof region) {
    // Counting private pages only leaves out mapped files and loaded modules.
    if (region.State == MEM_COMMIT && region.Type == MEM_PRIVATE) {
      held.committed += region.RegionSize;
    }
    const char* next = static_cast<const char*>(region.BaseAddress) + region.RegionSize;
    // An address that does not advance would repeat the loop forever.
    if (next <= address) break;
    address = next;
  }
  return held;
}
#else
HeldMemory MemoryHeld() {
  HeldMemory held;
#if defined(VANTOREL_ALLOCATIONS_COUNTED)
  // Blocks in the heap, and the large ones that malloc maps on their own.
  const struct mallinfo2 info = mallinfo2();
  held.allocated = info.uordblks + info.hblkhd;
#endif
  return held;
}
#endif
