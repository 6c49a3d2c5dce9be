// Child process of ModuleEntry_test: loads the Vantorel library found beside
// this program, starts and ends a thread while it is loaded, and unloads it.
// Exits with 0 when every step worked. With the argument --listen (Windows)
// it first makes itself a debug-output listener, as DebugView is one, so
// that the library's messages go to OutputDebugStringA.
#include <cstdio>
#include <string>

#if defined(_WIN32)
#include <windows.h>

namespace {
DWORD WINAPI DoNothing(LPVOID) {
  return 0;
}

bool LoadRunUnload(const std::string&, bool listen) {
  HANDLE listener = listen ? CreateEventW(nullptr, FALSE, TRUE, L"DBWIN_BUFFER_READY") : nullptr;
  if (listen && listener == nullptr) return false;
  // The program's own directory is searched first.
  HMODULE library = LoadLibraryA(VANTOREL_LIBRARY_FILE);
  if (library == nullptr) return false;
  HANDLE thread = CreateThread(nullptr, 0, DoNothing, nullptr, 0, nullptr);
  if (thread == nullptr) return false;
  WaitForSingleObject(thread, INFINITE);
  CloseHandle(thread);
  const bool unloaded = FreeLibrary(library) != 0;
  if (listener != nullptr) CloseHandle(listener);
  return unloaded;
}
}  // namespace
#else
#include <dlfcn.h>

#include <thread>

namespace {
bool LoadRunUnload(const std::string& directory, bool) {
  void* library = dlopen((directory + VANTOREL_LIBRARY_FILE).c_str(), RTLD_NOW | RTLD_LOCAL);
  if (library == nullptr) {
    std::fprintf(stderr, "%s\n", dlerror());
    return false;
  }
  std::thread([] {}).join();
  return dlclose(library) == 0;
}
}  // namespace
#endif

int main(int argc, char** argv) {
  std::string self = argv[0];
  std::string directory = self.substr(0, self.find_last_of("\\/") + 1);
  const bool listen = argc > 1 && std::string(argv[1]) == "--listen";
  return LoadRunUnload(directory, listen) ? 0 : 1;
}
