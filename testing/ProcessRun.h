// Runs a program and captures what it writes, for the tests that run the
// built programs (the vantorel tool). Portable: posix_spawn on POSIX, CreateProcessW on Windows
// (so the tests also run under Wine).
//
//   ProcessResult r = RunProgram(ProgramDirectory() + "vantorel", {"list"});
//   EXPECT_EQ(r.status, 0);
//   EXPECT_NE(r.out.find("BdD_Bureau::getVehicule"), std::string::npos);
#ifndef VANTOREL_TESTING_PROCESSRUN_H_
#define VANTOREL_TESTING_PROCESSRUN_H_

#include <string>
#include <vector>

struct ProcessResult {
  int status = -1;  // the exit status; -1 when the program could not run or did not exit
  std::string out;  // everything written on standard output
  std::string err;  // everything written on standard error
};

// Runs `program` with `args` (each passed as one argument, UTF-8 on Windows,
// bytes elsewhere) in this process's environment, `input` as its standard
// input, and waits for it.
ProcessResult RunProgram(const std::string& program, const std::vector<std::string>& args,
                         const std::string& input = "");

// The directory of the running test program, with its final separator: the
// programs and libraries of the build are beside it.
std::string TestProgramDirectory();

#endif  // VANTOREL_TESTING_PROCESSRUN_H_
