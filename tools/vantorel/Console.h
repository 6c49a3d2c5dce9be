// What the tool needs of the operating system, the same on every platform:
// its arguments as UTF-8, its own directory, the environment, and standard
// output and error that pass bytes through unchanged.
//
//   int main(int argc, char** argv) {
//     PrepareStandardStreams(utf8);
//     std::vector<std::string> args = CommandArguments(argc, argv, /*raw=*/false);
//   }
#ifndef VANTOREL_TOOLS_VANTOREL_CONSOLE_H_
#define VANTOREL_TOOLS_VANTOREL_CONSOLE_H_

#include <string>
#include <vector>

// The arguments after the program name. As UTF-8 unless `raw`; with `raw`,
// as the system hands them to a narrow main (on Windows in the ANSI code
// page, elsewhere the bytes of argv, which are UTF-8 there too).
std::vector<std::string> CommandArguments(int argc, char** argv, bool raw);

// Sets standard input, output and error to binary (no line-end
// translation) and, when `utf8` and they are a Windows console, to show
// UTF-8.
void PrepareStandardStreams(bool utf8);

// The directory that holds the running program, with a trailing separator;
// "" when it cannot be found.
std::string ProgramDirectory();

// Sets an environment variable of this process (and of the programs it
// starts), or removes it when `value` is null.
void SetProcessEnvironment(const std::string& name, const char* value);

// Makes a directory that only this user can enter (mode 0700 on POSIX; on
// Windows the folder's inherited access). false when it exists already or
// cannot be made.
bool MakePrivateDirectory(const std::string& native);

// The names of the entries of a directory given in the native form (below),
// in no particular order. false, with `reason`, when it cannot be read.
bool ListDirectory(const std::string& native, std::vector<std::string>& names, std::string& reason);

// Whether standard error is a terminal (a console on Windows), for progress
// shown only to a person.
bool StandardErrorIsTerminal();

// The width in columns of the terminal that standard output is, 0 when it
// is none (a file, a pipe).
std::size_t StandardOutputWidth();

// A native path in UTF-8, for messages.
std::string DisplayPath(const std::string& native);

// The separator that joins a directory and a file name.
extern const char kPathSeparator;

// A directory or file path given as UTF-8, in the form that the table-access
// engine's narrow file functions take (the ANSI code page on Windows).
// false when the path cannot be written in that form.
bool NativePath(const std::string& utf8, std::string& native);

#endif  // VANTOREL_TOOLS_VANTOREL_CONSOLE_H_
