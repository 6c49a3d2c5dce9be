// The commands of the vantorel tool: what each is called, what it takes and
// how it runs, and what they share (exit statuses, usage errors, the check
// of the options given).
//
//   const Command kListCommand = {"list", "list [--json]", "every lookup with its parameters",
//                                 {"--json", "--help"}, kListHelp, &RunList};
//
// Each command is defined in a file of its own (QueryCommand.cc, ...) and
// listed once, in Commands() (VantorelTool.cc); the dispatcher, the general
// help and `vantorel help COMMAND` all read that list.
#ifndef VANTOREL_TOOLS_VANTOREL_COMMAND_H_
#define VANTOREL_TOOLS_VANTOREL_COMMAND_H_

#include <ostream>
#include <string>
#include <vector>

#include "CommandLine.h"
#include "LookupTable.h"
#include "Output.h"

// Exit statuses. Several meanings share a number, as documented in --help.
constexpr int kExitFound = 0;          // the lookup found what it was asked for; a command ran
constexpr int kExitNotFound = 1;       // the lookup found nothing
constexpr int kExitQueryFailed = 1;    // query, tables, schema: the engine could not answer
constexpr int kExitProblemsFound = 1;  // check: the database has problems
constexpr int kExitUsage = 2;          // a usage error, or no database to read
constexpr int kExitLookupFailed = 3;   // a query of the lookup did not run
constexpr int kExitDiffers = 1;        // diff: the two versions differ

struct Command {
  const char* name;      // the command word: "query"
  const char* synopsis;  // how it is called, after "vantorel ": "[OPTION...] query SQL | - | @FILE"
  const char* purpose;   // a few words for the general help: "run an SQL text, print the rows"
  // The options that do something for it; any other given is a usage
  // error. With "--help" among them, `vantorel NAME --help` prints `help`.
  std::vector<const char*> options;
  const char* help;  // `vantorel help NAME`; nullptr: the general help
  // Runs the command line, whose first word is the command and whose
  // options fit; returns the exit status.
  int (*run)(const CommandLine& line, std::ostream& out, std::ostream& err);
};

// Every command, in the order that the general help shows them.
const std::vector<const Command*>& Commands();

// The commands, each defined in the file of its name.
extern const Command kQueryCommand;
extern const Command kCheckCommand;
extern const Command kTablesCommand;
extern const Command kSchemaCommand;
extern const Command kExportCommand;
extern const Command kDiffCommand;
extern const Command kShellCommand;
extern const Command kListCommand;
extern const Command kHelpCommand;

// The general help: what the tool does, every command, the options and the
// exit statuses (HelpCommand.cc).
void WriteGeneralHelp(std::ostream& out);

// The options that do something for a lookup.
extern const std::vector<const char*> kLookupOptions;
// Runs a lookup with the arguments after its name (LookupCommand.cc).
int RunLookup(const LookupEntry& entry, const CommandLine& line, std::ostream& out,
              std::ostream& err);
// The help of one lookup: how it is called, its parameters, its exit statuses.
void WriteLookupHelp(std::ostream& out, const LookupEntry& entry);
// A parameter's value as a lookup's output shows it: a number, a quoted
// text (a JSON string with `json`), a list of them in brackets.
std::string ValueText(const ParameterInfo& parameter, const Value& value, bool raw, bool json);

// Writes "vantorel: MESSAGE" on `err`; returns kExitUsage. A command
// writes nothing on `out` before a usage error.
int Usage(std::ostream& err, const std::string& message);

// While it exists, the messages of Usage on `err` are also kept in
// `messages`, for the JSON document of a run that failed.
class UsageMessages {
 public:
  UsageMessages(std::ostream& err, std::vector<std::string>& messages);
  ~UsageMessages();
  UsageMessages(const UsageMessages&) = delete;
  UsageMessages& operator=(const UsageMessages&) = delete;

 private:
  std::ostream& err_;
};

// A JSON array of errors, [{"error": TEXT}, ...], of UTF-8 texts.
std::string JsonErrors(const std::vector<std::string>& texts);

// false, with the message written, when an option given does nothing for
// the command (`shownName`, "query" or "a lookup", takes `allowed`), or two
// options ask for different output forms.
bool OptionsFit(const std::string& shownName, const std::vector<const char*>& allowed,
                const Options& options, std::ostream& err);

// The form of rows that the options ask for.
RowStyle RowStyleOf(const Options& options);

#endif  // VANTOREL_TOOLS_VANTOREL_COMMAND_H_
