// vantorel shell: SQL texts, lookups and the tool's commands at a prompt.
//
// Each statement runs as the command line that would run it, through
// RunVantorel, with the session's database and the options of its settings
// that the command takes, so that the shell answers exactly as the tool
// does.
#include <string>

#include "Command.h"
#include "DatabaseChoice.h"
#include "ShellInput.h"
#include "VantorelTool.h"

namespace {

const char kHelp[] =
    R"(Usage: vantorel [--db DIR] [--raw] shell

An interactive session on the database, in the habits of the sqlite3 shell.
At the prompt:
  an SQL text, over as many lines as it takes, ended by ";"
  a lookup and its arguments on one line: BdD_Bureau::getVehicule 0A
    (an argument with blanks between double quotes, "\"" and "\\" inside
    them for a quote and a backslash, or between single quotes as it is)
  a dot-command; .help lists them
A statement that fails says why and the session goes on. On a terminal,
lines can be edited and a history is kept between sessions in the file that
VANTOREL_HISTORY names, else ~/.vantorel_history (the Windows build edits
lines with the console's own editing and keeps no history). Otherwise
standard input is read as a script, without prompts:
  printf '.mode csv\nSELECT * FROM BUR_VEH;\n' | vantorel --db DIR shell

Exit status: 0, or for a script 1 when a statement failed (a lookup that
finds nothing and a check that finds problems did not fail); 2 usage error
or unreadable database.
)";

const char kShellHelp[] =
    R"(SQL texts end with ";" and may take several lines; a lookup takes one line:
  SELECT CODE_VEH, NOMVEH FROM BUR_VEH ORDER BY NOMVEH;
  BdD_Bureau::getVehicule 0A
Dot-commands:
  .tables                 the tables, their rows and readers
  .schema [TABLE]         the columns of the tables, with types
  .check                  check the database
  .mode [MODE]            how rows are shown: table (aligned), csv, tsv, json,
                          or value (a lookup's values alone, a query's first
                          column); no MODE: the mode
  .trace [on|off]         a lookup's trace on stderr
  .sql [on|off]           the SQL texts sent to the engine on stderr
  .help [TOPIC]           this help, or the tool's help on a command or lookup
  .quit                   leave the shell (so does the end of the input)
)";

// The mode names and the option of each; "" for the aligned table.
struct Mode {
  const char* name;
  const char* option;
};
const Mode kModes[] = {
    {"table", ""}, {"csv", "--csv"}, {"tsv", "--tsv"}, {"json", "--json"}, {"value", "--value"},
};

struct Session {
  std::string database;  // as --db takes it
  bool raw = false;
  const Mode* mode = &kModes[0];
  bool trace = false;
  bool sql = false;
  bool failed = false;  // a statement failed
};

// The options of a command: those of `session` that it takes.
std::vector<std::string> SessionOptions(const Session& session,
                                        const std::vector<const char*>& takes) {
  std::vector<std::string> wanted = {"--db", session.database};
  const auto add = [&](const char* option) {
    for (const char* taken : takes) {
      if (std::string(taken) == option) wanted.push_back(option);
    }
  };
  if (session.raw) add("--raw");
  if (*session.mode->option) add(session.mode->option);
  if (session.trace) add("--trace");
  if (session.sql) add("--sql");
  return wanted;
}

const std::vector<const char*>& OptionsOf(const std::string& command) {
  for (const Command* known : Commands()) {
    if (command == known->name) return known->options;
  }
  return kLookupOptions;
}

// Runs `words` (a command or a lookup, and its arguments) with the
// session's options; `failure(status)` tells whether the status is a
// failure of the statement.
void Run(Session& session, const std::vector<std::string>& words, bool (*failure)(int status),
         std::ostream& out, std::ostream& err) {
  std::vector<std::string> args = SessionOptions(session, OptionsOf(words[0]));
  args.push_back(words[0]);
  // The rest are values, even one that begins with "--".
  args.push_back("--");
  args.insert(args.end(), words.begin() + 1, words.end());
  const int status = RunVantorel(args, out, err);
  out.flush();
  if (failure(status)) session.failed = true;
}

bool AnyStatus(int status) {
  return status != kExitFound;
}
// A lookup that found nothing, a check that found problems: they ran.
bool UsageOrNotRun(int status) {
  return status == kExitUsage || status == kExitLookupFailed;
}

