// vantorel: runs the lookups of the Vantorel library, raw SQL and database
// checks from a shell. See VantorelTool.h and `vantorel --help`.
#include <iostream>
#include <new>

#include "CommandLine.h"
#include "Console.h"
#include "VantorelTool.h"

int main(int argc, char** argv) {
  try {
    const bool raw = WantsRaw(CommandArguments(argc, argv, false));
    PrepareStandardStreams(!raw);
    const int status = RunVantorel(CommandArguments(argc, argv, raw), std::cout, std::cerr);
    std::cout.flush();
    return status;
  } catch (const std::bad_alloc&) {
    // Whatever was being done could not be finished; what is on stdout is
    // not all of it.
    std::cout.flush();
    std::cerr << "\nvantorel: out of memory; the command could not be finished\n";
    return 2;
  }
}
