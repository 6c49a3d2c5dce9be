// An application that loads the library on demand can load and unload it
// for ever: a child process loads a plug-in that uses it, runs lookups (on
// its own thread and on one of the plug-in's) and unloads it four hundred
// times; the libraries leave the process with the plug-in, and the process
// holds no more TLS slots (Windows) and no more memory at the end than after
// the first cycles.
#include "ProcessRun.h"
#include "TestHarness.h"

namespace {

TEST(UnloadTest, LoadingAndUnloadingForEverKeepsNothing) {
  TestDatabase db({{"BUR_VEH", "CODE_VEH,NOMVEH,NOMINTERNE\n0A,Clio,X98\n"},
                   {"FOURNISS", "F,NOM_FOURSS\nF1,Valeo\n"}});
  const std::string directory = TestProgramDirectory();
  const ProcessResult run =
      RunProgram(directory + UNLOAD_CYCLE_CHILD, {directory + UNLOAD_PLUGIN, db.path(), "400"});
  EXPECT_EQ(run.status, 0) << run.out << run.err;
  std::printf("%s", run.out.c_str());
}

}  // namespace
