/*
 * Turns the tool's arguments into options and words, and the words after a lookup's name into
 * typed values. ParseCommandLine does the first step and BindArguments the second, walking the
 * entry's parameters and the arguments side by side. Text passes through InputText, which converts
 * UTF-8 to code page 1252 unless raw bytes are asked for. Failures return false with a message in
 * `error`, and the outputs may then be partly filled.
 */
#include "CommandLine.h"

#include <cerrno>
#include <cstdlib>

#include "CodePage1252.h"
#include "Output.h"

namespace {

// A switch without a value. The pointer to member lets one loop set whichever field of Options the
// name stands for.
struct Flag {
  const char* name;
  bool Options::*member;
};

const Flag kFlags[] = {
    {"--trace", &Options::trace}, {"--sql", &Options::sql},
    {"--json", &Options::json},   {"--csv", &Options::csv},
    {"--tsv", &Options::tsv},     {"--no-header", &Options::noHeader},
    {"--value", &Options::value}, {"--raw", &Options::raw},
    {"--help", &Options::help},   {"--version", &Options::version},
    {"--utf8", &Options::utf8},
};

// The options that take a value, as "--db DIR" or "--db=DIR".
struct ValueOption {
  const char* name;
  std::optional<std::string> Options::*member;
  const char* placeholder;
  // Words for the message when the value is missing: "--db needs a directory: --db DIR".
  const char* what;
};

const ValueOption kValueOptions[] = {
    {"--db", &Options::database, "DIR", "a directory"},
    {"--sqlite", &Options::sqlite, "FILE", "a file"},
};

const ValueOption* FindValueOption(const std::string& name) {
  for (const ValueOption& option : kValueOptions) {
    if (name == option.name) return &option;
  }
  return nullptr;
}

// The short forms of two options.
const char* LongForm(const std::string& arg) {
  if (arg == "-h") return "--help";
  if (arg == "-V") return "--version";
  return nullptr;
}

// Arguments with a single dash are not options here, so "-5" can be given as a number and "-" as a
// word. The two short forms are recognised separately by LongForm.
bool IsOptionLike(const std::string& arg) {
  return arg.size() > 2 && arg.compare(0, 2, "--") == 0;
}

// Keeps each name once, in the order first given; OptionsFit reads this list to refuse options
// that do nothing.
void NoteGiven(Options& options, const std::string& name) {
  for (const std::string& given : options.given) {
    if (given == name) return;
  }
  options.given.push_back(name);
}

// An argument of backslashes and a final "]" inside a list.
bool IsBracketEscape(const std::string& arg) {
  return !arg.empty() && arg.back() == ']' && arg.find_first_not_of('\\') == arg.size() - 1;
}

bool ParseNumber(const std::string& arg, long& number) {
  // A leading minus is stepped over, so a lone "-" has no digits and is refused. The digit test
  // also keeps out the blanks and the plus sign that strtol would accept.
  const std::size_t digits = arg.compare(0, 1, "-") == 0 ? 1 : 0;
  if (arg.size() == digits || arg.find_first_not_of("0123456789", digits) != std::string::npos) {
    return false;
  }
  // strtol reports a number out of range through errno and does not reset it on success, so an old
  // value has to be cleared first.
  errno = 0;
  char* end = nullptr;
  number = std::strtol(arg.c_str(), &end, 10);
  return errno == 0 && *end == '\0';
}

const char* TypeMark(ValueType type) {
  return type == ValueType::Number ? ":number" : "";
}

// The lists of an entry whose lists run in parallel (element i of each
// describes one thing) have one length.
bool SameLengths(const LookupEntry& entry, const std::vector<Value>& values, std::string& error) {
  std::string lengths;
  bool differ = false;
  const std::size_t none = static_cast<std::size_t>(-1);
  std::size_t length = none;
  for (std::size_t p = 0; p < entry.parameters.size(); ++p) {
    const ParameterInfo& parameter = entry.parameters[p];
    if (parameter.role != Role::In || parameter.type != ValueType::List) continue;
    const std::size_t size = values[p].list.size();
    // Comparing each list with the one before is enough: sizes 2, 2, 3 differ at the third. `none`
    // keeps the first list from being compared with anything.
    differ = differ || (length != none && size != length);
    length = size;
    lengths += (lengths.empty() ? "" : ", ") + std::string(parameter.name) + " has " +
               Plural(size, "element");
  }
  if (!differ) return true;
  error = "the lists of " + std::string(entry.name) +
          " go together, element by element, and must have the same length: " + lengths;
  return false;
}

}  // namespace

