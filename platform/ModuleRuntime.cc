// What a DLL of this project gives back when it is unloaded, so that an
// application can load and unload it any number of times. Linked into each
// of the three DLLs (Windows only).
//
// Each DLL carries its own static copy of the compiler's runtime: libstdc++,
// libgcc and the thread library (winpthread). Left alone, that copy keeps,
// past FreeLibrary:
// - the TLS slot the thread library takes for its per-thread data (a process
//   has 1088 slots: loading stops after a few hundred cycles);
// - the per-thread data of the thread that unloads the DLL (the thread
//   library's record, the C++ thread_local variables), freed by the runtime
//   only when a thread ends;
// - libstdc++'s emergency pool for exceptions thrown out of memory;
// - what the thread library allocates and never frees: the state of each
//   mutex, condition and lock set up on first use (those of the runtime's
//   own statics, of std::mutex, which has no destructor here), the records
//   of ended threads it keeps for reuse, and the system's bookkeeping of the
//   critical sections inside them.
// The runtime's calls of TlsAlloc and TlsFree are taken through this file
// (its definition of their import pointers comes before the import
// library's), so that the slots still held at unload are known; so are the
// thread library's calls of the heap and of InitializeCriticalSection and
// DeleteCriticalSection, which the build renames in its copy of the library
// (vantorel_module_runtime). The last handler run when the DLL's C runtime
// shuts down (registered first) ends the calling thread's per-thread data as
// a thread end would, frees the pool, frees the slots and then, nothing of
// the DLL running any more, deletes the critical sections and frees the
// blocks the thread library still holds.
#if defined(_WIN32)
#include <windows.h>

#include <cstdlib>
#include <cstring>

namespace __gnu_cxx {
// libstdc++: frees the emergency pool (declared in no public header).
void __freeres();
}  // namespace __gnu_cxx

namespace {

// The slots taken and not given back. More than the runtime ever takes;
// a slot past them is taken all the same, and only kept at unload.
constexpr int kSlots = 16;
DWORD g_slots[kSlots];
int g_slotCount = 0;

// A block the thread library allocated, preceded by its place on the list
// of those it holds. Its size keeps the block's alignment as the heap gave
// it (8 bytes on 32-bit Windows, 16 on 64-bit).
struct HeldBlock {
  HeldBlock* previous;
  HeldBlock* next;
};
HeldBlock g_blocks = {&g_blocks, &g_blocks};

// A critical section the thread library initialised and has not deleted.
struct HeldSection {
  HeldSection* next;
  CRITICAL_SECTION* section;
};
HeldSection* g_sections = nullptr;

// Whether the process is ending: then nothing is given back (the system
// takes it all).
bool g_processEnding = false;

// Guards all the above: a spin lock, which needs no initialisation.
LONG g_runtimeLock = 0;

class RuntimeLock {
 public:
  RuntimeLock() {
    while (InterlockedExchange(&g_runtimeLock, 1) != 0) SwitchToThread();
  }
  ~RuntimeLock() { InterlockedExchange(&g_runtimeLock, 0); }
  RuntimeLock(const RuntimeLock&) = delete;
  RuntimeLock& operator=(const RuntimeLock&) = delete;
};

void Hold(HeldBlock* block) {
  RuntimeLock hold;
  block->previous = &g_blocks;
  block->next = g_blocks.next;
  g_blocks.next->previous = block;
  g_blocks.next = block;
}

void Drop(HeldBlock* block) {
  RuntimeLock hold;
  block->previous->next = block->next;
  block->next->previous = block->previous;
}

HeldBlock* HeaderOf(void* data) {
  return static_cast<HeldBlock*>(data) - 1;
}

template <class Function>
Function Kernel32(const char* name) {
  return reinterpret_cast<Function>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), name)));
}

