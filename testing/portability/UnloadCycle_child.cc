// Child process of Unload_test: loads the plug-in (and with it the three
// libraries), runs its lookups and unloads it, again and again. After a
// warm-up it notes what the process holds, and at the end checks that the
// cycles took nothing for good: no TLS slot (Windows), no memory. After each
// unload none of the three libraries may be left in the process (a library
// that stays loaded gives nothing back, and is not tested by the cycles).
// Usage: unload_cycle_child PLUGIN DIRECTORY CYCLES
// Exits with 0 when nothing grew, 1 when something did (and says what on
// stderr), 2 when a load or a lookup failed.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "ProcessMemory.h"

#if defined(_WIN32)
#include <windows.h>
#else
#include <dlfcn.h>
#endif

namespace {

using RunLookups = int (*)(const char*);

// The file names of the libraries that must leave the process with the
// plug-in. On Linux the engine stays once loaded (it is linked so).
const char* const kLibraries[] = {UNLOAD_VANTOREL_FILE, UNLOAD_KELDIAL_FILE,
#if defined(_WIN32)
                                  UNLOAD_KELBD48F_FILE
#endif
};

// What the allocations may grow by without a leak behind them, once, not
// per cycle: the system's and the C runtime's own bookkeeping after the
// warm-up. Under Wine nothing grows. On Linux glibc (its loader and thread
// library) keeps up to about 2.5 KiB more within the first hundred cycles,
// and no more after 3200 cycles than after 800. A cycle that kept 3 bytes
// (Windows) or 21 (Linux) would exceed it over 400 cycles.
#if defined(_WIN32)
constexpr std::uint64_t kAllocatedSlack = 1024;
#else
constexpr std::uint64_t kAllocatedSlack = 8 * 1024;
#endif
// The committed memory grows by whole blocks of the heap (64 KiB and more)
// when its free blocks are spread, without a leak behind it.
constexpr std::uint64_t kCommittedSlack = 256 * 1024;

#if defined(_WIN32)
bool Cycle(const char* plugin, const char* directory) {
  HMODULE module = LoadLibraryA(plugin);
  if (module == nullptr) {
    std::fprintf(stderr, "LoadLibrary failed: error %lu\n", GetLastError());
    return false;
  }
  const RunLookups run =
      reinterpret_cast<RunLookups>(reinterpret_cast<void*>(GetProcAddress(module, "RunLookups")));
  const bool found = run != nullptr && run(directory) == 1;
  if (!found) std::fprintf(stderr, "the lookups found nothing\n");
  return FreeLibrary(module) != 0 && found;
}

bool StillLoaded(const char* library) {
  return GetModuleHandleA(library) != nullptr;
}

// The lowest free TLS slot: it moves up when a slot is kept.
std::uint64_t FreeTlsSlot() {
  const DWORD slot = TlsAlloc();
  TlsFree(slot);
  return slot;
}
#else
bool Cycle(const char* plugin, const char* directory) {
  void* module = dlopen(plugin, RTLD_NOW | RTLD_LOCAL);
  if (module == nullptr) {
    std::fprintf(stderr, "dlopen failed: %s\n", dlerror());
    return false;
  }
  const RunLookups run = reinterpret_cast<RunLookups>(dlsym(module, "RunLookups"));
  const bool found = run != nullptr && run(directory) == 1;
  if (!found) std::fprintf(stderr, "the lookups found nothing\n");
  return dlclose(module) == 0 && found;
}

bool StillLoaded(const char* library) {
  void* module = dlopen(library, RTLD_LAZY | RTLD_NOLOAD);
  if (module == nullptr) return false;
  dlclose(module);
  return true;
}

std::uint64_t FreeTlsSlot() {
  return 0;
}
#endif

// Whether one of the libraries is still in the process (says which).
bool LibrariesLeft() {
  bool left = false;
  for (const char* library : kLibraries) {
    if (StillLoaded(library)) {
      std::printf("%s is still loaded after the plug-in was unloaded\n", library);
      left = true;
    }
  }
  return left;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) return 2;
  const char* plugin = argv[1];
  const char* directory = argv[2];
  const int cycles = std::atoi(argv[3]);
  constexpr int kWarmUp = 20;
  for (int i = 0; i < kWarmUp; ++i) {
    if (!Cycle(plugin, directory)) return 2;
  }
  if (LibrariesLeft()) return 1;
  const std::uint64_t slot = FreeTlsSlot();
  const HeldMemory memory = MemoryHeld();
  for (int i = 0; i < cycles; ++i) {
    if (!Cycle(plugin, directory)) {
      std::fprintf(stderr, "cycle %d failed\n", i);
      return 2;
    }
  }
  if (LibrariesLeft()) return 1;
  const std::uint64_t slotAfter = FreeTlsSlot();
  const HeldMemory memoryAfter = MemoryHeld();
  std::printf(
      "%d cycles: free TLS slot %llu -> %llu, allocated %llu -> %llu bytes, committed %llu -> "
      "%llu bytes\n",
      cycles, static_cast<unsigned long long>(slot), static_cast<unsigned long long>(slotAfter),
      static_cast<unsigned long long>(memory.allocated),
      static_cast<unsigned long long>(memoryAfter.allocated),
      static_cast<unsigned long long>(memory.committed),
      static_cast<unsigned long long>(memoryAfter.committed));
  const bool grew = slotAfter != slot ||
                    memoryAfter.allocated > memory.allocated + kAllocatedSlack ||
                    memoryAfter.committed > memory.committed + kCommittedSlack;
  return grew ? 1 : 0;
}
