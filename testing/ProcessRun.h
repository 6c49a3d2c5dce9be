// Runs a program and captures what it writes, for the tests that run the
// built programs (the vantorel tool). Portable: fork and exec on POSIX, CreateProcessW on
// Windows (so the tests also run under Wine).
//
//   ProcessResult r = RunProgram(ProgramDirectory() + "vantorel", {"list"});
//   EXPECT_EQ(r.status, 0);
//   EXPECT_NE(r.out.find("BdD_Bureau::getVehicule"), std::string::npos);
#ifndef VANTOREL_TESTING_PROCESSRUN_H_
#define VANTOREL_TESTING_PROCESSRUN_H_

#include <cstdint>
#include <string>
#include <vector>

struct ProcessResult {
  int status = -1;            // the exit status; -1 when the program could not run or did not exit
  std::string out;            // what was written on standard output (the first outLimit bytes)
  std::uint64_t outSize = 0;  // the bytes written on standard output, all of them
  std::string err;            // everything written on standard error
  // The most memory the program held at once (its peak resident set), in
  // KiB; 0 where the system does not tell (Windows).
  long peakKilobytes = 0;
};

// Runs `program` with `args` (each passed as one argument, UTF-8 on Windows,
// bytes elsewhere) in this process's environment, `input` as its standard
// input, and waits for it. A program's peak counts the memory that this
// process holds when it starts it: `outLimit` (the bytes of its output
// kept) keeps a large output out of this process.
ProcessResult RunProgram(const std::string& program, const std::vector<std::string>& args,
                         const std::string& input = "", std::size_t outLimit = std::string::npos);

// The directory of the running test program, with its final separator: the
// programs and libraries of the build are beside it.
std::string TestProgramDirectory();

#endif  // VANTOREL_TESTING_PROCESSRUN_H_