// Calls this DLL's TLS callbacks with a thread detach: what the loader does
// for a thread that ends, done for the calling thread, which outlives the
// DLL.
void EndCallingThreadData() {
  HMODULE module = nullptr;
  if (!GetModuleHandleExW(
          GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
          reinterpret_cast<LPCWSTR>(&EndCallingThreadData), &module)) {
    return;
  }
  unsigned char* const base = reinterpret_cast<unsigned char*>(module);
  const IMAGE_DOS_HEADER* const image = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
  const IMAGE_NT_HEADERS* const headers =
      reinterpret_cast<const IMAGE_NT_HEADERS*>(base + image->e_lfanew);
  const IMAGE_DATA_DIRECTORY& entry =
      headers->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_TLS];
  if (entry.VirtualAddress == 0) return;
  const IMAGE_TLS_DIRECTORY* const tls =
      reinterpret_cast<const IMAGE_TLS_DIRECTORY*>(base + entry.VirtualAddress);
  for (PIMAGE_TLS_CALLBACK* callback =
           reinterpret_cast<PIMAGE_TLS_CALLBACK*>(tls->AddressOfCallBacks);
       callback != nullptr && *callback != nullptr; ++callback) {
    (*callback)(base, DLL_THREAD_DETACH, nullptr);
  }
}

// Whether the calling thread holds data under one of the slots: a thread
// detach for a thread that never used the thread library would make it set
// up data for that thread (and keep it).
bool CallingThreadHasData() {
  RuntimeLock hold;
  for (int i = 0; i < g_slotCount; ++i) {
    if (TlsGetValue(g_slots[i]) != nullptr) return true;
  }
  return false;
}

// Deletes the critical sections and frees the blocks the thread library
// still holds. Only once nothing of the DLL runs any more: its statics then
// point to freed memory.
void GiveBackThreadLibrary() {
  RuntimeLock hold;
  while (g_sections != nullptr) {
    HeldSection* const held = g_sections;
    g_sections = held->next;
    DeleteCriticalSection(held->section);
    std::free(held);
  }
  while (g_blocks.next != &g_blocks) {
    HeldBlock* const block = g_blocks.next;
    g_blocks.next = block->next;
    std::free(block);
  }
  g_blocks.previous = &g_blocks;
}

void GiveBackRuntime() {
  if (CallingThreadHasData()) EndCallingThreadData();
  __gnu_cxx::__freeres();
  const auto release = Kernel32<BOOL(WINAPI*)(DWORD)>("TlsFree");
  {
    RuntimeLock hold;
    while (g_slotCount > 0) release(g_slots[--g_slotCount]);
  }
  if (!g_processEnding) GiveBackThreadLibrary();
}

// Notes, before the DLL's entry point and its runtime shut down, whether the
// process is ending (the loader calls the TLS callbacks first).
void NTAPI NoteProcessEnd(PVOID, DWORD reason, PVOID reserved) {
  if (reason == DLL_PROCESS_DETACH) g_processEnding = reserved != nullptr;
}
__attribute__((section(".CRT$XLY"), used)) const PIMAGE_TLS_CALLBACK g_noteProcessEnd =
    NoteProcessEnd;

// Registered before any static object's destructor, so run after them all.
__attribute__((constructor(101))) void RegisterGiveBack() {
  std::atexit(GiveBackRuntime);
}

}  // namespace

// The runtime's TlsAlloc and TlsFree. No C++ static may be used here: its
// guard would call into the thread library, which calls TlsAlloc.
extern "C" DWORD WINAPI VantorelRecordingTlsAlloc() {
  const DWORD slot = Kernel32<DWORD(WINAPI*)()>("TlsAlloc")();
  RuntimeLock hold;
  if (slot != TLS_OUT_OF_INDEXES && g_slotCount < kSlots) g_slots[g_slotCount++] = slot;
  return slot;
}

extern "C" BOOL WINAPI VantorelRecordingTlsFree(DWORD slot) {
  {
    RuntimeLock hold;
    for (int i = 0; i < g_slotCount; ++i) {
      if (g_slots[i] == slot) {
        g_slots[i] = g_slots[--g_slotCount];
        break;
      }
    }
  }
  return Kernel32<BOOL(WINAPI*)(DWORD)>("TlsFree")(slot);
}

// The thread library's heap: each block is on the list of those it holds.
extern "C" void* VantorelThreadLibraryMalloc(std::size_t size) {
  if (size > static_cast<std::size_t>(-1) - sizeof(HeldBlock)) return nullptr;
  HeldBlock* const block = static_cast<HeldBlock*>(std::malloc(sizeof(HeldBlock) + size));
  if (block == nullptr) return nullptr;
  Hold(block);
  return block + 1;
}

