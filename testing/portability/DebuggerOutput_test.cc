// On Windows every trace message goes to the debugger output
// (OutputDebugStringA) while someone can receive it, whether or not a trace
// sink takes it as well; with nobody there, none is sent.
#include <windows.h>

#include <chrono>
#include <thread>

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

// A debug-output listener as DebugView is one to the library: the event
// DBWIN_BUFFER_READY exists while it runs.
class DebugOutputListener {
 public:
  DebugOutputListener() : event_(CreateEventW(nullptr, FALSE, TRUE, L"DBWIN_BUFFER_READY")) {}
  ~DebugOutputListener() { CloseHandle(event_); }
  DebugOutputListener(const DebugOutputListener&) = delete;
  DebugOutputListener& operator=(const DebugOutputListener&) = delete;

 private:
  HANDLE event_;
};

// How long the library may take to notice that a listener came or went.
constexpr std::chrono::milliseconds kNoticed{300};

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
  DebugOutputListener listener;
  std::this_thread::sleep_for(kNoticed);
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

TEST(DebuggerOutputTest, WithoutASinkAListenerHearsEachMessage) {
  ScopedEnvironment noTraceFile("VANTOREL_TRACE", std::nullopt);
  DebugOutputListener listener;
  std::this_thread::sleep_for(kNoticed);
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

// With no debugger and no listener, OutputDebugStringA is not called at all
// (it would cost tens of microseconds a message for nobody); a listener
// started afterwards hears the messages within a second.
TEST(DebuggerOutputTest, MessagesReachTheDebuggerOutputOnlyWhileAListenerRuns) {
  ASSERT_FALSE(IsDebuggerPresent());
  {
    DebugOutputListener earlier;  // gone before the messages below
  }
  std::this_thread::sleep_for(kNoticed);
  DebuggerOutputCapture debugger;
  TraceCapture traces;
  for (int i = 0; i < 100; ++i) Vantorel_ModuleEntry(kModuleProcessAttach);
  EXPECT_EQ(traces.messages().size(), 100u);
  EXPECT_TRUE(debugger.messages().empty());

  DebugOutputListener listener;
  const auto started = std::chrono::steady_clock::now();
  while (debugger.messages().empty() &&
         std::chrono::steady_clock::now() - started < std::chrono::seconds(2)) {
    Vantorel_ModuleEntry(kModuleProcessDetach);
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(1));
  ASSERT_FALSE(debugger.messages().empty());
  EXPECT_EQ(debugger.messages().front(), "Vantorel.DLL DLL_PROCESS_DETACH (empty)\n");
}

}  // namespace
