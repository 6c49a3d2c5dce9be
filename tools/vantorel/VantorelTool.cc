#include "VantorelTool.h"

#include <cctype>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <random>

#include "CommandLine.h"
#include "Console.h"
#include "DatabaseCheck.h"
#include "EngineQuery.h"
#include "KelBD48F.h"
#include "Keldial.h"
#include "LookupTable.h"
#include "Output.h"
#include "VantorelApi.h"

namespace {

constexpr int kReturnedOne = 0;
constexpr int kReturnedZero = 1;
constexpr int kUsageError = 2;

const char kSetupVariable[] = "VANTOREL_SETUP";
const char kPathKey[] = "PathBdDMoteur=";
// The other set-up entry that lookups read; kept when the tool stands in
// its own set-up for --db.
const char kSchematicsKey[] = "SCHEMNET=";

const char kGeneralHelp[] =
    R"(vantorel: runs the lookups of the Vantorel library, raw SQL texts and database
checks on an engine database directory.

Usage:
  vantorel [OPTION...] CLASS::METHOD ARGUMENT...   run a lookup
  vantorel [OPTION...] query SQL                   run an SQL text, print the rows
  vantorel [OPTION...] check [DIR]                 check a database directory
  vantorel list [--json]                           every lookup with its parameters
  vantorel help [COMMAND | CLASS::METHOD]          help on a command or a lookup

A lookup takes its input parameters as arguments, in the method's order; its
out-parameters take none and are printed by name after the result:
  vantorel BdD_Bureau::getVehicule 0A
A string-array parameter is its elements, one argument each, between "[" and
"]": [ INJ BSI ]. "[ ]" is the empty list; inside a list "\]" stands for an
element "]" (and "\\]" for "\]"); any other argument, "[" and commas included,
is an element as it is.

Options:
  --db DIR     the database directory. Default: the set-up's PathBdDMoteur=
               entry when it has one, else the sample database of the tool.
               For the call, the tool's own set-up names this directory too, so
               that lookups that open a connection of their own read it as well.
  --trace      every trace message of the call on stderr, in order
  --sql        every SQL text sent to the engine on stderr, as "SQL: ..."
  --json       the output as JSON; with --trace and --sql the messages and the
               SQL texts are in it instead of on stderr
  --csv        query: the rows as CSV
  --raw        values as code page 1252 bytes, unconverted, in and out
  --help       this help, or a command's: vantorel query --help
  --version    the tool's version
  --           every later argument is a value, even one beginning with "--"

Values are code page 1252 in the database. The tool shows them as UTF-8 and
converts UTF-8 arguments to code page 1252; a character that code page 1252
has not is an error.

Exit status: 0 the lookup returned 1 (a string lookup: a text; query: it ran;
check: no problem); 1 it returned 0 (a string lookup: ""; query: it failed;
check: problems found); 2 a usage error or a database that cannot be read.
)";

const char kQueryHelp[] =
    R"(Usage: vantorel [--db DIR] [--csv | --json] [--sql] [--raw] query SQL

Runs one SQL text through the table-access engine on the database directory
and prints the rows: an aligned table (numbers right aligned, then the row
count), CSV with a header of column names (--csv), or JSON (--json):
{"columns": [{"name": ..., "type": ...}], "rows": [[...]]}, numbers and
logicals as JSON values, no value as null.
  vantorel query "SELECT CODE_VEH, NOMVEH FROM BUR_VEH ORDER BY NOMVEH"
Exit status: 0 the query ran (with rows or none), 1 it failed (the engine's
error text on stderr), 2 usage error or unreadable database.
)";

const char kCheckHelp[] =
    R"(Usage: vantorel [--json] check [DIR]

Checks a database directory (DIR, else the --db directory or the default
database): every table file NAME.csv parses, and every table and column that
the library's lookups read is there with a type that fits. Each problem is one
line "file:line: fault" on stdout; a clean directory gives one summary line.
With --json: {"directory": ..., "tables": N, "problems": [...]}.
Exit status: 0 no problem, 1 problems found, 2 usage error or unreadable
directory.
)";

const char kListHelp[] =
    R"(Usage: vantorel list [--json]

Prints every lookup that the tool can run: its name, its input parameters
(lists in brackets, numbers marked :number), "->", its result and its
out-parameters, then what it answers. With --json, the same as an array of
{"name", "summary", "result", "parameters": [{"name", "role", "type"}]}.
)";

