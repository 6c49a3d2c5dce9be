// Reading the command line: the options, the command word, and the
// arguments of a lookup bound to its parameters.
//
//   vantorel [OPTION...] COMMAND [ARGUMENT...]
//
// Options may stand anywhere before a "--" argument; every argument after it
// is taken as it is. An argument of one dash and more ("-5", "-1-1-1-1-1") is
// never an option.
//
// A string-array parameter is written as its elements, each its own
// argument, between the arguments "[" and "]":
//
//   vantorel BdD_Compatibilite::checkCompatibility A71 [ INJ BSI ] [ H1 H2 ] ...
//
// "[ ]" is the empty list. Inside a list every argument is an element as it
// is ("[" and commas included) except one made of backslashes and a final
// "]": "]" closes the list, and "\]" gives the element "]", "\\]" the element
// "\]", and so on (one backslash less).
#ifndef VANTOREL_TOOLS_VANTOREL_COMMANDLINE_H_
#define VANTOREL_TOOLS_VANTOREL_COMMANDLINE_H_

#include <optional>
#include <string>
#include <vector>

#include "LookupTable.h"

struct Options {
  std::optional<std::string> database;  // --db DIR
  std::optional<std::string> sqlite;    // --sqlite FILE
  bool trace = false;                   // --trace
  bool sql = false;                     // --sql
  bool json = false;                    // --json
  bool csv = false;                     // --csv
  bool tsv = false;                     // --tsv
  bool noHeader = false;                // --no-header
  bool value = false;                   // --value
  bool raw = false;                     // --raw
  bool utf8 = false;                    // --utf8
  bool help = false;                    // --help, -h
  bool version = false;                 // --version, -V
  // The options given, each once, as their long names ("--db", "--json"),
  // in the order first given: a command refuses those that do nothing for it.
  std::vector<std::string> given;
};

struct CommandLine {
  Options options;
  std::vector<std::string> words;  // the command and its arguments
};

// false, with `error` saying why, for an unknown option, or --db or --sqlite
// without its value.
bool ParseCommandLine(const std::vector<std::string>& args, CommandLine& line, std::string& error);

// Whether `args` asks for --raw (before any "--"), for choosing how to read
// the arguments before they are parsed.
bool WantsRaw(const std::vector<std::string>& args);

// Binds `arguments` to the input parameters of `entry`, in order, into one
// Value per parameter. Texts and list elements are converted from UTF-8 to
// code page 1252 unless `raw`; numbers must be base-10 integers that fit a
// long; the lists of an entry with parallelLists must have one length.
// false, with `error` naming the parameter and its place among the
// arguments ("argument 2"), on a missing, extra or malformed argument.
bool BindArguments(const LookupEntry& entry, const std::vector<std::string>& arguments, bool raw,
                   std::vector<Value>& values, std::string& error);

// The text of an argument as the engine takes it: converted from UTF-8 to
// code page 1252 unless `raw`. false with `error` when it cannot be converted.
bool InputText(const std::string& argument, bool raw, std::string& text, std::string& error);

// How a lookup is called: "NAME IN... -> result OUT...", lists in brackets,
// numbers marked ":number", a string result "result:text".
std::string Synopsis(const LookupEntry& entry);

#endif  // VANTOREL_TOOLS_VANTOREL_COMMANDLINE_H_