// Looks for --raw without a full parse, so it also gives an answer for a command line that
// ParseCommandLine refuses. It must skip the same arguments as that function: in "--db --raw" the
// second is a directory name.
bool WantsRaw(const std::vector<std::string>& args) {
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--") return false;
    if (args[i] == "--raw") return true;
    // The value after --db or --sqlite is a value, whatever it is called.
    if (FindValueOption(args[i])) ++i;
  }
  return false;
}

bool ParseCommandLine(const std::vector<std::string>& args, CommandLine& line, std::string& error) {
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (arg == "--") {
      // Everything after the first "--" is a word, even another "--" or an option's name.
      line.words.insert(line.words.end(), args.begin() + static_cast<long>(i) + 1, args.end());
      return true;
    }
    const char* shortForm = LongForm(arg);
    if (!IsOptionLike(arg) && !shortForm) {
      line.words.push_back(arg);
      continue;
    }
    // Only the first "=" divides name and value, so "--db=a=b" gives "a=b". Without one, the whole
    // argument is the name.
    const std::string name = shortForm ? shortForm : arg.substr(0, arg.find('='));
    if (const ValueOption* option = FindValueOption(name)) {
      NoteGiven(line.options, name);
      if (arg == name) {
        if (i + 1 == args.size()) {
          error = name + " needs " + option->what + ": " + name + " " + option->placeholder;
          return false;
        }
        // The next argument is taken whatever it looks like, and ++i keeps the loop from reading
        // it again. If the option is repeated, the last value wins.
        line.options.*option->member = args[++i];
      } else {
        // "--db=" stores an empty string, which still counts as a value given.
        line.options.*option->member = arg.substr(name.size() + 1);
      }
      continue;
    }
    bool known = false;
    for (const Flag& flag : kFlags) {
      // A flag takes no value: for "--json=1" the name matches but the whole argument does not, so
      // it ends as an unknown option. A short form differs from its long name and is let through
      // by the first test.
      if (name == flag.name && (shortForm || arg == name)) {
        line.options.*flag.member = true;
        NoteGiven(line.options, name);
        known = true;
      }
    }
    if (!known) {
      error = "unknown option " + arg +
              " (see vantorel --help; put \"--\" before a value that begins with \"--\")";
      return false;
    }
  }
  return true;
}

// Raw bytes are taken unchanged; otherwise the text must be UTF-8 whose characters all exist in
// code page 1252.
bool InputText(const std::string& argument, bool raw, std::string& text, std::string& error) {
  if (raw) {
    text = argument;
    return true;
  }
  std::string fault;
  if (Cp1252FromUtf8(argument, text, fault)) return true;
  error = fault + "; give a value that code page 1252 can hold, or its bytes with --raw";
  return false;
}

