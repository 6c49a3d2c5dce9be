// On Windows, without VANTOREL_SETUP, the set-up file is "Vantorel.ini" in the
// directory of the running program, whatever that directory's name (one the
// ANSI code page cannot spell too: the program's name is taken in wide
// characters). Copies of a small program and of Keldial.dll in scratch
// directories show it without touching the build's own directory, where
// other test programs run at the same time.
#include <windows.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "TestHarness.h"

namespace fs = std::filesystem;

namespace {

fs::path ProgramDirectory() {
  std::wstring self(32768, L'\0');
  self.resize(GetModuleFileNameW(nullptr, &self[0], static_cast<DWORD>(self.size())));
  return fs::path(self).parent_path();
}

// `path` in the form that the file calls take whatever its length.
std::wstring Long(const fs::path& path) {
  return L"\\\\?\\" + path.wstring();
}

// Makes `folder` and the folders between it and `root`, which exists.
void MakeFolder(const fs::path& root, const fs::path& folder) {
  fs::path made = root;
  for (const fs::path& name : folder.lexically_relative(root)) {
    made /= name;
    CreateDirectoryW(Long(made).c_str(), nullptr);
  }
}

struct ChildRun {
  DWORD exitCode;
  std::string value;
};

// Runs `program` with the key and the output file `output`, without a shell.
ChildRun RunChild(const fs::path& program, const std::string& key, const fs::path& output) {
  std::wstring command = L"\"" + program.wstring() + L"\" " + fs::path(key).wstring() + L" \"" +
                         output.wstring() + L"\"";
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  ChildRun run{~0ul, ""};
  if (!CreateProcessW(program.c_str(), &command[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                      &startup, &process)) {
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
  const fs::path root = scratch.path();
  const fs::path output = root / "value.txt";  // a name the child's ANSI arguments can spell
  struct Case {
    const char* name;
    fs::path folder;
  };
  const Case cases[] = {
      {"a plain folder", root / "plain"},
      {"a folder the ANSI code page cannot spell", root / L"\u03a9\u03bc\u03ad\u03b3\u03b1"},
  };
  ScopedEnvironment unset("VANTOREL_SETUP", std::nullopt);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MakeFolder(root, c.folder);
    for (const char* file : {SETUP_DEFAULT_CHILD, KELDIAL_LIBRARY_FILE}) {
      ASSERT_TRUE(
          CopyFileW(Long(ProgramDirectory() / file).c_str(), Long(c.folder / file).c_str(), FALSE));
    }
    const fs::path child = c.folder / SETUP_DEFAULT_CHILD;
    ChildRun none = RunChild(child, "PathBdDMoteur=", output);
    EXPECT_EQ(none.exitCode, 0u);
    EXPECT_EQ(none.value, "default");

    std::ofstream(fs::path(Long(c.folder / "Vantorel.ini")), std::ios::binary)
        << "SCHEMNET=YES\r\nPathBdDMoteur=E:\\Bases Moteur\r\n";
    ChildRun beside = RunChild(child, "PathBdDMoteur=", output);
    EXPECT_EQ(beside.exitCode, 1u);
    EXPECT_EQ(beside.value, "E:\\Bases Moteur");
  }

  SetupFile named("PathBdDMoteur=D:\\Autre\r\n");
  ChildRun fromVariable = RunChild(cases[0].folder / SETUP_DEFAULT_CHILD, "PathBdDMoteur=", output);
  EXPECT_EQ(fromVariable.exitCode, 1u);
  EXPECT_EQ(fromVariable.value, "D:\\Autre");
}

}  // namespace
