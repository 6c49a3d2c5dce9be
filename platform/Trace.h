// The trace channel: every trace message of the library passes through
// TraceMessage, which hands it to the sink set with Vantorel_SetTraceSink or
// to the platform's default channel. A message that nobody listens to (no
// sink, no VANTOREL_TRACE at the last reading of the settings, on Windows no
// debugger and no debug-output listener) costs a few loads, and on Windows a
// look for a listener every 250 ms at most.
//
//   Trace("resultat :", value, "\n");   // three messages, in that order
#ifndef VANTOREL_PLATFORM_TRACE_H_
#define VANTOREL_PLATFORM_TRACE_H_

#include <string>

// Sends one trace message.
void TraceMessage(const char* message);
// Whether a message sent now reaches anybody: a sink, the VANTOREL_TRACE
// channel, or (always, on Windows) the debugger output. A message whose text
// costs something to make need not be made when it does not.
bool TraceListened();
inline void TraceMessage(const std::string& message) {
  TraceMessage(message.c_str());
}

// Lets go of VANTOREL_TRACE as last read, when the library is unloaded (after
// its detach message); a message sent afterwards reads the variable again.
void ReleaseTraceSettings();

// Sends each argument as a message of its own, in order.
template <class... Messages>
void Trace(const Messages&... messages) {
  (TraceMessage(messages), ...);
}

// The line that the VANTOREL_TRACE channel writes for one message: the text
// between double quotes, C-escaped (\n, \r, \t, \\, \", every other byte
// outside printable ASCII 0x20..0x7E as three octal digits, e.g. \351), then
// a line feed.
std::string TraceLine(const std::string& message);

#endif  // VANTOREL_PLATFORM_TRACE_H_
