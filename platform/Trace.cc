#include "Trace.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>

#include "VantorelApi.h"

#if defined(_WIN32)
#include <windows.h>
#endif

namespace {

// The lock of the channel. Both kinds are constant-initialised and need no
// destruction, so messages sent from the module's unload still find it.
#if defined(_WIN32)
class ChannelLock {
 public:
  void lock() { AcquireSRWLockExclusive(&lock_); }
  void unlock() { ReleaseSRWLockExclusive(&lock_); }

 private:
  SRWLOCK lock_ = SRWLOCK_INIT;
};
#else
using ChannelLock = std::mutex;
#endif

// Whether anybody listens, so that a message nobody takes costs one atomic
// load: no lock, no environment read, no system call.
enum ChannelState : int {
  kSettingsUnread,  // VANTOREL_TRACE not read yet: the first message reads it
  kSilent,          // no sink and no VANTOREL_TRACE
  kListening,       // a sink, or a VANTOREL_TRACE target
};
std::atomic<int> g_state{kSettingsUnread};

// Guarded by g_lock.
ChannelLock g_lock;
TraceSink g_sink = nullptr;
void* g_sinkContext = nullptr;
// VANTOREL_TRACE as last read, null when unset or empty. Held in malloc'd
// memory that the process never frees at exit, so that the message sent
// from the module's unload, after static destructors, still finds it.
char* g_target = nullptr;

// Sets the state from the sink and the target; g_lock is held.
void UpdateState() {
  g_state.store(g_sink != nullptr || g_target != nullptr ? kListening : kSilent,
                std::memory_order_release);
}

// Reads VANTOREL_TRACE into g_target and sets the state; g_lock is held.
void LoadSettings() {
  std::free(g_target);
  g_target = nullptr;
  const char* target = std::getenv("VANTOREL_TRACE");
  if (target != nullptr && *target != '\0') {
    const std::size_t size = std::strlen(target) + 1;
    g_target = static_cast<char*>(std::malloc(size));
    if (g_target != nullptr) std::memcpy(g_target, target, size);
  }
  UpdateState();
}

// The environment's channel: "-" for stderr, else a file that each line is
// appended to (opened per message, so that every line is on disk at once,
// whatever happens to the process afterwards). A message that cannot be
// formatted for lack of memory is dropped.
void WriteToTarget(const char* target, const char* message) {
  std::string line;
  try {
    line = TraceLine(message);
  } catch (const std::bad_alloc&) {
    return;
  }
  if (std::strcmp(target, "-") == 0) {
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fflush(stderr);
    return;
  }
  if (std::FILE* file = std::fopen(target, "ab")) {
    std::fwrite(line.data(), 1, line.size(), file);
    std::fclose(file);
  }
}

#if defined(_WIN32)
// OutputDebugStringA costs a system call and an exception (tens of
// microseconds) whether or not anybody receives the text, so a message goes
// to it only when someone can: a debugger is attached (a flag of the
// process, read without a system call), or a debug-output listener runs
// (DebugView and the like make the event DBWIN_BUFFER_READY, in the
// session's namespace or, to hear services, the global one). The listener
// is looked for at most every kListenerCheckMs, so one started later hears
// the messages sent from then on within that time.
constexpr ULONGLONG kListenerCheckMs = 250;
// When the listener was last looked for (GetTickCount64 + 1; 0: never), and
// whether it was there.
std::atomic<ULONGLONG> g_listenerChecked{0};
std::atomic<bool> g_listenerPresent{false};

bool ListenerEventExists(const wchar_t* name) {
  HANDLE event = OpenEventW(SYNCHRONIZE, FALSE, name);
  if (event == nullptr) return false;
  CloseHandle(event);
  return true;
}

bool DebugOutputReceived() {
  if (IsDebuggerPresent()) return true;
  const ULONGLONG now = GetTickCount64() + 1;
  const ULONGLONG checked = g_listenerChecked.load(std::memory_order_relaxed);
  if (checked == 0 || now - checked >= kListenerCheckMs) {
    g_listenerChecked.store(now, std::memory_order_relaxed);
    g_listenerPresent.store(ListenerEventExists(L"DBWIN_BUFFER_READY") ||
                                ListenerEventExists(L"Global\\DBWIN_BUFFER_READY"),
                            std::memory_order_relaxed);
  }
  return g_listenerPresent.load(std::memory_order_relaxed);
}
#endif

}  // namespace

void Vantorel_SetTraceSink(TraceSink sink, void* context) {
  std::lock_guard<ChannelLock> hold(g_lock);
  g_sink = sink;
  g_sinkContext = context;
  // Before the first message the state stays unread, so that it reads the
  // variable.
  if (g_state.load(std::memory_order_relaxed) != kSettingsUnread) UpdateState();
}

void Vantorel_ReloadTraceSettings() {
  std::lock_guard<ChannelLock> hold(g_lock);
  LoadSettings();
}

void ReleaseTraceSettings() {
  std::lock_guard<ChannelLock> hold(g_lock);
  std::free(g_target);
  g_target = nullptr;
  g_state.store(kSettingsUnread, std::memory_order_release);
}

bool TraceListened() {
#if defined(_WIN32)
  return true;
#else
  int state = g_state.load(std::memory_order_acquire);
  if (state == kSettingsUnread) {
    std::lock_guard<ChannelLock> hold(g_lock);
    if (g_state.load(std::memory_order_relaxed) == kSettingsUnread) LoadSettings();
    state = g_state.load(std::memory_order_relaxed);
  }
  return state != kSilent;
#endif
}

void TraceMessage(const char* message) {
#if defined(_WIN32)
  if (DebugOutputReceived()) OutputDebugStringA(message);
#endif
  if (g_state.load(std::memory_order_acquire) == kSilent) return;
  // Held during delivery so that a sink removed by another thread is never
  // called afterwards and lines never interleave.
  std::lock_guard<ChannelLock> hold(g_lock);
  if (g_state.load(std::memory_order_relaxed) == kSettingsUnread) LoadSettings();
  if (g_sink != nullptr) {
    g_sink(message, g_sinkContext);
  } else if (g_target != nullptr) {
    WriteToTarget(g_target, message);
  }
}
