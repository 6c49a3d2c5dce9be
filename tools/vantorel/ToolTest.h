// For the tests that run the built vantorel program: a fixture that runs it
// (on the sample database, or with standard input), and a copy of the
// sample database to edit.
//
//   TEST_F(VantorelToolTest, ...) {
//     const SampleCopy copy;
//     copy.Edit("BUR_VEH.csv", "Arvela", "Arvella");
//     const ProcessResult r = Vantorel({"--db", copy.path(), "BdD_Bureau::getVehicule", "0A"});
//   }
//
// The test target defines VANTOREL_PROGRAM (the program's file name) and
// VANTOREL_SOURCE_SAMPLE_DATABASE.
#ifndef VANTOREL_TOOLS_VANTOREL_TOOLTEST_H_
#define VANTOREL_TOOLS_VANTOREL_TOOLTEST_H_

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "Console.h"
#include "ProcessRun.h"
#include "TestHarness.h"

inline const std::string kSample = VANTOREL_SOURCE_SAMPLE_DATABASE;

class VantorelToolTest : public ::testing::Test {
 protected:
  // Runs vantorel with exactly these arguments, `input` as its standard input.
  static ProcessResult Vantorel(const std::vector<std::string>& args,
                                const std::string& input = "") {
    return RunProgram(ProgramDirectory() + VANTOREL_PROGRAM, args, input);
  }
  // Runs vantorel on the sample database.
  static ProcessResult OnSample(std::vector<std::string> args, const std::string& input = "") {
    args.insert(args.begin(), {"--db", kSample});
    return Vantorel(args, input);
  }

 private:
  // No trace channel and no set-up of the machine running the tests.
  ScopedEnvironment trace_{"VANTOREL_TRACE", std::nullopt};
  ScopedEnvironment setup_{"VANTOREL_SETUP", std::nullopt};
};

// A copy of the sample database in a temporary directory, removed afterwards.
class SampleCopy {
 public:
  SampleCopy() : path_(TemporaryPath("vantorel-sample")) {
    std::filesystem::copy(kSample, path_, std::filesystem::copy_options::recursive);
  }
  ~SampleCopy() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  SampleCopy(const SampleCopy&) = delete;
  SampleCopy& operator=(const SampleCopy&) = delete;

  const std::string& path() const { return path_; }
  std::string file(const std::string& name) const {
    return (std::filesystem::path(path_) / name).string();
  }
  // Replaces the first `from` of a table file with `to`.
  void Edit(const std::string& name, const std::string& from, const std::string& to) const {
    std::string bytes;
    {
      std::ifstream in(file(name), std::ios::binary);
      std::ostringstream content;
      content << in.rdbuf();
      bytes = content.str();
    }
    const std::size_t at = bytes.find(from);
    ASSERT_NE(at, std::string::npos) << from << " not in " << name;
    bytes.replace(at, from.size(), to);
    std::ofstream(file(name), std::ios::binary | std::ios::trunc) << bytes;
  }

 private:
  std::string path_;
};

#endif  // VANTOREL_TOOLS_VANTOREL_TOOLTEST_H_
