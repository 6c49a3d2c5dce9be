// The module entry: the two trace messages sent when the library is loaded
// into a process and unloaded from it. On Windows the loader calls DllMain;
// elsewhere a constructor and a destructor of the shared object stand in for
// the process attach and detach. Thread attach and detach send nothing. An
// unload lets go of the trace settings, so that a library loaded and
// unloaded again and again keeps nothing of each load.
#include "ModuleEntry.h"

#include <atomic>

#include "Trace.h"

namespace {

// In static storage, made before any code runs.
std::atomic<void (*)()> g_releases[kModuleReleases] = {};

void RunUnloadReleases() {
  for (std::atomic<void (*)()>& release : g_releases) {
    if (void (*run)() = release.exchange(nullptr)) run();
  }
}

}  // namespace

bool AtModuleUnload(void (*release)()) {
  for (std::atomic<void (*)()>& slot : g_releases) {
    void (*empty)() = nullptr;
    if (slot.compare_exchange_strong(empty, release)) return true;
  }
  return false;
}

int ModuleEntry(unsigned long reason) {
  switch (reason) {
    case kModuleProcessAttach:
      TraceMessage("Vantorel.DLL DLL_PROCESS_ATTACH (empty)\n");
      break;
    case kModuleProcessDetach:
      TraceMessage("Vantorel.DLL DLL_PROCESS_DETACH (empty)\n");
      break;
    default:
      break;
  }
  return 1;
}

const Vantorel_Hooks& Vantorel_TestHooks() {
  static const Vantorel_Hooks hooks = {&ModuleEntry};
  return hooks;
}

#if defined(_WIN32)
#include <windows.h>

// `reserved` is null for FreeLibrary, set when the process ends.
extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID reserved) {
  const int loaded = ModuleEntry(reason);
  if (reason == DLL_PROCESS_DETACH) {
    ReleaseTraceSettings();
    if (reserved == nullptr) RunUnloadReleases();
  }
  return loaded ? TRUE : FALSE;
}
#else
__attribute__((constructor)) static void VantorelLoaded() {
  ModuleEntry(kModuleProcessAttach);
}
__attribute__((destructor)) static void VantorelUnloaded() {
  ModuleEntry(kModuleProcessDetach);
  ReleaseTraceSettings();
  RunUnloadReleases();
}
#endif
