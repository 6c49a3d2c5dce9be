#include "Trace.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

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

ChannelLock g_lock;
TraceSink g_sink = nullptr;
void* g_sinkContext = nullptr;

// The environment's channel: VANTOREL_TRACE = "-" for stderr, else a file
// that each line is appended to (opened per message, so that every line is
// on disk at once, whatever happens to the process afterwards).
void WriteToTraceVariable(const char* message) {
  const char* target = std::getenv("VANTOREL_TRACE");
  if (target == nullptr || *target == '\0') return;
  const std::string line = TraceLine(message);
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

}  // namespace

void Vantorel_SetTraceSink(TraceSink sink, void* context) {
  std::lock_guard<ChannelLock> hold(g_lock);
  g_sink = sink;
  g_sinkContext = context;
}

void TraceMessage(const char* message) {
  // Held during delivery so that a sink removed by another thread is never
  // called afterwards and lines never interleave.
  std::lock_guard<ChannelLock> hold(g_lock);
#if defined(_WIN32)
  OutputDebugStringA(message);
#endif
  if (g_sink != nullptr) {
    g_sink(message, g_sinkContext);
  } else {
    WriteToTraceVariable(message);
  }
}
