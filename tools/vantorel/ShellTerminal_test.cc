// Runs `vantorel shell` on a pseudo-terminal, as a user at a terminal does:
// prompts, line editing and the history kept from one session to the next
// (libedit; the Windows build has neither).
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>

#include "ToolTest.h"

namespace fs = std::filesystem;

namespace {

// One run of the shell on a terminal: lines typed one after another, each
// once the prompt before it is seen.
class TerminalSession {
 public:
  explicit TerminalSession(const std::string& home) {
    winsize size = {};
    size.ws_row = 24;
    size.ws_col = 80;
    pid_ = forkpty(&terminal_, nullptr, nullptr, &size);
    if (pid_ == 0) {
      // A home of the test's own: no .editrc of the user changes the keys.
      setenv("HOME", home.c_str(), 1);
      setenv("VANTOREL_HISTORY", (home + "/history").c_str(), 1);
      setenv("TERM", "vt100", 1);
      unsetenv("EDITRC");
      unsetenv("VANTOREL_SETUP");
      unsetenv("VANTOREL_TRACE");
      const std::string program = ProgramDirectory() + VANTOREL_PROGRAM;
      execl(program.c_str(), program.c_str(), "--db", kSample.c_str(), "shell",
            static_cast<char*>(nullptr));
      _exit(127);
    }
  }
  ~TerminalSession() {
    if (terminal_ >= 0) close(terminal_);
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
  }
  TerminalSession(const TerminalSession&) = delete;
  TerminalSession& operator=(const TerminalSession&) = delete;

  // Waits until the output holds `text` after what was seen before; false
  // after 20 seconds or at the end of the output.
  bool WaitFor(const std::string& text) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (output_.find(text, seen_) == std::string::npos) {
      if (!Read(deadline)) return false;
    }
    seen_ = output_.find(text, seen_) + text.size();
    return true;
  }

  void Type(const std::string& keys) {
    ASSERT_EQ(write(terminal_, keys.data(), keys.size()), static_cast<ssize_t>(keys.size()));
  }

  // The exit status, once the output has ended; -1 when the program has
  // not ended within 20 seconds (it is then killed).
  int Finish() {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (Read(deadline)) {
    }
    int status = -1;
    while (waitpid(pid_, &status, WNOHANG) == 0) {
      if (std::chrono::steady_clock::now() > deadline) {
        kill(pid_, SIGKILL);
        waitpid(pid_, &status, 0);
        status = -1;
        break;
      }
      usleep(10000);
    }
    pid_ = -1;
    return status != -1 && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  const std::string& output() const { return output_; }

 private:
  bool Read(std::chrono::steady_clock::time_point deadline) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return false;
    pollfd ready = {terminal_, POLLIN, 0};
    if (poll(&ready, 1, static_cast<int>(left.count())) <= 0) return false;
    char buffer[4096];
    const ssize_t got = read(terminal_, buffer, sizeof buffer);
    if (got <= 0) return false;
    output_.append(buffer, static_cast<std::size_t>(got));
    return true;
  }

  int terminal_ = -1;
  pid_t pid_ = -1;
  std::string output_;
  std::size_t seen_ = 0;
};

class ShellTerminalTest : public VantorelToolTest {
 protected:
  ShellTerminalTest() : home_(TemporaryPath("vantorel-home")) { fs::create_directory(home_); }
  ~ShellTerminalTest() override {
    std::error_code ignored;
    fs::remove_all(home_, ignored);
  }
  std::string home_;
};

TEST_F(ShellTerminalTest, PromptsEditingAndAHistoryKeptBetweenSessions) {
  {
    TerminalSession session(home_);
    ASSERT_TRUE(session.WaitFor(".help for help, .quit to leave")) << session.output();
    ASSERT_TRUE(session.WaitFor("vantorel> ")) << session.output();
    // A word typed wrongly and mended: Ctrl-A to the line's start.
    session.Type(
        "Bureau::getVehicule 0A\x01"
        "BdD_\r");
    ASSERT_TRUE(session.WaitFor("p_sNomVeh: \"Arvela\"")) << session.output();
    ASSERT_TRUE(session.WaitFor("vantorel> ")) << session.output();
    session.Type("SELECT COUNT(*)\r");
    ASSERT_TRUE(session.WaitFor("   ...> ")) << session.output();
    session.Type("FROM BUR_VEH;\r");
    ASSERT_TRUE(session.WaitFor("(1 row)")) << session.output();
    ASSERT_TRUE(session.WaitFor("vantorel> ")) << session.output();
    session.Type(".quit\r");
    EXPECT_EQ(session.Finish(), 0) << session.output();
  }
  EXPECT_TRUE(fs::is_regular_file(home_ + "/history"));

  // The next session finds the first session's lookup four lines back
  // (Ctrl-P). Sessions end with .quit: keys typed ahead, before libedit has
  // put the terminal in raw mode, reach it as they are, but the terminal
  // takes a Ctrl-D for its own end of input then, and libedit never sees
  // it.
  TerminalSession again(home_);
  ASSERT_TRUE(again.WaitFor("vantorel> ")) << again.output();
  again.Type("\x10\x10\x10\x10\r");
  ASSERT_TRUE(again.WaitFor("p_sNomVeh: \"Arvela\"")) << again.output();
  ASSERT_TRUE(again.WaitFor("vantorel> ")) << again.output();
  again.Type(".quit\r");
  EXPECT_EQ(again.Finish(), 0) << again.output();
}

}  // namespace
