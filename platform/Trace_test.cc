#include "Trace.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>
#include <vector>

#include "ModuleEntry.h"
#include "TestHarness.h"

namespace {

TEST(TraceLineTest, EscapesLikeCBetweenDoubleQuotes) {
  struct Case {
    std::string message;
    std::string line;
  };
  const Case cases[] = {
      {"", "\"\"\n"},
      {"resultat :", "\"resultat :\"\n"},
      {"Requete KO\n", "\"Requete KO\\n\"\n"},
      {"a\r\nb\tc", "\"a\\r\\nb\\tc\"\n"},
      {"C:\\PELKARO", "\"C:\\\\PELKARO\"\n"},
      {"say \"hi\" 'x'", "\"say \\\"hi\\\" 'x'\"\n"},
      {" ~", "\" ~\"\n"},
      // Other bytes outside printable ASCII: three octal digits, so that a
      // following digit is never read as part of the escape.
      {"\x01"
       "2",
       "\"\\0012\"\n"},
      {"\x1b", "\"\\033\"\n"},
      {"\x7f", "\"\\177\"\n"},
      {"caf\xe9", "\"caf\\351\"\n"},
      {"\xff", "\"\\377\"\n"},
      {std::string("a\0b", 3), "\"a\\000b\"\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(TraceLine(c.message), c.line);
  }
}

// Sets the variable behind the library's back, without the reload that
// ScopedEnvironment adds.
void SetVariableOnly(const char* name, const char* value) {
#if defined(_WIN32)
  _putenv_s(name, value);
#else
  setenv(name, value, 1);
#endif
}

std::string ReadFile(const std::string& name) {
  std::ifstream in(name, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// A message that the trace channel delivers (the module's detach message).
void SendMessage() {
  Vantorel_ModuleEntry(kModuleProcessDetach);
}
const char kLine[] = "\"Vantorel.DLL DLL_PROCESS_DETACH (empty)\\n\"\n";

// VANTOREL_TRACE is read once; a change shows after
// Vantorel_ReloadTraceSettings() only, both from silent to a file and from a
// file to another.
TEST(TraceChannelTest, VariableChangesShowAfterAReloadOnly) {
  const std::string first = TemporaryPath("vantorel-trace");
  const std::string second = TemporaryPath("vantorel-trace");
  {
    ScopedEnvironment silent("VANTOREL_TRACE", std::nullopt);
    SetVariableOnly("VANTOREL_TRACE", first.c_str());
    SendMessage();
    EXPECT_FALSE(std::ifstream(first).is_open());
    Vantorel_ReloadTraceSettings();
    SendMessage();
    EXPECT_EQ(ReadFile(first), kLine);

    SetVariableOnly("VANTOREL_TRACE", second.c_str());
    SendMessage();
    EXPECT_EQ(ReadFile(first), std::string(kLine) + kLine);
    EXPECT_FALSE(std::ifstream(second).is_open());
    Vantorel_ReloadTraceSettings();
    SendMessage();
    EXPECT_EQ(ReadFile(second), kLine);
  }
  // Restored and reloaded: silent again.
  SendMessage();
  EXPECT_EQ(ReadFile(second), kLine);
  std::remove(first.c_str());
  std::remove(second.c_str());
}

// Messages from several threads reach the sink one at a time, none lost.
TEST(TraceChannelTest, SinkIsCalledByOneThreadAtATime) {
  struct Counts {
    std::atomic<int> inside{0};
    std::atomic<int> most{0};
    std::atomic<int> received{0};
  } counts;
  Vantorel_SetTraceSink(
      [](const char*, void* context) {
        Counts& c = *static_cast<Counts*>(context);
        const int now = ++c.inside;
        int most = c.most.load();
        while (now > most && !c.most.compare_exchange_weak(most, now)) {
        }
        std::this_thread::yield();
        --c.inside;
        ++c.received;
      },
      &counts);
  constexpr int kThreads = 4;
  // Few enough for Windows, where each message also goes to the debugger
  // output, slow under Wine.
  constexpr int kMessages = 200;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([] {
      for (int i = 0; i < kMessages; ++i) SendMessage();
    });
  }
  for (std::thread& thread : threads) thread.join();
  Vantorel_SetTraceSink(nullptr, nullptr);
  EXPECT_EQ(counts.received.load(), kThreads * kMessages);
  EXPECT_EQ(counts.most.load(), 1);
}

// Removing the sink while another thread is inside it returns only after
// that call has returned.
TEST(TraceChannelTest, SinkRemovalWaitsForACallInProgress) {
  struct Gate {
    std::atomic<bool> entered{false};
    std::atomic<bool> release{false};
    std::atomic<bool> left{false};
  } gate;
  Vantorel_SetTraceSink(
      [](const char*, void* context) {
        Gate& g = *static_cast<Gate*>(context);
        g.entered = true;
        while (!g.release) std::this_thread::yield();
        g.left = true;
      },
      &gate);
  std::thread sender(SendMessage);
  while (!gate.entered) std::this_thread::yield();
  std::atomic<bool> removed{false};
  std::thread remover([&] {
    Vantorel_SetTraceSink(nullptr, nullptr);
    removed = true;
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_FALSE(removed);
  gate.release = true;
  remover.join();
  EXPECT_TRUE(gate.left);
  sender.join();
}

}  // namespace
