// Fuzz target: any command line of the vantorel tool, read by
// ParseCommandLine and bound to a lookup's parameters by BindArguments.
//
// The input's first byte picks a lookup of the tool's table; the rest,
// split at each NUL byte, is the argument list. Whatever it holds:
// - ParseCommandLine agrees with a reading of the option rules written from
//   scratch here (options, words, and an error text exactly when it fails);
// - BindArguments fills one value per parameter or gives an error text; the
//   values it binds, written back as arguments (lists between "[" and "]",
//   elements escaped), bind to the same values, as bytes (raw) and from
//   UTF-8.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "CodePage1252.h"
#include "CommandLine.h"
#include "LookupTable.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace {

void Check(bool holds, const char* what) {
  if (holds) return;
  std::fprintf(stderr, "broken rule: %s\n", what);
  std::abort();
}

// The options' long names and the member each sets.
struct FlagOption {
  const char* name;
  bool Options::*member;
};
const FlagOption kFlagOptions[] = {
    {"--trace", &Options::trace},     {"--sql", &Options::sql}, {"--json", &Options::json},
    {"--csv", &Options::csv},         {"--tsv", &Options::tsv}, {"--no-header", &Options::noHeader},
    {"--value", &Options::value},     {"--raw", &Options::raw}, {"--help", &Options::help},
    {"--version", &Options::version},
};

void Given(Options& options, const std::string& name) {
  if (std::find(options.given.begin(), options.given.end(), name) == options.given.end()) {
    options.given.push_back(name);
  }
}

// The reference reading of the options: true with the options and words,
// false for an unknown option or --db without a directory.
bool ReadOptions(const std::vector<std::string>& args, Options& options,
                 std::vector<std::string>& words) {
  for (std::size_t i = 0; i < args.size(); ++i) {
    std::string arg = args[i];
    if (arg == "--") {
      words.insert(words.end(), args.begin() + static_cast<long>(i) + 1, args.end());
      return true;
    }
    if (arg == "-h") arg = "--help";
    if (arg == "-V") arg = "--version";
    if (arg.size() <= 2 || arg.compare(0, 2, "--") != 0) {
      words.push_back(arg);
      continue;
    }
    if (arg == "--db") {
      if (i + 1 == args.size()) return false;
      options.database = args[++i];
      Given(options, "--db");
      continue;
    }
    if (arg.compare(0, 5, "--db=") == 0) {
      options.database = arg.substr(5);
      Given(options, "--db");
      continue;
    }
    const FlagOption* flag = nullptr;
    for (const FlagOption& candidate : kFlagOptions) {
      if (arg == candidate.name) flag = &candidate;
    }
    if (flag == nullptr) return false;
    options.*(flag->member) = true;
    Given(options, flag->name);
  }
  return true;
}

bool SameOptions(const Options& a, const Options& b) {
  for (const FlagOption& flag : kFlagOptions) {
    if (a.*(flag.member) != b.*(flag.member)) return false;
  }
  return a.database == b.database && a.given == b.given;
}

bool SameValues(const LookupEntry& entry, const std::vector<Value>& a,
                const std::vector<Value>& b) {
  if (a.size() != entry.parameters.size() || b.size() != a.size()) return false;
  for (std::size_t p = 0; p < a.size(); ++p) {
    if (a[p].text != b[p].text || a[p].number != b[p].number || a[p].flag != b[p].flag ||
        a[p].list != b[p].list) {
      return false;
    }
  }
  return true;
}

// An element that the list syntax would read as its end or as an escape
// ("]", "\]", ...) is written with one backslash more.
std::string ListElement(const std::string& element) {
  const bool escapeLike = !element.empty() && element.back() == ']' &&
                          element.find_first_not_of('\\') == element.size() - 1;
  return escapeLike ? "\\" + element : element;
}

// The input values as arguments; texts through `text` (as they are, or
// back to UTF-8).
std::vector<std::string> AsArguments(const LookupEntry& entry, const std::vector<Value>& values,
                                     std::string (*text)(const std::string&)) {
  std::vector<std::string> arguments;
  for (std::size_t p = 0; p < entry.parameters.size(); ++p) {
    const ParameterInfo& parameter = entry.parameters[p];
    if (parameter.role != Role::In) continue;
    if (parameter.type == ValueType::Number) {
      arguments.push_back(std::to_string(values[p].number));
    } else if (parameter.type == ValueType::Text) {
      arguments.push_back(text(values[p].text));
    } else {
      arguments.push_back("[");
      for (const std::string& element : values[p].list) {
        arguments.push_back(ListElement(text(element)));
      }
      arguments.push_back("]");
    }
  }
  return arguments;
}

std::string AsIs(const std::string& text) {
  return text;
}

// Binds `words` to `entry` and checks the outcome and its round trip.
void CheckBinding(const LookupEntry& entry, const std::vector<std::string>& words, bool raw) {
  std::vector<Value> values;
  std::string error;
  if (!BindArguments(entry, words, raw, values, error)) {
    Check(!error.empty(), "a refused binding says why");
    return;
  }
  Check(values.size() == entry.parameters.size(), "one value per parameter");
  for (std::size_t p = 0; p < values.size(); ++p) {
    if (entry.parameters[p].role == Role::In) continue;
    Check(values[p].text.empty() && values[p].flag == 0 && values[p].list.empty(),
          "out-parameters start empty");
  }
  std::vector<Value> again;
  const std::vector<std::string> written = AsArguments(entry, values, raw ? AsIs : Utf8FromCp1252);
  Check(BindArguments(entry, written, raw, again, error), "bound values bind again");
  Check(SameValues(entry, values, again), "bound values bind to themselves");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::vector<LookupEntry>& table = LookupTable();
  const LookupEntry& entry = table[data[0] % table.size()];
  const std::string_view rest(reinterpret_cast<const char*>(data) + 1, size - 1);
  std::vector<std::string> args;
  for (std::size_t start = 0;;) {
    const std::size_t nul = rest.find('\0', start);
    args.emplace_back(rest.substr(start, nul - start));
    if (nul == std::string_view::npos) break;
    start = nul + 1;
  }

  CommandLine line;
  std::string error;
  const bool parsed = ParseCommandLine(args, line, error);
  Options options;
  std::vector<std::string> words;
  const bool expected = ReadOptions(args, options, words);
  Check(parsed == expected, "an option line is refused exactly when the rules refuse it");
  Check(parsed == error.empty(), "an error text exactly when refused");
  if (parsed) {
    Check(SameOptions(line.options, options), "the options of the rules");
    Check(line.words == words, "the words of the rules");
  }

  Check(!Synopsis(entry).empty(), "every lookup has a synopsis");
  CheckBinding(entry, args, true);
  CheckBinding(entry, args, false);
  return 0;
}
