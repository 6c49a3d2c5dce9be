/*
 * Registers static callbacks with the trace channel and the engine, passing the capturing object
 * as the context they cast back and append to. The destructors set the callbacks to null, so none
 * is left pointing at a dead object.
 */
#include "TestHarness.h"

TraceCapture::TraceCapture() {
  Vantorel_SetTraceSink(&TraceCapture::Receive, this);
}
TraceCapture::~TraceCapture() {
  Vantorel_SetTraceSink(nullptr, nullptr);
}

void TraceCapture::Receive(const char* message, void* context) {
  static_cast<TraceCapture*>(context)->messages_.push_back(message);
}

CallLog::CallLog() {
  Vantorel_SetTraceSink(&CallLog::ReceiveTrace, this);
  // Both callbacks append to the same lines_, which is what keeps messages and calls in their
  // relative order.
  KelBD48F_SetObserver(&CallLog::ReceiveCall, this);
}
CallLog::~CallLog() {
  Vantorel_SetTraceSink(nullptr, nullptr);
  KelBD48F_SetObserver(nullptr, nullptr);
}

void CallLog::ReceiveTrace(const char* message, void* context) {
  static_cast<CallLog*>(context)->lines_.push_back(message);
}
void CallLog::ReceiveCall(KelEvent event, const char* text, void* context) {
  static_cast<CallLog*>(context)->lines_.push_back(ToString({event, text ? text : ""}));
}

ScopedEnvironment::ScopedEnvironment(const std::string& name,
                                     const std::optional<std::string>& value)
    : name_(name) {
  // Held in an optional so that the destructor can end it before the reload; a plain member would
  // outlive the destructor's body.
  variable_.emplace(name, value);
  if (name_ == "VANTOREL_TRACE") Vantorel_ReloadTraceSettings();
}
ScopedEnvironment::~ScopedEnvironment() {
  // The variable is put back first, then the channel reads it again.
  variable_.reset();
  if (name_ == "VANTOREL_TRACE") Vantorel_ReloadTraceSettings();
}

::testing::AssertionResult NoQueryObjectLeft(const Requete_BdD& instance) {
  // This count is process-wide, so a query object held by another instance also fails the check.
  const int live = KelBD48F_LiveTables();
  if (instance.m_pctTable == nullptr && live == 0) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "m_pctTable is " << (instance.m_pctTable ? "set" : "null")
                                       << ", " << live << " query object(s) alive";
}