// The words of a line, apart by blanks. Between double quotes blanks are
// part of a word, and a backslash before a quote or a backslash stands for
// it; between single quotes everything is as it is.
bool SplitWords(const std::string& line, std::vector<std::string>& words, std::string& error) {
  words.clear();
  for (std::size_t at = 0; at < line.size();) {
    if (line[at] == ' ' || line[at] == '\t') {
      ++at;
      continue;
    }
    std::string word;
    while (at < line.size() && line[at] != ' ' && line[at] != '\t') {
      const char c = line[at++];
      if (c != '"' && c != '\'') {
        word += c;
        continue;
      }
      const std::size_t start = at;
      while (at < line.size() && line[at] != c) {
        if (c == '"' && line[at] == '\\' && at + 1 < line.size() &&
            (line[at + 1] == '"' || line[at + 1] == '\\')) {
          ++at;
        }
        word += line[at++];
      }
      if (at == line.size()) {
        error = std::string("the quote ") + c + " opened at column " + std::to_string(start) +
                " is not closed";
        return false;
      }
      ++at;
    }
    words.push_back(word);
  }
  return true;
}

// Cuts SQL texts out of the lines they are typed on: a text ends at a ";"
// that no quote or comment holds. Keeps where it is across lines; a text of
// blanks and comments alone is no statement.
class StatementSplitter {
 public:
  void Add(const std::string& line) {
    pending_ += line;
    pending_ += '\n';
  }

  // The next complete text, its ";" included; false when none is complete.
  bool Next(std::string& statement) {
    while (at_ < pending_.size()) {
      const char c = pending_[at_++];
      const char next = at_ < pending_.size() ? pending_[at_] : '\0';
      switch (state_) {
        case State::Code:
          if (c == '\'') {
            state_ = State::Quoted;
          } else if (c == '-' && next == '-') {
            state_ = State::LineComment;
          } else if (c == '/' && next == '*') {
            state_ = State::BlockComment;
            ++at_;
          } else if (c == ';') {
            statement = pending_.substr(0, at_);
            const bool code = code_;
            pending_.erase(0, at_);
            at_ = 0;
            code_ = false;
            if (code) return true;
            continue;
          }
          if (c != ' ' && c != '\t' && c != '\r' && c != '\n' && state_ != State::LineComment &&
              state_ != State::BlockComment) {
            code_ = true;
          }
          break;
        case State::Quoted:
          // A doubled quote inside the text leaves it and enters it again.
          if (c == '\'') state_ = State::Code;
          break;
        case State::LineComment:
          if (c == '\n') state_ = State::Code;
          break;
        case State::BlockComment:
          if (c == '*' && next == '/') {
            state_ = State::Code;
            ++at_;
          }
          break;
      }
    }
    return false;
  }

  // Whether a text is begun and not ended (the prompt shows it).
  bool Pending() const { return code_ || state_ == State::Quoted || state_ == State::BlockComment; }
  // The text begun, taken; the splitter starts afresh.
  std::string Rest() {
    std::string rest;
    rest.swap(pending_);
    at_ = 0;
    code_ = false;
    state_ = State::Code;
    return rest;
  }

 private:
  enum class State { Code, Quoted, LineComment, BlockComment };
  std::string pending_;
  std::size_t at_ = 0;
  bool code_ = false;  // the text begun holds more than blanks and comments
  State state_ = State::Code;
};

// "on" or "off" into `flag`; no word: says which.
void Switch(Session& session, const char* name, bool& flag, const std::vector<std::string>& words,
            std::ostream& out, std::ostream& err) {
  if (words.size() == 1) {
    out << name << " " << (flag ? "on" : "off") << "\n";
  } else if (words.size() == 2 && (words[1] == "on" || words[1] == "off")) {
    flag = words[1] == "on";
  } else {
    err << "vantorel: ." << name << " takes on or off\n";
    session.failed = true;
  }
}

