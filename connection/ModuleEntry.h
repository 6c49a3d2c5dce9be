// The module entry handler, called with the Windows loader's reason codes.
#ifndef VANTOREL_CONNECTION_MODULEENTRY_H_
#define VANTOREL_CONNECTION_MODULEENTRY_H_

#include "VantorelApi.h"

// The loader's reason codes (DLL_PROCESS_DETACH, DLL_PROCESS_ATTACH,
// DLL_THREAD_ATTACH, DLL_THREAD_DETACH).
constexpr unsigned long kModuleProcessDetach = 0;
constexpr unsigned long kModuleProcessAttach = 1;
constexpr unsigned long kModuleThreadAttach = 2;
constexpr unsigned long kModuleThreadDetach = 3;

// Sends "Vantorel.DLL DLL_PROCESS_ATTACH (empty)\n" for a process attach and
// "Vantorel.DLL DLL_PROCESS_DETACH (empty)\n" for a process detach; nothing
// for any other reason. Always 1, so loading never fails on its account.
int ModuleEntry(unsigned long reason);

// Runs `release` when the library is unloaded from a process that goes on
// (on Windows not when the process ends, whose other threads may have
// stopped anywhere): what a part of the library keeps for reuse goes with
// it. At most kModuleReleases; false when they are taken.
constexpr int kModuleReleases = 4;
bool AtModuleUnload(void (*release)());

// The library's one entry for tests, outside its interface: what tests call
// that no application does. Exported; this header is private.
struct Vantorel_Hooks {
  int (*moduleEntry)(unsigned long reason);  // ModuleEntry, with any reason
};
VANTOREL_API const Vantorel_Hooks& Vantorel_TestHooks();

// The module entry as tests call it, through Vantorel_TestHooks().
inline int Vantorel_ModuleEntry(unsigned long reason) {
  return Vantorel_TestHooks().moduleEntry(reason);
}

#endif  // VANTOREL_CONNECTION_MODULEENTRY_H_
