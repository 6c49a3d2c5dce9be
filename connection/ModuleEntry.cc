// The module entry: the two trace messages sent when the library is loaded
// into a process and unloaded from it. On Windows the loader calls DllMain;
// elsewhere a constructor and a destructor of the shared object stand in for
// the process attach and detach. Thread attach and detach send nothing. An
// unload lets go of the trace settings, so that a library loaded and
// unloaded again and again keeps nothing of each load.
#include "ModuleEntry.h"

#include "Trace.h"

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

extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID) {
  const int loaded = ModuleEntry(reason);
  if (reason == DLL_PROCESS_DETACH) ReleaseTraceSettings();
  return loaded ? TRUE : FALSE;
}
#else
__attribute__((constructor)) static void VantorelLoaded() {
  ModuleEntry(kModuleProcessAttach);
}
__attribute__((destructor)) static void VantorelUnloaded() {
  ModuleEntry(kModuleProcessDetach);
  ReleaseTraceSettings();
}
#endif