int Usage(std::ostream& err, const std::string& message) {
  err << "vantorel: " << message << "\n";
  return kUsageError;
}

// The database directory of a command and where it comes from.
struct Database {
  std::string native;
  std::string source;
  bool fromSetup = false;
};

// Where the sample database is: installed beside the program, else in the
// source tree the program was built from.
std::optional<std::string> SampleDatabase() {
  std::vector<std::string> candidates;
  const std::string program = ProgramDirectory();
  std::string installed;
  if (!program.empty() && NativePath(program + ".." + kPathSeparator + "share" + kPathSeparator +
                                         "vantorel" + kPathSeparator + "engine-db",
                                     installed)) {
    candidates.push_back(installed);
  }
  candidates.push_back(VANTOREL_SOURCE_SAMPLE_DATABASE);
  for (const std::string& candidate : candidates) {
    std::vector<std::string> names;
    std::string reason;
    if (ListDirectory(candidate, names, reason)) return candidate;
  }
  return std::nullopt;
}

// The directory given (`givenBy` says how), else the default one; false with
// `error` when it cannot be read.
bool ResolveDatabase(const std::optional<std::string>& given, const char* givenBy,
                     Database& database, std::string& error) {
  if (given) {
    database.source = givenBy;
    if (!NativePath(*given, database.native)) {
      error = "the directory " + *given + " cannot be written in the system's code page";
      return false;
    }
  } else if (std::string configured; LoadSetupPath(kPathKey, "", configured) == 1) {
    database.native = configured;
    database.source = "the set-up's PathBdDMoteur= entry";
    database.fromSetup = true;
  } else if (std::optional<std::string> sample = SampleDatabase()) {
    database.native = *sample;
    database.source = "the sample database";
  } else {
    error =
        "no database directory: the set-up has no PathBdDMoteur= entry and the sample database "
        "is not installed; pass --db DIR";
    return false;
  }
  std::vector<std::string> names;
  std::string reason;
  if (!ListDirectory(database.native, names, reason)) {
    error = "cannot read the database directory " + DisplayPath(database.native) + " (" +
            database.source + "): " + reason +
            (database.fromSetup ? "; correct the set-up or pass --db DIR"
                                : "; pass --db DIR with an engine database directory");
    return false;
  }
  return true;
}

// While it exists, VANTOREL_SETUP names a set-up file of the tool's own whose
// PathBdDMoteur= is the database directory, so that a lookup that opens a
// private connection on the configured path (the compatibility check) reads
// the same database. The SCHEMNET= entry of the set-up in force is kept.
class SetupStandIn {
 public:
  SetupStandIn() = default;
  SetupStandIn(const SetupStandIn&) = delete;
  SetupStandIn& operator=(const SetupStandIn&) = delete;
  ~SetupStandIn() {
    if (folder_.empty()) return;
    SetProcessEnvironment(kSetupVariable, previous_ ? previous_->c_str() : nullptr);
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
  }

  bool Install(const std::string& directory, std::string& error) {
    if (directory.find_first_of("\r\n") != std::string::npos) {
      error = "the database directory's name holds a line break, which a set-up cannot hold";
      return false;
    }
    std::string content = kPathKey + directory + "\n";
    std::string schematics;
    if (LoadSetupPath(kSchematicsKey, "", schematics) == 1) {
      content += kSchematicsKey + schematics + "\n";
    }
    // Taken first: the destructor puts it back as soon as folder_ is set.
    if (const char* previous = std::getenv(kSetupVariable)) previous_ = previous;
    std::error_code failure;
    const std::filesystem::path temporary = std::filesystem::temp_directory_path(failure);
    // The file goes into a folder that this call creates itself (creation
    // fails when the name exists), so nothing another user prepared in the
    // shared temporary directory can stand in for it.
    std::random_device seed;
    const auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
    std::filesystem::path folder;
    for (int attempt = 0; !failure && attempt < 16 && folder.empty(); ++attempt) {
      const std::filesystem::path candidate =
          temporary / ("vantorel-setup-" + std::to_string(stamp) + "-" + std::to_string(seed()));
      if (std::filesystem::create_directory(candidate, failure)) folder = candidate;
    }
    if (folder.empty()) {
      error = "cannot make a set-up folder in the temporary directory " + temporary.string();
      return false;
    }
    folder_ = folder;
    const std::filesystem::path file = folder / "setup.ini";
    std::ofstream out(file, std::ios::binary);
    out << content;
    out.close();
    if (!out) {
      error = "cannot write a set-up file in the temporary directory " + temporary.string();
      return false;
    }
    SetProcessEnvironment(kSetupVariable, file.string().c_str());
    return true;
  }

