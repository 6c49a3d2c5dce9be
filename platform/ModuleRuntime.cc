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
// - libstdc++'s emergency pool for exceptions thrown out of memory.
// The runtime's calls of TlsAlloc and TlsFree are taken through this file
// (its definition of their import pointers comes before the import
// library's), so that the slots still held at unload are known; the last
// handler run when the DLL's C runtime shuts down (registered first) ends
// the calling thread's per-thread data as a thread end would, frees the
// pool and frees the slots.
#if defined(_WIN32)
#include <windows.h>

#include <cstdlib>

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
// Guards the two above: a spin lock, which needs no initialisation.
LONG g_slotsLock = 0;

class SlotsLock {
 public:
  SlotsLock() {
    while (InterlockedExchange(&g_slotsLock, 1) != 0) SwitchToThread();
  }
  ~SlotsLock() { InterlockedExchange(&g_slotsLock, 0); }
  SlotsLock(const SlotsLock&) = delete;
  SlotsLock& operator=(const SlotsLock&) = delete;
};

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
  SlotsLock hold;
  for (int i = 0; i < g_slotCount; ++i) {
    if (TlsGetValue(g_slots[i]) != nullptr) return true;
  }
  return false;
}

void GiveBackRuntime() {
  if (CallingThreadHasData()) EndCallingThreadData();
  __gnu_cxx::__freeres();
  const auto release = Kernel32<BOOL(WINAPI*)(DWORD)>("TlsFree");
  SlotsLock hold;
  while (g_slotCount > 0) release(g_slots[--g_slotCount]);
}

// Registered before any static object's destructor, so run after them all.
__attribute__((constructor(101))) void RegisterGiveBack() {
  std::atexit(GiveBackRuntime);
}

}  // namespace

// The runtime's TlsAlloc and TlsFree. No C++ static may be used here: its
// guard would call into the thread library, which calls TlsAlloc.
extern "C" DWORD WINAPI VantorelRecordingTlsAlloc() {
  const DWORD slot = Kernel32<DWORD(WINAPI*)()>("TlsAlloc")();
  SlotsLock hold;
  if (slot != TLS_OUT_OF_INDEXES && g_slotCount < kSlots) g_slots[g_slotCount++] = slot;
  return slot;
}

extern "C" BOOL WINAPI VantorelRecordingTlsFree(DWORD slot) {
  {
    SlotsLock hold;
    for (int i = 0; i < g_slotCount; ++i) {
      if (g_slots[i] == slot) {
        g_slots[i] = g_slots[--g_slotCount];
        break;
      }
    }
  }
  return Kernel32<BOOL(WINAPI*)(DWORD)>("TlsFree")(slot);
}

// The import pointers, filled before any code runs (no relocation of ours
// could run earlier than the runtime's first call).
#if defined(__i386__)
asm(".data\n"
    ".globl __imp__TlsAlloc@0\n"
    "__imp__TlsAlloc@0: .long _VantorelRecordingTlsAlloc@0\n"
    ".globl __imp__TlsFree@4\n"
    "__imp__TlsFree@4: .long _VantorelRecordingTlsFree@4\n"
    ".text\n");
#else
asm(".data\n"
    ".globl __imp_TlsAlloc\n"
    "__imp_TlsAlloc: .quad VantorelRecordingTlsAlloc\n"
    ".globl __imp_TlsFree\n"
    "__imp_TlsFree: .quad VantorelRecordingTlsFree\n"
    ".text\n");
#endif

#endif  // _WIN32
