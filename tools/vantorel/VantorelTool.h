// The vantorel command: runs one command line and writes its output.
//
//   int status = RunVantorel({"--db", "sample/engine-db", "BdD_Bureau::getVehicule", "0A"},
//                            std::cout, std::cerr);
//
// Exit status: 0 when the lookup returned 1 (a string lookup: a non-empty
// text; query, tables, schema: they ran; check: no problem), 1 when it
// returned 0 with its queries run (query, tables, schema: the engine could
// not answer; check: problems found), 2 for a usage error or a database
// directory that cannot be read, with a message on `err` saying what to do,
// and 3 when a query of the lookup did not run (the engine's error text on
// `err`). A lookup learns the engine's error through KelBD48F_LastErrorText,
// read at the engine's next event after each ExecQuery.
#ifndef VANTOREL_TOOLS_VANTOREL_VANTORELTOOL_H_
#define VANTOREL_TOOLS_VANTOREL_VANTORELTOOL_H_

#include <ostream>
#include <string>
#include <vector>

// `args` are the arguments after the program name: UTF-8, or the bytes as
// given when they ask for --raw.
int RunVantorel(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

#endif  // VANTOREL_TOOLS_VANTOREL_VANTORELTOOL_H_
