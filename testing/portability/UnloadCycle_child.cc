// Child process of Unload_test: loads the plug-in (and with it the three
// libraries), runs its lookups and unloads it, again and again. After a
// warm-up it notes what the process holds, and at the end checks that the
// cycles took nothing for good: no TLS slot (Windows), no memory.
// Usage: unload_cycle_child PLUGIN DIRECTORY CYCLES
// Exits with 0 when nothing grew, 1 when something did (and says what on
// stderr), 2 when a load or a lookup failed.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#if defined(_WIN32)
#include <windows.h>
#else
#include <dlfcn.h>
#include <malloc.h>
#endif

namespace {

using RunLookups = int (*)(const char*);

// Memory that may grow by whole allocation blocks of the heap without a leak
// behind it.
constexpr std::uint64_t kMemorySlack = 256 * 1024;
// What a cycle may keep. On Windows each DLL's static copy of the compiler's
// runtime keeps a few hundred bytes per load that it offers no way to give
// back (its unwinder's registration of the DLL's frames takes a lock of the
// thread library, which allocates the lock's state on first use and never
// frees it); before the DLLs gave back what they could, a cycle kept 55 KB
// and a TLS slot per DLL.
#if defined(_WIN32)
constexpr std::uint64_t kKeptPerCycle = 1024;
#else
constexpr std::uint64_t kKeptPerCycle = 0;
#endif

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

// The lowest free TLS slot: it moves up when a slot is kept.
std::uint64_t FreeTlsSlot() {
  const DWORD slot = TlsAlloc();
  TlsFree(slot);
  return slot;
}

// Committed private memory of the process: the heaps and every allocation.
std::uint64_t MemoryHeld() {
  std::uint64_t total = 0;
  MEMORY_BASIC_INFORMATION region;
  const char* address = nullptr;
  while (VirtualQuery(address, &region, sizeof region) == sizeof region) {
    if (region.State == MEM_COMMIT && region.Type == MEM_PRIVATE) total += region.RegionSize;
    const char* next = static_cast<const char*>(region.BaseAddress) + region.RegionSize;
    if (next <= address) break;
    address = next;
  }
  return total;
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

std::uint64_t FreeTlsSlot() {
  return 0;
}

// Bytes allocated with malloc and not freed.
std::uint64_t MemoryHeld() {
#if defined(UNLOAD_CYCLE_CHECKS_MEMORY)
  return mallinfo2().uordblks;
#else
  return 0;  // the sanitizers' allocator keeps its own counts
#endif
}
#endif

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
  const std::uint64_t slot = FreeTlsSlot();
  const std::uint64_t memory = MemoryHeld();
  for (int i = 0; i < cycles; ++i) {
    if (!Cycle(plugin, directory)) {
      std::fprintf(stderr, "cycle %d failed\n", i);
      return 2;
    }
  }
  const std::uint64_t slotAfter = FreeTlsSlot();
  const std::uint64_t memoryAfter = MemoryHeld();
  std::printf("%d cycles: free TLS slot %llu -> %llu, memory %llu -> %llu bytes\n", cycles,
              static_cast<unsigned long long>(slot), static_cast<unsigned long long>(slotAfter),
              static_cast<unsigned long long>(memory),
              static_cast<unsigned long long>(memoryAfter));
  const bool grew =
      slotAfter != slot || memoryAfter > memory + kMemorySlack + kKeptPerCycle * cycles;
  return grew ? 1 : 0;
}
