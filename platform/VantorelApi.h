// Export macro, shared types and the trace hook of the Vantorel library.
//
//   Vantorel_SetTraceSink([](const char* m, void*) { std::fputs(m, stderr); }, nullptr);
#ifndef VANTOREL_PLATFORM_VANTORELAPI_H_
#define VANTOREL_PLATFORM_VANTORELAPI_H_

#if defined(VANTOREL_HEADER_ONLY)
#error \
    "VANTOREL_HEADER_ONLY gives the classes of VantorelClasses.h: include Vantorel.h, not the headers of the exported classes"
#endif

#include <string>
#include <vector>

// Marks each exported function one by one: the public members of the
// exported classes and the library's functions. No class is exported whole,
// which would export its private helpers with it.
#if defined(_WIN32)
#if defined(VANTOREL_BUILDING)
#define VANTOREL_API __declspec(dllexport)
#else
#define VANTOREL_API __declspec(dllimport)
#endif
#else
#define VANTOREL_API __attribute__((visibility("default")))
#endif

// Ordered, growable array of code page 1252 strings.
using StringArray = std::vector<std::string>;

// Receives every trace message of the library, in order.
using TraceSink = void (*)(const char* message, void* context);

// With a sink set, each trace message goes to the sink (and, on Windows, to
// OutputDebugStringA as well). With none (nullptr restores this): on Windows
// OutputDebugStringA; on every platform, when the environment variable
// VANTOREL_TRACE is set, one line per message, the text C-escaped between
// double quotes, on stderr for "-" or appended to the file it names. The sink
// is called by one thread at a time, never after this call has removed it
// (removal waits for a call in progress), and must not itself call into the
// library. Does not take ownership of `context`.
// OutputDebugStringA is called only when someone can receive its text: a
// debugger is attached to the process, or a debug-output listener such as
// DebugView runs (it makes the event DBWIN_BUFFER_READY); a listener
// started later receives the messages sent from within 250 ms of its start
// on. Otherwise a message costs no system call but that look for a
// listener, made at most every 250 ms.
VANTOREL_API void Vantorel_SetTraceSink(TraceSink sink, void* context);

// VANTOREL_TRACE is read once, by the first message (the library sends one
// when it is loaded), and again at each call of this function; a change of
// the variable in between is not seen. Reading it per message would cost an
// environment read for every message, where a message nobody listens to (no
// sink, no VANTOREL_TRACE) costs no lock and no system or environment call.
VANTOREL_API void Vantorel_ReloadTraceSettings();

#endif  // VANTOREL_PLATFORM_VANTORELAPI_H_