 private:
  std::filesystem::path folder_;
  std::optional<std::string> previous_;
};

// Collects the trace messages and SQL texts of one call, and writes them on
// `err` as they come unless they are wanted in the JSON output.
class CallCapture {
 public:
  CallCapture(const Options& options, std::ostream& err) : options_(options), err_(err) {
    if (options.trace) Vantorel_SetTraceSink(&CallCapture::OnTrace, this);
    if (options.sql) KelBD48F_SetObserver(&CallCapture::OnEngine, this);
  }
  ~CallCapture() {
    if (options_.trace) Vantorel_SetTraceSink(nullptr, nullptr);
    if (options_.sql) KelBD48F_SetObserver(nullptr, nullptr);
  }
  CallCapture(const CallCapture&) = delete;
  CallCapture& operator=(const CallCapture&) = delete;

  // Ends the last line on `err` when a message left it open.
  void Finish() {
    if (!atLineStart_) err_ << "\n";
    atLineStart_ = true;
  }

  StringArray traces;
  StringArray queries;

 private:
  static void OnTrace(const char* message, void* context) {
    auto* self = static_cast<CallCapture*>(context);
    self->traces.push_back(message);
    if (self->options_.json) return;
    const std::string shown = Shown(message, self->options_.raw);
    if (shown.empty()) return;
    self->err_ << shown;
    self->atLineStart_ = shown.back() == '\n';
  }
  static void OnEngine(KelEvent event, const char* text, void* context) {
    if (event != KelEvent::ExecQuery) return;
    auto* self = static_cast<CallCapture*>(context);
    self->queries.push_back(text);
    if (self->options_.json) return;
    self->Finish();
    self->err_ << "SQL: " << Escaped(Shown(text, self->options_.raw)) << "\n";
  }

  const Options options_;
  std::ostream& err_;
  bool atLineStart_ = true;
};

// For the commands whose SQL texts, not trace messages, may be shown: the
// texts go to stderr also with --json.
Options SqlOnly(const Options& options) {
  Options quiet;
  quiet.sql = options.sql;
  quiet.raw = options.raw;
  return quiet;
}

std::string ValueText(const ParameterInfo& parameter, const Value& value, bool raw, bool json) {
  const auto text = [&](const std::string& v) {
    return json ? JsonString(Shown(v, raw)) : Quoted(Shown(v, raw));
  };
  switch (parameter.type) {
    case ValueType::Number:
      return std::to_string(parameter.role == Role::In ? value.number : value.flag);
    case ValueType::Text:
      return text(value.text);
    case ValueType::List:
      break;
  }
  std::string list = "[";
  for (std::size_t i = 0; i < value.list.size(); ++i) {
    list += (i ? ", " : "") + text(value.list[i]);
  }
  return list + "]";
}

std::string JsonTexts(const StringArray& texts, bool raw) {
  StringArray shown;
  for (const std::string& text : texts) shown.push_back(Shown(text, raw));
  return JsonStrings(shown);
}

void WriteLookupHelp(std::ostream& out, const LookupEntry& entry) {
  out << "Usage: vantorel [--db DIR] [--trace] [--sql] [--json] [--raw] " << Synopsis(entry)
      << "\n\n"
      << entry.summary << ".\n\nParameters, in order:\n";
  for (const ParameterInfo& parameter : entry.parameters) {
    out << "  " << (parameter.role == Role::In ? "in  " : "out ") << parameter.name << ": "
        << (parameter.type == ValueType::Text     ? "text"
            : parameter.type == ValueType::Number ? "number"
                                                  : "list of texts, [ ELEMENT... ]")
        << "\n";
  }
  out << "\nPrints the result, then each out-parameter by name. Exit status: 0 when "
      << (entry.result == ResultType::Text ? "the text returned is not empty, 1 when it is"
                                           : "the lookup returned 1, 1 when it returned 0")
      << ", 2 usage error or unreadable database.\n";
}

