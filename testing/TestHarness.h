// Test harness for the tests of the lookup library: the engine's harness
// (EngineHarness.h) plus capture of trace messages, traces and engine calls
// in one sequence, environment variables that the trace channel follows, and
// one assertion that no query object outlives a call.
//
//   TestDatabase db({{"BUR_VEH", "CODE_VEH,NOMVEH,NOMINTERNE\n0A,Clio,X98\n"}});
//   BdD_Bureau bureau;
//   ASSERT_EQ(bureau.open(db.path()), 1);
//   TraceCapture traces;
//   KelEventCapture events;
//   std::string name = "unchanged";
//   EXPECT_EQ(bureau.getVehicule("0A", name), 1);
//   EXPECT_EQ(name, "Clio");
//   EXPECT_EQ(events.queries(), StringArray{"SELECT NOMVEH FROM BUR_VEH WHERE CODE_VEH = '0A'"});
//   EXPECT_TRUE(NoQueryObjectLeft(bureau));
//
// Every capture and override here is process-wide (the trace sink, the engine
// observer, the allocation failures, the environment), so each object restores
// the default state when it goes out of scope; tests using them must not run
// in parallel threads of one process.
#ifndef VANTOREL_TESTING_TESTHARNESS_H_
#define VANTOREL_TESTING_TESTHARNESS_H_

#include <gtest/gtest.h>

#include <initializer_list>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "EngineHarness.h"
#include "Vantorel.h"

// Collects every trace message sent while it exists (Vantorel_SetTraceSink);
// removes the sink on destruction.
class TraceCapture {
 public:
  TraceCapture();
  ~TraceCapture();
  TraceCapture(const TraceCapture&) = delete;
  TraceCapture& operator=(const TraceCapture&) = delete;

  // The messages so far, one element per message, in order.
  const StringArray& messages() const { return messages_; }
  void clear() { messages_.clear(); }

 private:
  static void Receive(const char* message, void* context);
  StringArray messages_;
};

// Trace messages and engine calls in one sequence, to check how they
// interleave: a message as it is, a call as ToString writes it
// ("TableDestroyed()"). Takes the trace sink and the observer for its scope,
// so it is used instead of TraceCapture and KelEventCapture, not with them.
class CallLog {
 public:
  CallLog();
  ~CallLog();
  CallLog(const CallLog&) = delete;
  CallLog& operator=(const CallLog&) = delete;

  const StringArray& lines() const { return lines_; }

 private:
  static void ReceiveTrace(const char* message, void* context);
  static void ReceiveCall(KelEvent event, const char* text, void* context);
  StringArray lines_;
};

// An environment variable for the scope (see ScopedEnvironmentVariable);
// a change of VANTOREL_TRACE is followed by Vantorel_ReloadTraceSettings(),
// so that it shows at once, as an application that changes the variable at
// run time does.
class ScopedEnvironment {
 public:
  ScopedEnvironment(const std::string& name, const std::optional<std::string>& value);
  ~ScopedEnvironment();
  ScopedEnvironment(const ScopedEnvironment&) = delete;
  ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

 private:
  std::string name_;
  std::optional<ScopedEnvironmentVariable> variable_;
};

// Success when `instance` holds no query object and none is alive in the
// process: every query object a call made has been destroyed.
//   EXPECT_TRUE(NoQueryObjectLeft(lookup));
::testing::AssertionResult NoQueryObjectLeft(const Requete_BdD& instance);

#endif  // VANTOREL_TESTING_TESTHARNESS_H_