bool BindArguments(const LookupEntry& entry, const std::vector<std::string>& arguments, bool raw,
                   std::vector<Value>& values, std::string& error) {
  // One value for each parameter, outputs included, so that the same index serves both lists. The
  // values of outputs stay at their defaults.
  values.assign(entry.parameters.size(), Value());
  std::size_t at = 0;
  // Counts input parameters for the messages, whereas `at` counts arguments; a list is one place
  // but takes several arguments.
  std::size_t place = 0;
  // A list that took a "[" in, as an element: when what follows lacks its
  // arguments, the list is most likely missing its "]".
  std::string unclosed;
  // With two lists and the arguments [ A [ B ], the first list takes in A, [ and B, and the second
  // finds nothing. The message then names the first list, where the "]" is missing, and not the
  // second.
  const auto fail = [&](const std::string& message) {
    error = unclosed.empty() ? message
                             : "the list " + unclosed +
                                   " is not closed: its \"]\" is missing before a later \"[\" (a "
                                   "\"[\" inside a list is one of its elements, so the list ran on "
                                   "to the next \"]\"); usage: " +
                                   Synopsis(entry);
    return false;
  };
  for (std::size_t p = 0; p < entry.parameters.size(); ++p) {
    const ParameterInfo& parameter = entry.parameters[p];
    if (parameter.role == Role::Out) continue;
    const std::string where = std::string(parameter.name) + " (argument " +
                              std::to_string(++place) + " of " + entry.name + ")";
    if (at == arguments.size()) return fail("missing " + where + "; usage: " + Synopsis(entry));
    Value& value = values[p];
    if (parameter.type == ValueType::Number) {
      if (!ParseNumber(arguments[at], value.number)) {
        error = where + ": \"" + arguments[at] + "\" is not a whole number in the range of long";
        return false;
      }
      ++at;
    } else if (parameter.type == ValueType::Text) {
      if (!InputText(arguments[at], raw, value.text, error)) {
        error = where + ": " + error;
        return false;
      }
      ++at;
    } else {
      const std::string& first = arguments[at];
      if (first != "[") {
        std::string message =
            where + " is a list: write its elements between \"[\" and \"]\", e.g. [ A B ]";
        // Recognises a bracket stuck to its element, such as "[INJ" or "[INJ]", and explains that
        // each needs an argument of its own.
        if (first.size() > 1 && first[0] == '[') {
          message +=
              "; \"[\", each element and \"]\" are arguments of their own, apart by "
              "blanks: [ INJ BSI ], not " +
              first + (first.back() == ']' ? "" : " ...");
        }
        return fail(message);
      }
      bool joinedBracket = false;
      // Starts behind the "[" and stops on the "]", which the step after the loop passes over. An
      // empty list, [ ], is accepted.
      for (++at;; ++at) {
        if (at == arguments.size()) {
          std::string message = where + ": the list has no closing \"]\"";
          if (joinedBracket) {
            message +=
                " (a \"]\" stuck to an element is part of it: write \"BSI ]\", not "
                "\"BSI]\")";
          }
          return fail(message);
        }
        std::string element = arguments[at];
        // Tested before the escape is undone, so only a bare "]" closes the list.
        if (element == "]") break;
        if (element == "[" && unclosed.empty()) unclosed = where;
        joinedBracket = joinedBracket || (element.size() > 1 && element.back() == ']');
        // Dropping one backslash lets a list hold a bracket as an element: "\]" gives "]" and
        // "\\]" gives "\]". Elements of another shape keep their backslashes.
        if (IsBracketEscape(element)) element.erase(0, 1);
        std::string text;
        if (!InputText(element, raw, text, error)) {
          error = where + ", element " + std::to_string(value.list.size() + 1) + ": " + error;
          return false;
        }
        value.list.push_back(text);
      }
      ++at;
    }
  }
  // Arguments left over are an error, since ignoring them would hide a mistyped call.
  if (at < arguments.size()) {
    error = "too many arguments for " + std::string(entry.name) + " (from \"" + arguments[at] +
            "\" on); usage: " + Synopsis(entry);
    return false;
  }
  return !entry.parallelLists || SameLengths(entry, values, error);
}

// Builds the usage line with inputs before the arrow and outputs after it, the result first. A
// lookup Find with a number Id, a list Codes and an output text Name gives "Find Id:number [
// Codes... ] -> result Name".
std::string Synopsis(const LookupEntry& entry) {
  std::string ins, outs = entry.result == ResultType::Text ? " result:text" : " result";
  for (const ParameterInfo& parameter : entry.parameters) {
    std::string shown = parameter.type == ValueType::List
                            ? "[ " + std::string(parameter.name) + "... ]"
                            : parameter.name + std::string(TypeMark(parameter.type));
    std::string& side = parameter.role == Role::In ? ins : outs;
    side += " " + shown;
  }
  return entry.name + ins + " ->" + outs;
}