int RunLookup(const LookupEntry& entry, const CommandLine& line, std::ostream& out,
              std::ostream& err) {
  const Options& options = line.options;
  if (options.help) {
    WriteLookupHelp(out, entry);
    return kReturnedOne;
  }
  if (options.csv) return Usage(err, "--csv is for query; a lookup's output is plain or --json");
  std::vector<Value> values;
  std::string error;
  const std::vector<std::string> arguments(line.words.begin() + 1, line.words.end());
  if (!BindArguments(entry, arguments, options.raw, values, error)) return Usage(err, error);
  Database database;
  if (!ResolveDatabase(options.database, "given by --db", database, error))
    return Usage(err, error);
  SetupStandIn setup;
  if (!database.fromSetup && !setup.Install(database.native, error)) return Usage(err, error);

  CallOutcome outcome;
  StringArray traces, queries;
  {
    CallCapture capture(options, err);
    outcome = entry.call(database.native, values);
    capture.Finish();
    traces = capture.traces;
    queries = capture.queries;
  }
  if (!outcome.opened) {
    return Usage(err, "no database handle could be made for " + DisplayPath(database.native));
  }

  const bool text = entry.result == ResultType::Text;
  const std::string result = text ? (options.json ? JsonString(Shown(outcome.text, options.raw))
                                                  : Quoted(Shown(outcome.text, options.raw)))
                                  : std::to_string(outcome.status);
  if (options.json) {
    out << "{\n  \"lookup\": " << JsonString(entry.name) << ",\n  \"result\": " << result
        << ",\n  \"out\": {";
    bool first = true;
    for (std::size_t p = 0; p < entry.parameters.size(); ++p) {
      if (entry.parameters[p].role != Role::Out) continue;
      out << (first ? "" : ", ") << JsonString(entry.parameters[p].name) << ": "
          << ValueText(entry.parameters[p], values[p], options.raw, true);
      first = false;
    }
    out << "}";
    if (options.trace) out << ",\n  \"trace\": " << JsonTexts(traces, options.raw);
    if (options.sql) out << ",\n  \"sql\": " << JsonTexts(queries, options.raw);
    out << "\n}\n";
  } else {
    out << "result: " << result << "\n";
    for (std::size_t p = 0; p < entry.parameters.size(); ++p) {
      if (entry.parameters[p].role != Role::Out) continue;
      out << entry.parameters[p].name << ": "
          << ValueText(entry.parameters[p], values[p], options.raw, false) << "\n";
    }
  }
  const bool found = text ? !outcome.text.empty() : outcome.status == 1;
  return found ? kReturnedOne : kReturnedZero;
}

int RunQuery(const CommandLine& line, std::ostream& out, std::ostream& err) {
  const Options& options = line.options;
  if (options.help) {
    out << kQueryHelp;
    return kReturnedOne;
  }
  if (line.words.size() != 2) {
    return Usage(err, "query takes one SQL text: vantorel query \"SELECT * FROM BUR_VEH\"");
  }
  if (options.csv && options.json) return Usage(err, "choose one of --csv and --json");
  std::string sql, error;
  if (!InputText(line.words[1], options.raw, sql, error)) {
    return Usage(err, "the SQL text: " + error);
  }
  Database database;
  if (!ResolveDatabase(options.database, "given by --db", database, error))
    return Usage(err, error);
  QueryResult result;
  bool ran;
  {
    CallCapture capture(SqlOnly(options), err);
    ran = RunEngineQuery(database.native, sql, result, error);
  }
  if (!ran) {
    err << "vantorel: the query did not run: " << Shown(error, options.raw) << "\n";
    return kReturnedZero;
  }
  if (options.json) {
    WriteJson(out, result, options.raw);
  } else if (options.csv) {
    WriteCsv(out, result, options.raw);
  } else {
    WriteAlignedTable(out, result, options.raw);
  }
  return kReturnedOne;
}

