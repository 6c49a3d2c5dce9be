// A program of Microsoft's ABI over the C interface: compiled by clang for
// i686-pc-windows-msvc without the C library, linked by lld-link with
// /nodefaultlib against the import libraries Vantorel.lib and kernel32.lib
// (made by llvm-dlltool), from this entry point of its own. It runs the
// sample checks (SampleChecks.h) on the database its command line names:
//
//   msvc_consumer.exe DATABASE
//
// and exits with 0 only when every check passed (1: some failed, 2: no
// database given), each failed check named on its standard error.
#include "SampleChecks.h"

__declspec(dllimport) void* __stdcall GetStdHandle(unsigned long handle);
__declspec(dllimport) int __stdcall WriteFile(void* file, const void* buffer, unsigned long size,
                                              unsigned long* written, void* overlapped);
__declspec(dllimport) const char* __stdcall GetCommandLineA(void);
__declspec(dllimport) __declspec(noreturn) void __stdcall ExitProcess(unsigned int code);

#define STD_ERROR_HANDLE ((unsigned long)-12)

static void Write(const char* text) {
  unsigned long size = 0;
  unsigned long written = 0;
  while (text[size] != '\0') ++size;
  WriteFile(GetStdHandle(STD_ERROR_HANDLE), text, size, &written, 0);
}

static void WriteFailure(const char* check, void* context) {
  (void)context;
  Write("failed: ");
  Write(check);
  Write("\n");
}

// The first argument of the command line, after the program's name (quoted
// or not) and the blanks that follow it, to the end of the line or, quoted,
// to its closing quote.
static const char* FirstArgument(uint32_t* size) {
  const char* line = GetCommandLineA();
  const char* start;
  if (*line == '"') {
    ++line;
    while (*line != '\0' && *line != '"') ++line;
    if (*line == '"') ++line;
  } else {
    while (*line != '\0' && *line != ' ' && *line != '\t') ++line;
  }
  while (*line == ' ' || *line == '\t') ++line;
  if (*line == '"') {
    start = ++line;
    while (*line != '\0' && *line != '"') ++line;
  } else {
    start = line;
    while (*line != '\0') ++line;
    while (line > start && (line[-1] == ' ' || line[-1] == '\t')) --line;
  }
  *size = (uint32_t)(line - start);
  return start;
}

void __cdecl MsvcConsumerEntry(void) {
  uint32_t size = 0;
  const char* database = FirstArgument(&size);
  if (size == 0) {
    Write("usage: msvc_consumer DATABASE\n");
    ExitProcess(2);
  }
  if (RunSampleChecks(database, size, WriteFailure, 0) != 0) {
    Write("some sample checks failed\n");
    ExitProcess(1);
  }
  ExitProcess(0);
}
