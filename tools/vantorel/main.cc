// vantorel: runs the lookups of the Vantorel library, raw SQL and database
// checks from a shell. See VantorelTool.h and `vantorel --help`.
#include <iostream>

#include "CommandLine.h"
#include "Console.h"
#include "VantorelTool.h"

int main(int argc, char** argv) {
  const bool raw = WantsRaw(CommandArguments(argc, argv, false));
  PrepareStandardStreams(!raw);
  const int status = RunVantorel(CommandArguments(argc, argv, raw), std::cout, std::cerr);
  std::cout.flush();
  return status;
}