int RunCheck(const CommandLine& line, std::ostream& out, std::ostream& err) {
  const Options& options = line.options;
  if (options.help) {
    out << kCheckHelp;
    return kReturnedOne;
  }
  if (line.words.size() > 2) return Usage(err, "check takes one directory: vantorel check DIR");
  if (line.words.size() == 2 && options.database) {
    return Usage(err, "give the directory once: vantorel check DIR, or vantorel --db DIR check");
  }
  const bool positional = line.words.size() == 2;
  Database database;
  std::string error;
  if (!ResolveDatabase(positional ? std::optional<std::string>(line.words[1]) : options.database,
                       positional ? "given to check" : "given by --db", database, error)) {
    return Usage(err, error);
  }

  DatabaseReport report;
  {
    CallCapture capture(SqlOnly(options), err);
    report = CheckDatabase(database.native);
  }
  const std::vector<std::string>& problems = report.problems;
  const std::size_t tables = report.tableFiles;
  const std::string shownDirectory = DisplayPath(database.native);
  if (options.json) {
    StringArray shown;
    for (const std::string& problem : problems) shown.push_back(Shown(problem, options.raw));
    out << "{\n  \"directory\": " << JsonString(shownDirectory) << ",\n  \"tables\": " << tables
        << ",\n  \"problems\": " << JsonStrings(shown) << "\n}\n";
  } else {
    for (const std::string& problem : problems) out << Shown(problem, options.raw) << "\n";
    if (problems.empty()) {
      out << shownDirectory << ": " << tables << " table files, no problem found\n";
    } else {
      err << "vantorel: " << problems.size() << (problems.size() == 1 ? " problem" : " problems")
          << " found in " << shownDirectory << "\n";
    }
  }
  return problems.empty() ? kReturnedOne : kReturnedZero;
}

int RunList(const CommandLine& line, std::ostream& out, std::ostream& err) {
  if (line.options.help) {
    out << kListHelp;
    return kReturnedOne;
  }
  if (line.words.size() != 1) return Usage(err, "list takes no argument");
  const std::vector<LookupEntry>& table = LookupTable();
  if (!line.options.json) {
    for (const LookupEntry& entry : table) {
      out << Synopsis(entry) << "\n    " << entry.summary << "\n";
    }
    return kReturnedOne;
  }
  out << "[";
  for (std::size_t e = 0; e < table.size(); ++e) {
    const LookupEntry& entry = table[e];
    out << (e ? ",\n " : "\n ") << "{\"name\": " << JsonString(entry.name)
        << ", \"summary\": " << JsonString(entry.summary)
        << ", \"result\": " << (entry.result == ResultType::Text ? "\"text\"" : "\"status\"")
        << ", \"parameters\": [";
    for (std::size_t p = 0; p < entry.parameters.size(); ++p) {
      const ParameterInfo& parameter = entry.parameters[p];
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
  return kReturnedOne;
}

// A lookup of that name in another case, to suggest.
const LookupEntry* SimilarLookup(const std::string& name) {
  const auto lower = [](std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
  };
  for (const LookupEntry& entry : LookupTable()) {
    if (lower(entry.name) == lower(name)) return &entry;
  }
  return nullptr;
}

int RunHelp(const CommandLine& line, std::ostream& out, std::ostream& err) {
  if (line.words.size() == 1) {
    out << kGeneralHelp;
    return kReturnedOne;
  }
  if (line.words.size() > 2) return Usage(err, "help takes one command: vantorel help query");
  const std::string& topic = line.words[1];
  if (topic == "query") {
    out << kQueryHelp;
  } else if (topic == "check") {
    out << kCheckHelp;
  } else if (topic == "list") {
    out << kListHelp;
  } else if (topic == "help") {
    out << kGeneralHelp;
  } else if (const LookupEntry* entry = FindLookup(topic)) {
    WriteLookupHelp(out, *entry);
  } else {
    return Usage(err, "no help on \"" + topic + "\"; vantorel list shows the lookups");
  }
  return kReturnedOne;
}

}  // namespace

int RunVantorel(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  CommandLine line;
  std::string error;
  if (!ParseCommandLine(args, line, error)) return Usage(err, error);
  if (line.options.version) {
    out << "vantorel " << VANTOREL_VERSION << "\n";
    return kReturnedOne;
  }
  if (line.words.empty()) {
    if (line.options.help) {
      out << kGeneralHelp;
      return kReturnedOne;
    }
    return Usage(err, "no command given; vantorel --help tells how to run one");
  }
  const std::string& command = line.words[0];
  if (command == "help") return RunHelp(line, out, err);
  if (command == "list") return RunList(line, out, err);
  if (command == "query") return RunQuery(line, out, err);
  if (command == "check") return RunCheck(line, out, err);
  if (const LookupEntry* entry = FindLookup(command)) return RunLookup(*entry, line, out, err);
  if (const LookupEntry* similar = SimilarLookup(command)) {
    return Usage(err, "unknown lookup " + command + "; did you mean " + similar->name + "?");
  }
  return Usage(err, "unknown command " + command +
                        " (commands: CLASS::METHOD, query, check, list, help); vantorel list "
                        "shows the lookups");
}