extern "C" void* VantorelThreadLibraryCalloc(std::size_t count, std::size_t size) {
  if (size != 0 && count > static_cast<std::size_t>(-1) / size) return nullptr;
  void* const data = VantorelThreadLibraryMalloc(count * size);
  if (data != nullptr) std::memset(data, 0, count * size);
  return data;
}

extern "C" void VantorelThreadLibraryFree(void* data) {
  if (data == nullptr) return;
  HeldBlock* const block = HeaderOf(data);
  Drop(block);
  std::free(block);
}

extern "C" void* VantorelThreadLibraryRealloc(void* data, std::size_t size) {
  if (data == nullptr) return VantorelThreadLibraryMalloc(size);
  if (size == 0) {
    VantorelThreadLibraryFree(data);
    return nullptr;
  }
  if (size > static_cast<std::size_t>(-1) - sizeof(HeldBlock)) return nullptr;
  HeldBlock* const block = HeaderOf(data);
  Drop(block);
  HeldBlock* const moved = static_cast<HeldBlock*>(std::realloc(block, sizeof(HeldBlock) + size));
  // On failure the block is unchanged and still the library's.
  Hold(moved != nullptr ? moved : block);
  return moved != nullptr ? moved + 1 : nullptr;
}

extern "C" char* VantorelThreadLibraryStrdup(const char* text) {
  const std::size_t size = std::strlen(text) + 1;
  char* const copy = static_cast<char*>(VantorelThreadLibraryMalloc(size));
  if (copy != nullptr) std::memcpy(copy, text, size);
  return copy;
}

// The thread library's critical sections. Each takes memory of the system
// (its debug record), given back only by DeleteCriticalSection. When no
// record can be kept, the section is still initialised, and only kept at
// unload.
extern "C" void WINAPI VantorelThreadLibraryInitializeCriticalSection(CRITICAL_SECTION* section) {
  InitializeCriticalSection(section);
  HeldSection* const held = static_cast<HeldSection*>(std::malloc(sizeof(HeldSection)));
  if (held == nullptr) return;
  held->section = section;
  RuntimeLock hold;
  held->next = g_sections;
  g_sections = held;
}

extern "C" void WINAPI VantorelThreadLibraryDeleteCriticalSection(CRITICAL_SECTION* section) {
  HeldSection* found = nullptr;
  {
    RuntimeLock hold;
    for (HeldSection** place = &g_sections; *place != nullptr; place = &(*place)->next) {
      if ((*place)->section == section) {
        found = *place;
        *place = found->next;
        break;
      }
    }
  }
  std::free(found);
  DeleteCriticalSection(section);
}

// The import pointers, filled before any code runs (no relocation of ours
// could run earlier than the runtime's first call).
#if defined(__i386__)
asm(".data\n"
    ".globl __imp__TlsAlloc@0\n"
    "__imp__TlsAlloc@0: .long _VantorelRecordingTlsAlloc@0\n"
    ".globl __imp__TlsFree@4\n"
    "__imp__TlsFree@4: .long _VantorelRecordingTlsFree@4\n"
    ".globl __imp__VantorelThreadLibraryInitializeCriticalSection@4\n"
    "__imp__VantorelThreadLibraryInitializeCriticalSection@4:\n"
    "  .long _VantorelThreadLibraryInitializeCriticalSection@4\n"
    ".globl __imp__VantorelThreadLibraryDeleteCriticalSection@4\n"
    "__imp__VantorelThreadLibraryDeleteCriticalSection@4:\n"
    "  .long _VantorelThreadLibraryDeleteCriticalSection@4\n"
    ".text\n");
#else
asm(".data\n"
    ".globl __imp_TlsAlloc\n"
    "__imp_TlsAlloc: .quad VantorelRecordingTlsAlloc\n"
    ".globl __imp_TlsFree\n"
    "__imp_TlsFree: .quad VantorelRecordingTlsFree\n"
    ".globl __imp_VantorelThreadLibraryInitializeCriticalSection\n"
    "__imp_VantorelThreadLibraryInitializeCriticalSection:\n"
    "  .quad VantorelThreadLibraryInitializeCriticalSection\n"
    ".globl __imp_VantorelThreadLibraryDeleteCriticalSection\n"
    "__imp_VantorelThreadLibraryDeleteCriticalSection:\n"
    "  .quad VantorelThreadLibraryDeleteCriticalSection\n"
    ".text\n");
#endif

#endif  // _WIN32
