/*
 * Runs a child program with its standard streams tied to temporary files, so that a large output
 * cannot fill a pipe and block the child. RunProgram writes the input file and passes the three
 * names to the platform's Run, which starts the program and waits for its end; the files are then
 * read back into the result and removed. TestProgramDirectory stands apart and finds the running
 * executable's directory.
 */
#include "ProcessRun.h"

#include <cstdint>
#include <cstdio>
#include <fstream>

#include "TestHarness.h"

#if defined(_WIN32)
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
extern char** environ;
#endif

namespace {

// The first `limit` bytes of a file, and its size; the file is removed.
// The files are named as TemporaryPath gives them, in the narrow form.
std::string ReadAndRemove(const std::string& file, std::size_t limit = std::string::npos,
                          std::uint64_t* size = nullptr) {
  std::string bytes;
  {
    // Opened at its end, so that tellg gives the size. With a limit of 10, a file of 25 bytes sets
    // *size to 25 and returns 10 bytes; one that cannot be opened gives 0 and an empty string. The
    // inner block closes the stream before the removal, as Windows may refuse to delete an open
    // file.
    std::ifstream in(file, std::ios::binary | std::ios::ate);
    const std::streamoff end = in ? static_cast<std::streamoff>(in.tellg()) : 0;
    if (size) *size = static_cast<std::uint64_t>(end);
    bytes.resize(static_cast<std::size_t>(end) < limit ? static_cast<std::size_t>(end) : limit);
    in.seekg(0);
    in.read(&bytes[0], static_cast<std::streamsize>(bytes.size()));
  }
  std::remove(file.c_str());
  return bytes;
}

#if defined(_WIN32)

std::wstring Wide(const std::string& utf8) {
  // The length -1 makes the count include the terminating null: "list" gives 5, and the last
  // resize leaves 4. A failed conversion gives 0 and ends as an empty string.
  const int size = MultiByteToWideChar(CP_UTF8, 0, utf8.c_str(), -1, nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(size > 0 ? size : 1), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8.c_str(), -1, &wide[0], size);
  wide.resize(wide.size() - 1);
  return wide;
}

// One argument as CommandLineToArgvW and the C runtime read it back: quoted
// when it is empty or holds a blank or a quote; backslashes doubled where
// they precede a quote.
std::wstring QuotedArgument(const std::wstring& arg) {
  if (!arg.empty() && arg.find_first_of(L" \t\n\v\"") == std::wstring::npos) return arg;
  std::wstring quoted = L"\"";
  std::size_t backslashes = 0;
  for (wchar_t c : arg) {
    if (c == L'\\') {
      ++backslashes;
      continue;
    }
    // Backslashes wait until the next character shows their role: before a quote, n of them become
    // 2n + 1, the last escaping the quote (1 becomes 3); before anything else they stay n.
    quoted.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
    backslashes = 0;
    quoted += c;
  }
  quoted.append(backslashes * 2, L'\\');
  return quoted + L"\"";
}

HANDLE InheritableFile(const std::string& name, DWORD access, DWORD disposition) {
  SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  return CreateFileA(name.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                     disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
}

int Run(const std::string& program, const std::vector<std::string>& args, const std::string& inFile,
        const std::string& outFile, const std::string& errFile, long& /*peakKilobytes*/) {
  std::wstring commandLine = QuotedArgument(Wide(program));
  for (const std::string& arg : args) commandLine += L" " + QuotedArgument(Wide(arg));
  HANDLE input = InheritableFile(inFile, GENERIC_READ, OPEN_EXISTING);
  HANDLE output = InheritableFile(outFile, GENERIC_WRITE, CREATE_ALWAYS);
  HANDLE error = InheritableFile(errFile, GENERIC_WRITE, CREATE_ALWAYS);
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = input;
  startup.hStdOutput = output;
  startup.hStdError = error;
  PROCESS_INFORMATION process{};
  // CreateProcessW may write into the command line, so it gets the string's own buffer.
  const BOOL started = CreateProcessW(Wide(program).c_str(), &commandLine[0], nullptr, nullptr,
                                      TRUE, 0, nullptr, nullptr, &startup, &process);
  CloseHandle(input);
  CloseHandle(output);
  CloseHandle(error);
  if (!started) return -1;
  WaitForSingleObject(process.hProcess, INFINITE);
  DWORD code = 0;
  GetExitCodeProcess(process.hProcess, &code);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return static_cast<int>(code);
}

#else

int Run(const std::string& program, const std::vector<std::string>& args, const std::string& inFile,
        const std::string& outFile, const std::string& errFile, long& peakKilobytes) {
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);
  // fork, not posix_spawn: a child made by vfork counts the peak memory of
  // this process as its own. A pipe closed by exec tells whether it ran.
  int ran[2];
  if (pipe2(ran, O_CLOEXEC) != 0) return -1;
  const pid_t child = fork();
  if (child == 0) {
    const int in = open(inFile.c_str(), O_RDONLY);
    const int out = open(outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int err = open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (in >= 0 && out >= 0 && err >= 0 && dup2(in, 0) == 0 && dup2(out, 1) == 1 &&
        dup2(err, 2) == 2) {
      execve(program.c_str(), argv.data(), environ);
    }
    const char failed = 1;
    (void)!write(ran[1], &failed, 1);
    _exit(127);
  }
  close(ran[1]);
  char failed = 0;
  // With this process's write end closed, the read gives 0 once exec closes the child's copy; a
  // child that could not run the program sends a byte, and the read gives 1.
  const bool started = child > 0 && read(ran[0], &failed, 1) == 0;
  close(ran[0]);
  if (child <= 0) return -1;
  int status = 0;
  rusage usage{};
  // wait4 stands first so that the child is reaped even when the program never started. A child
  // ended by a signal has no exit status and gives -1.
  if (wait4(child, &status, 0, &usage) != child || !started || !WIFEXITED(status)) return -1;
  peakKilobytes = usage.ru_maxrss;
  return WEXITSTATUS(status);
}

#endif

}  // namespace

ProcessResult RunProgram(const std::string& program, const std::vector<std::string>& args,
                         const std::string& input, std::size_t outLimit) {
  const std::string inFile = TemporaryPath("vantorel-in");
  const std::string outFile = TemporaryPath("vantorel-out");
  const std::string errFile = TemporaryPath("vantorel-err");
  // The unnamed stream is flushed and closed when this statement ends, before the child opens the
  // file.
  std::ofstream(inFile, std::ios::binary) << input;
  ProcessResult result;
  result.status = Run(program, args, inFile, outFile, errFile, result.peakKilobytes);
  ReadAndRemove(inFile);
  result.out = ReadAndRemove(outFile, outLimit, &result.outSize);
  result.err = ReadAndRemove(errFile);
  return result;
}

std::string TestProgramDirectory() {
  std::string self(32768, '\0');
#if defined(_WIN32)
  self.resize(GetModuleFileNameA(nullptr, &self[0], static_cast<DWORD>(self.size())));
#else
  const ssize_t length = readlink("/proc/self/exe", &self[0], self.size());
  self.resize(length > 0 ? static_cast<std::size_t>(length) : 0);
#endif
  // "/build/tests/run" gives "/build/tests/"; without a separator, npos + 1 wraps to 0 and the
  // result is empty.
  return self.substr(0, self.find_last_of("\\/") + 1);
}
