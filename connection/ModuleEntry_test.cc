/*
 * Checks the module entry's trace messages in two ways: by calling the handler in this process
 * through the test hook, and by running a child program that loads and unloads the library for
 * real. What was sent is read back from a TraceCapture, from the file named in VANTOREL_TRACE, or
 * from standard error. The variable is set before the messages are sent, and the file is read only
 * after them.
 */
#include "ModuleEntry.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "ProcessRun.h"
#include "TestHarness.h"

namespace {

// The raw message ends in a real newline; the file and standard error show it quoted, with that
// newline written as \n.
const char kAttach[] = "Vantorel.DLL DLL_PROCESS_ATTACH (empty)\n";
const char kDetach[] = "Vantorel.DLL DLL_PROCESS_DETACH (empty)\n";

// A file that cannot be opened gives an empty string, so a missing trace shows up as a failed
// comparison.
std::string ReadFile(const std::string& name) {
  std::ifstream in(name, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

TEST(ModuleEntryTest, SendsOneMessageForEachProcessReason) {
  struct Case {
    unsigned long reason;
    StringArray messages;
  };
  // 4 and 0xFFFFFFFF lie outside the loader's codes 0 to 3 and take the handler's default branch:
  // no message, still 1.
  const Case cases[] = {
      {kModuleProcessAttach, {kAttach}},
      {kModuleProcessDetach, {kDetach}},
      {kModuleThreadAttach, {}},
      {kModuleThreadDetach, {}},
      {4, {}},
      {0xFFFFFFFFul, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reason);
    // Made anew for each case, so messages of an earlier reason do not count.
    TraceCapture traces;
    EXPECT_EQ(Vantorel_ModuleEntry(c.reason), 1);
    EXPECT_EQ(traces.messages(), c.messages);
  }
}

// Loading and unloading the library in a fresh process, with a thread started
// and ended in between, writes exactly the attach and the detach line to the
// VANTOREL_TRACE file.
TEST(ModuleEntryTest, LoadingAndUnloadingTraceAttachThenDetachOnly) {
  const std::string traceFile = TemporaryPath("vantorel-trace");
  ScopedEnvironment trace("VANTOREL_TRACE", traceFile);
  const std::string child = TestProgramDirectory() + MODULE_ENTRY_CHILD;
  // The child inherits VANTOREL_TRACE; the quotes keep a path with spaces in one piece.
  ASSERT_EQ(std::system(("\"" + child + "\"").c_str()), 0) << child;
  EXPECT_EQ(ReadFile(traceFile),
            "\"Vantorel.DLL DLL_PROCESS_ATTACH (empty)\\n\"\n"
            "\"Vantorel.DLL DLL_PROCESS_DETACH (empty)\\n\"\n");
  std::remove(traceFile.c_str());
}

// Without a sink, messages reach the VANTOREL_TRACE file, appended one line
// each; a sink set takes them instead.
TEST(ModuleEntryTest, TraceVariableFileGetsLinesUntilASinkIsSet) {
  const std::string traceFile = TemporaryPath("vantorel-trace");
  ScopedEnvironment trace("VANTOREL_TRACE", traceFile);
  Vantorel_ModuleEntry(kModuleProcessAttach);
  Vantorel_ModuleEntry(kModuleProcessDetach);
  {
    TraceCapture captured;
    Vantorel_ModuleEntry(kModuleProcessAttach);
    // This third message must be missing from the file, which holds two lines below.
    EXPECT_EQ(captured.messages(), StringArray{kAttach});
  }
  EXPECT_EQ(ReadFile(traceFile),
            "\"Vantorel.DLL DLL_PROCESS_ATTACH (empty)\\n\"\n"
            "\"Vantorel.DLL DLL_PROCESS_DETACH (empty)\\n\"\n");
  std::remove(traceFile.c_str());
}

TEST(ModuleEntryTest, TraceVariableDashMeansStandardError) {
  ScopedEnvironment trace("VANTOREL_TRACE", std::string("-"));
  ::testing::internal::CaptureStderr();
  Vantorel_ModuleEntry(kModuleProcessDetach);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            "\"Vantorel.DLL DLL_PROCESS_DETACH (empty)\\n\"\n");
}

}  // namespace
