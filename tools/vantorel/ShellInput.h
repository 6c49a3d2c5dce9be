// Where `vantorel shell` reads its lines: standard input, with line editing
// and a history kept between sessions when it is a terminal (libedit), read
// plainly otherwise, so that a script or a test can drive the shell.
//
//   ShellInput input(StandardInputIsTerminal(), /*raw=*/false, std::cout);
//   for (std::string line; input.ReadLine("vantorel> ", line);) { ... }
//
// The Windows build has no libedit: there a console is read a line at a
// time, with the console's own line editing, and no history is kept.
#ifndef VANTOREL_TOOLS_VANTOREL_SHELLINPUT_H_
#define VANTOREL_TOOLS_VANTOREL_SHELLINPUT_H_

#include <ostream>
#include <string>

// Whether standard input is a terminal (a console on Windows).
bool StandardInputIsTerminal();

class ShellInput {
 public:
  // `interactive`: standard input is a terminal; prompts are then shown
  // and, with libedit, lines edited and the history read from the file
  // that VANTOREL_HISTORY names, else .vantorel_history in the home
  // directory. Lines are the bytes typed; a Windows console's are UTF-8,
  // or with `raw` in the ANSI code page.
  ShellInput(bool interactive, bool raw, std::ostream& out);
  // Writes the history back.
  ~ShellInput();
  ShellInput(const ShellInput&) = delete;
  ShellInput& operator=(const ShellInput&) = delete;

  bool interactive() const { return interactive_; }

  // The next line, without its line end (LF or CR LF); false at the end of
  // the input. An interactive line that is not blank joins the history.
  bool ReadLine(const char* prompt, std::string& line);

 private:
  bool interactive_;
  std::ostream& out_;
#if defined(VANTOREL_WITH_LIBEDIT)
  std::string history_;  // the history file; "": none kept
#else
  bool raw_;
#endif
};

#endif  // VANTOREL_TOOLS_VANTOREL_SHELLINPUT_H_
