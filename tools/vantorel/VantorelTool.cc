#include "VantorelTool.h"

#include "Command.h"
#include "KelBD48F.h"

const std::vector<const Command*>& Commands() {
  static const std::vector<const Command*> commands = {
      &kQueryCommand, &kCheckCommand, &kTablesCommand, &kSchemaCommand, &kExportCommand,
      &kDiffCommand,  &kShellCommand, &kListCommand,   &kHelpCommand,
  };
  return commands;
}

namespace {

// A lookup of that name in another case, to suggest.
const LookupEntry* SimilarLookup(const std::string& name) {
  for (const LookupEntry& entry : LookupTable()) {
    if (KelBD48F_SameName(entry.name, name.c_str())) return &entry;
  }
  return nullptr;
}

bool Takes(const Command& command, const char* option) {
  for (const char* taken : command.options) {
    if (std::string(taken) == option) return true;
  }
  return false;
}

// Whether the arguments ask for --json (before any "--").
bool AsksForJson(const std::vector<std::string>& args) {
  for (const std::string& arg : args) {
    if (arg == "--") return false;
    if (arg == "--json") return true;
  }
  return false;
}

// Runs the command line. `json`: whether its failure is told as a JSON
// document (--json given to a command that writes JSON).
int Dispatch(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
             bool& json) {
  CommandLine line;
  std::string error;
  json = AsksForJson(args);
  if (!ParseCommandLine(args, line, error)) return Usage(err, error);
  if (line.words.empty()) {
    if (line.options.version && line.options.given.size() == 1) {
      out << "vantorel " << VANTOREL_VERSION << "\n";
      return kExitFound;
    }
    if (line.options.help && line.options.given.size() == 1) {
      WriteGeneralHelp(out);
      return kExitFound;
    }
    return Usage(err, "no command given; vantorel --help tells how to run one");
  }
  const std::string& name = line.words[0];
  for (const Command* command : Commands()) {
    if (name != command->name) continue;
    json = json && Takes(*command, "--json");
    if (line.options.help && Takes(*command, "--help")) {
      out << command->help;
      return kExitFound;
    }
    if (!OptionsFit(command->name, command->options, line.options, err)) return kExitUsage;
    return command->run(line, out, err);
  }
  if (const LookupEntry* entry = FindLookup(name)) return RunLookup(*entry, line, out, err);
  if (const LookupEntry* similar = SimilarLookup(name)) {
    return Usage(err, "unknown lookup " + name + "; did you mean " + similar->name + "?");
  }
  std::string names = "CLASS::METHOD";
  for (const Command* command : Commands()) names += std::string(", ") + command->name;
  return Usage(err, "unknown command " + name + " (commands: " + names +
                        "); vantorel list shows the lookups");
}

}  // namespace

int RunVantorel(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  std::vector<std::string> messages;
  int status;
  bool json = false;
  {
    UsageMessages kept(err, messages);
    status = Dispatch(args, out, err, json);
  }
  // A run with --json prints one JSON document, even one that failed
  // before it could print any other.
  if (status == kExitUsage && !messages.empty() && json) {
    out << "{\n  \"errors\": " << JsonErrors(messages) << "\n}\n";
  }
  return status;
}