// Runs a dot-command; false for .quit.
bool DotCommand(Session& session, const std::string& line, std::ostream& out, std::ostream& err) {
  std::vector<std::string> words;
  std::string error;
  if (!SplitWords(line, words, error)) {
    err << "vantorel: " << error << "\n";
    session.failed = true;
    return true;
  }
  const std::string command = words[0].substr(1);
  const std::vector<std::string> arguments(words.begin() + 1, words.end());
  const auto usage = [&](const std::string& message) {
    err << "vantorel: " << message << "\n";
    session.failed = true;
  };
  if (command == "quit") {
    if (arguments.empty()) return false;
    usage(".quit takes no argument");
    return true;
  }
  if (command == "tables" || command == "check") {
    if (!arguments.empty()) {
      usage("." + command + " takes no argument");
    } else {
      Run(session, {command}, command == "check" ? UsageOrNotRun : AnyStatus, out, err);
    }
  } else if (command == "schema") {
    if (arguments.size() > 1) {
      usage(".schema takes one table: .schema BUR_VEH");
    } else {
      words[0] = "schema";
      Run(session, words, AnyStatus, out, err);
    }
  } else if (command == "mode") {
    const Mode* chosen = nullptr;
    for (const Mode& mode : kModes) {
      if (arguments.size() == 1 && arguments[0] == mode.name) chosen = &mode;
    }
    if (arguments.empty()) {
      out << "mode " << session.mode->name << "\n";
    } else if (chosen) {
      session.mode = chosen;
    } else {
      usage(".mode takes table, csv, tsv, json or value");
    }
  } else if (command == "trace") {
    Switch(session, "trace", session.trace, words, out, err);
  } else if (command == "sql") {
    Switch(session, "sql", session.sql, words, out, err);
  } else if (command == "help") {
    if (arguments.empty()) {
      out << kShellHelp;
    } else {
      words[0] = "help";
      if (RunVantorel(words, out, err) != kExitFound) session.failed = true;
    }
  } else {
    usage("unknown command " + words[0] + "; .help lists them");
  }
  return true;
}

// A lookup line: its words, a ";" at the end left out.
void LookupLine(Session& session, std::string line, std::ostream& out, std::ostream& err) {
  const std::size_t end = line.find_last_not_of(" \t");
  if (line[end] == ';') line.erase(end);
  std::vector<std::string> words;
  std::string error;
  if (!SplitWords(line, words, error)) {
    err << "vantorel: " << error << "\n";
    session.failed = true;
    return;
  }
  Run(session, words, UsageOrNotRun, out, err);
}

bool IsLookupLine(const std::string& line) {
  const std::size_t start = line.find_first_not_of(" \t");
  const std::size_t end = line.find_first_of(" \t", start);
  return line.substr(start, end - start).find("::") != std::string::npos;
}

int RunShell(const CommandLine& line, std::ostream& out, std::ostream& err) {
  if (line.words.size() != 1) return Usage(err, "shell takes no argument");
  Database database;
  std::string error;
  if (!ResolveDatabase(line.options.database, "given by --db", database, err, error)) {
    return Usage(err, error);
  }
  Session session;
  session.database = database.shown();
  session.raw = line.options.raw;
  ShellInput input(StandardInputIsTerminal(), session.raw, out);
  if (input.interactive()) {
    out << "vantorel " << VANTOREL_VERSION << " shell on " << database.shown()
        << "\nSQL texts end with \";\"; .help for help, .quit to leave\n";
  }
  StatementSplitter splitter;
  for (std::string text; input.ReadLine(splitter.Pending() ? "   ...> " : "vantorel> ", text);) {
    if (!splitter.Pending()) {
      splitter.Rest();
      const std::size_t start = text.find_first_not_of(" \t");
      if (start == std::string::npos) continue;
      if (text[start] == '.') {
        if (!DotCommand(session, text.substr(start), out, err)) break;
        continue;
      }
      if (IsLookupLine(text)) {
        LookupLine(session, text, out, err);
        continue;
      }
    }
    splitter.Add(text);
    for (std::string statement; splitter.Next(statement);) {
      Run(session, {"query", statement}, AnyStatus, out, err);
    }
  }
  // A last text without its ";" runs too, as the sqlite3 shell runs it.
  if (splitter.Pending()) Run(session, {"query", splitter.Rest()}, AnyStatus, out, err);
  return session.failed && !input.interactive() ? 1 : kExitFound;
}

}  // namespace

const Command kShellCommand = {
    "shell", "[OPTION...] shell", "SQL and lookups at a prompt", {"--db", "--raw", "--help"},
    kHelp,   &RunShell,
};
