// On Windows every trace message goes to the debugger output
// (OutputDebugStringA), whether or not a trace sink takes it as well.
#include <windows.h>

#include "ModuleEntry.h"
#include "TestHarness.h"

namespace {

// Collects the texts that this process sends to OutputDebugStringA while it
// exists. OutputDebugStringA raises DBG_PRINTEXCEPTION_C with the length
// (terminator included) and the address of the text; a first vectored
// handler sees it and passes it on. Under a debugger, which takes the
// exception first, nothing is collected.
class DebuggerOutputCapture {
 public:
  DebuggerOutputCapture() : handler_(AddVectoredExceptionHandler(1, &Receive)) { active_ = this; }
  ~DebuggerOutputCapture() {
    RemoveVectoredExceptionHandler(handler_);
    active_ = nullptr;
  }
  DebuggerOutputCapture(const DebuggerOutputCapture&) = delete;
  DebuggerOutputCapture& operator=(const DebuggerOutputCapture&) = delete;

  const StringArray& messages() const { return messages_; }

 private:
  static LONG CALLBACK Receive(EXCEPTION_POINTERS* exception) {
    const EXCEPTION_RECORD& record = *exception->ExceptionRecord;
    if (active_ != nullptr && record.ExceptionCode == DBG_PRINTEXCEPTION_C &&
        record.NumberParameters >= 2 && record.ExceptionInformation[0] > 0) {
      active_->messages_.emplace_back(reinterpret_cast<const char*>(record.ExceptionInformation[1]),
                                      record.ExceptionInformation[0] - 1);
    }
    return EXCEPTION_CONTINUE_SEARCH;
  }

  static DebuggerOutputCapture* active_;
  PVOID handler_;
  StringArray messages_;
};

DebuggerOutputCapture* DebuggerOutputCapture::active_ = nullptr;

// Reaches the single-row lookup that every traced lookup method uses.
class TracedLookup : public Requete_BdD {
 public:
  using Requete_BdD::lookupSingleRowTraced;
};

TEST(DebuggerOutputTest, WithASinkEachMessageAlsoReachesTheDebuggerOutput) {
  // The value keeps its code page 1252 bytes and its backslashes.
  TestDatabase db({{"T",
                    "V\nC:\\Donn\xe9"
                    "es\n"}});
  TracedLookup lookup;
  ASSERT_EQ(lookup.open(db.path()), 1);
  DebuggerOutputCapture debugger;
  TraceCapture traces;
  std::string value;
  EXPECT_EQ(lookup.lookupSingleRowTraced("TracedLookup::get\n", "SELECT V FROM T", "V", value), 1);
  const StringArray expected = {"TracedLookup::get\n", "resultat :",
                                "C:\\Donn\xe9"
                                "es",
                                "\n"};
  EXPECT_EQ(traces.messages(), expected);
  EXPECT_EQ(debugger.messages(), expected);
}

TEST(DebuggerOutputTest, WithoutASinkTheDebuggerOutputHasEachMessage) {
  ScopedEnvironment noTraceFile("VANTOREL_TRACE", std::nullopt);
  struct Case {
    unsigned long reason;
    StringArray messages;
  };
  const Case cases[] = {
      {kModuleProcessAttach, {"Vantorel.DLL DLL_PROCESS_ATTACH (empty)\n"}},
      {kModuleThreadAttach, {}},
      {kModuleThreadDetach, {}},
      {kModuleProcessDetach, {"Vantorel.DLL DLL_PROCESS_DETACH (empty)\n"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reason);
    DebuggerOutputCapture debugger;
    EXPECT_EQ(Vantorel_ModuleEntry(c.reason), 1);
    EXPECT_EQ(debugger.messages(), c.messages);
  }
}

}  // namespace
