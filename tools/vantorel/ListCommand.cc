// vantorel list: every lookup that the tool can run, with its parameters.
#include <string>

#include "Command.h"

namespace {

// RunList writes the JSON keys named here by hand, so the two must be changed together.
const char kHelp[] =
    R"(Usage: vantorel list [--json]

Prints every lookup that the tool can run: its name, its input parameters
(lists in brackets, numbers marked :number), "->", its result and its
out-parameters, then what it answers. With --json, the same as an array of
{"name", "summary", "result", "parameters": [{"name", "role", "type"}]}.
)";

// The whole answer comes from LookupTable(), so no database is resolved or opened and the result
// is kExitFound once the arguments fit.
int RunList(const CommandLine& line, std::ostream& out, std::ostream& err) {
  // The command word itself is words[0], so a size of 1 means that nothing follows it.
  if (line.words.size() != 1) return Usage(err, "list takes no argument");
  const std::vector<LookupEntry>& table = LookupTable();
  if (!line.options.json) {
    for (const LookupEntry& entry : table) {
      out << Synopsis(entry) << "\n    " << entry.summary << "\n";
    }
    return kExitFound;
  }
  out << "[";
  // Each separator goes before its element, chosen by the index, so no comma trails and an empty
  // table would still give valid JSON, "[" and "]".
  for (std::size_t e = 0; e < table.size(); ++e) {
    const LookupEntry& entry = table[e];
    out << (e ? ",\n " : "\n ") << "{\"name\": " << JsonString(entry.name)
        << ", \"summary\": " << JsonString(entry.summary)
        << ", \"result\": " << (entry.result == ResultType::Text ? "\"text\"" : "\"status\"")
        << ", \"parameters\": [";
    for (std::size_t p = 0; p < entry.parameters.size(); ++p) {
      const ParameterInfo& parameter = entry.parameters[p];
      // The type falls through to "list" for whatever is neither Text nor Number, so a new
      // ValueType needs its own branch.
      out << (p ? ", " : "") << "{\"name\": " << JsonString(parameter.name)
          << ", \"role\": " << (parameter.role == Role::In ? "\"in\"" : "\"out\"") << ", \"type\": "
          << (parameter.type == ValueType::Text     ? "\"text\""
              : parameter.type == ValueType::Number ? "\"number\""
                                                    : "\"list\"")
          << "}";
    }
    out << "]}";
  }
  out << "\n]\n";
  return kExitFound;
}

}  // namespace

const Command kListCommand = {
    "list", "list [--json]", "every lookup with its parameters", {"--json", "--help"},
    kHelp,  &RunList,
};
