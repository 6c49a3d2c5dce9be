// On Windows, without VANTOREL_SETUP, the set-up file is "Vantorel.ini" in the
// directory of the running program. A copy of a small program and of
// Keldial.dll in a scratch directory shows it without touching the build's
// own directory, where other test programs run at the same time.
#include <windows.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "TestHarness.h"

namespace fs = std::filesystem;

namespace {

fs::path ProgramDirectory() {
  std::string self(32768, '\0');
  self.resize(GetModuleFileNameA(nullptr, &self[0], static_cast<DWORD>(self.size())));
  return fs::path(self).parent_path();
}

struct ChildRun {
  DWORD exitCode;
  std::string value;
};

// Runs `program` with the key and an output file, without a shell.
ChildRun RunChild(const fs::path& program, const std::string& key) {
  const std::string output = (program.parent_path() / "value.txt").string();
  std::string command = "\"" + program.string() + "\" " + key + " \"" + output + "\"";
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  ChildRun run{~0ul, ""};
  if (!CreateProcessA(nullptr, &command[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                      &process)) {
    return run;
  }
  WaitForSingleObject(process.hProcess, INFINITE);
  GetExitCodeProcess(process.hProcess, &run.exitCode);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  std::ifstream in(output, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  run.value = bytes.str();
  return run;
}

TEST(SetupDefaultTest, FileBesideTheProgramUnlessVantorelSetupNamesOne) {
  TestDatabase scratch;  // used as a scratch directory
  const fs::path directory = scratch.path();
  fs::copy_file(ProgramDirectory() / SETUP_DEFAULT_CHILD, directory / SETUP_DEFAULT_CHILD);
  fs::copy_file(ProgramDirectory() / KELDIAL_LIBRARY_FILE, directory / KELDIAL_LIBRARY_FILE);
  const fs::path child = directory / SETUP_DEFAULT_CHILD;
  const fs::path ini = directory / "Vantorel.ini";

  ScopedEnvironment unset("VANTOREL_SETUP", std::nullopt);
  ChildRun none = RunChild(child, "PathBdDMoteur=");
  EXPECT_EQ(none.exitCode, 0u);
  EXPECT_EQ(none.value, "default");

  std::ofstream(ini, std::ios::binary) << "SCHEMNET=YES\r\nPathBdDMoteur=E:\\Bases Moteur\r\n";
  ChildRun beside = RunChild(child, "PathBdDMoteur=");
  EXPECT_EQ(beside.exitCode, 1u);
  EXPECT_EQ(beside.value, "E:\\Bases Moteur");

  SetupFile named("PathBdDMoteur=D:\\Autre\r\n");
  ChildRun fromVariable = RunChild(child, "PathBdDMoteur=");
  EXPECT_EQ(fromVariable.exitCode, 1u);
  EXPECT_EQ(fromVariable.value, "D:\\Autre");
}

}  // namespace
