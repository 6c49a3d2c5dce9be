#include "VantorelTool.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <optional>
#include <random>
#include <regex>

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

// Exit statuses. Several meanings share a number, as documented in --help.
constexpr int kExitFound = 0;          // the lookup found what it was asked for; a command ran
constexpr int kExitNotFound = 1;       // the lookup found nothing
constexpr int kExitQueryFailed = 1;    // query, tables, schema: the engine could not answer
constexpr int kExitProblemsFound = 1;  // check: the database has problems
constexpr int kExitUsage = 2;          // a usage error, or no database to read
constexpr int kExitLookupFailed = 3;   // a query of the lookup did not run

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
  vantorel [OPTION...] query SQL | - | @FILE       run an SQL text, print the rows
  vantorel [OPTION...] check [DIR]                 check a database directory
  vantorel [OPTION...] tables [DIR]                the tables, their rows and readers
  vantorel [OPTION...] schema [TABLE]              the columns of the tables, with types
  vantorel list [--json]                           every lookup with its parameters
  vantorel help [COMMAND | CLASS::METHOD]          help on a command or a lookup

A lookup takes its input parameters as arguments, in the method's order; its
out-parameters take none and are printed by name after the result:
  vantorel BdD_Bureau::getVehicule 0A
A string-array parameter is its elements, one argument each, between "[" and
"]", each bracket an argument of its own: [ INJ BSI ], not [INJ BSI]. "[ ]" is
the empty list; inside a list "\]" stands for an element "]" (and "\\]" for
"\]"); any other argument, "[" and commas included, is an element as it is.

Options (each is refused by a command for which it does nothing):
  --db DIR     the database directory. Default: the set-up's PathBdDMoteur=
               entry when it has one, else the sample database of the tool
               (then said on stderr). For the call, the tool's own set-up
               names this directory too, so that lookups that open a
               connection of their own read it as well.
  --trace      a lookup's trace on stderr, one line per trace line (the
               messages of a line joined), after a line naming the database
  --sql        every SQL text sent to the engine on stderr, as "SQL: ..."
  --json       the output as JSON, always valid UTF-8; with --trace and --sql
               the trace lines and the SQL texts are in it instead of on stderr
  --value      a lookup: only the out-parameters' values, one a line, no quotes
               (a list: one element a line); control characters and
               backslashes as C escapes (\n, \t, \\, \x1B)
  --csv, --tsv query, tables, schema: the rows as CSV, or tab-separated (tab,
               CR, LF and backslash in a value written \t, \r, \n, \\)
  --no-header  query, tables, schema: the rows only, without the column names
  --raw        values as code page 1252 bytes, unconverted, in and out; in
               JSON each byte from 0x80 on is written \u00XX (XX the byte)
  -h, --help   this help, or a command's: vantorel query --help
  -V, --version  the tool's version
  --           every later argument is a value, even one beginning with "--"

Values are code page 1252 in the database. The tool shows them as UTF-8 and
converts UTF-8 arguments to code page 1252; a character that code page 1252
has not is an error. VANTOREL_SETUP, when set, must name a set-up file.

Exit status:
  0  the lookup returned 1 (a string lookup: a text); query, tables, schema:
     they ran; check: no problem (warnings allowed)
  1  the lookup returned 0 (a string lookup: ""), its queries having run;
     query, tables, schema: the engine could not answer; check: problems found
  2  a usage error, or no database directory that can be read
  3  a query of the lookup did not run: the engine's error text (file, line,
     fault) and the SQL text are on stderr (and in --json, "errors")
)";

const char kQueryHelp[] =
    R"(Usage: vantorel [--db DIR] [--csv | --tsv | --json] [--no-header] [--sql] [--raw]
                query SQL | - | @FILE

Runs one SQL text through the table-access engine on the database directory
and prints the rows: an aligned table (numbers right aligned, then the row
count), CSV with a header of column names (--csv), tab-separated (--tsv), or
JSON (--json): {"database": ..., "columns": [{"name": ..., "type": ...}],
"rows": [[...]]}, numbers and logicals as JSON values, no value as null.
"-" reads the SQL text from standard input, "@FILE" from the file (UTF-8,
unless --raw).
  vantorel query "SELECT CODE_VEH, NOMVEH FROM BUR_VEH ORDER BY NOMVEH"
  echo "SELECT COUNT(*) FROM COMPAT" | vantorel query -

The SQL that the engine accepts (read-only; keywords in any case):
  select  := SELECT [DISTINCT | ALL] ( * | COUNT(*) | item {, item} ) FROM table
             [WHERE expr] [ORDER BY key [ASC|DESC] {, key [ASC|DESC]}] [LIMIT n] [;]
  item    := column [[AS] alias]
  key     := column | alias | position in the select list (1, 2, ...)
  table   := name | 'file name'
  expr    := and {OR and}      and := not {AND not}      not := [NOT] atom
  atom    := ( expr ) | operand op operand | operand [NOT] BETWEEN operand AND operand
           | operand [NOT] IN ( operand {, operand} ) | operand IS [NOT] NULL
           | operand [NOT] LIKE 'pattern'          (% any run, _ one byte)
  op      := = | <> | != | < | <= | > | >=
  operand := column | 'text' (inner '' is one quote) | number (-1, 12, 2.50)
Blanks, tabs, line ends and comments (-- to the line end, /* ... */) separate
words; none is needed next to quotes, parentheses, commas and operators.
COUNT(*) stands alone in the select list. A table NAME is the file NAME.csv,
found without regard to case.

Exit status: 0 the query ran (with rows or none), 1 it failed (the engine's
error text on stderr, with a caret under the place of a syntax error), 2 usage
error or unreadable database.
)";

const char kCheckHelp[] =
    R"(Usage: vantorel [--json] [--raw] check [DIR]

Checks a database directory (DIR, else the --db directory or the default
database): every table file NAME.csv is read through and each of its faults
is told (at most 20 a file), and every table and column that the library's
lookups read is there with a type that fits. Warnings: text that looks like
UTF-8 rather than code page 1252, and a key that several rows share where a
lookup needs exactly one row. Each problem is one line on stdout,
"DIR/FILE:LINE: fault" (or "DIR/FILE: fault" for a file as a whole, a missing
one say), with "warning: " before the fault of a warning; then a summary.
With --json: {"directory": ..., "tables": N, "errors": N, "warnings": N,
"problems": [{"file": ..., "line": N or null, "severity": "error" or
"warning", "message": ...}]}.
Exit status: 0 no problem (warnings allowed), 1 problems found, 2 usage error
or unreadable directory.
)";

const char kTablesHelp[] =
    R"(Usage: vantorel [--csv | --tsv | --json] [--no-header] [--raw] tables [DIR]

Lists the tables of a database directory (DIR, else the --db directory or the
default database): each table file's name, its rows and columns as the engine
reads them, and the lookups that read it. A file that the engine cannot read
has no counts, and its error text is on stderr.
Exit status: 0 every table could be read, 1 one could not, 2 usage error or
unreadable directory.
)";

const char kSchemaHelp[] =
    R"(Usage: vantorel [--db DIR] [--csv | --tsv | --json] [--no-header] [--raw] schema [TABLE]

Lists the columns of every table of the database (or of TABLE alone, named
without regard to case): table, column, type (text, number or logical) and
the lookups that read the column.
Exit status: 0 it ran, 1 no such table or one the engine cannot read (its
error text on stderr), 2 usage error or unreadable database.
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
  return kExitUsage;
}

// The options that do something for each command.
struct CommandOptions {
  const char* command;
  std::vector<const char*> allowed;
};

const CommandOptions kCommandOptions[] = {
    {"lookup", {"--db", "--trace", "--sql", "--json", "--value", "--raw", "--help"}},
    {"query", {"--db", "--sql", "--json", "--csv", "--tsv", "--no-header", "--raw", "--help"}},
    {"check", {"--db", "--json", "--raw", "--help"}},
    {"tables", {"--db", "--json", "--csv", "--tsv", "--no-header", "--raw", "--help"}},
    {"schema", {"--db", "--json", "--csv", "--tsv", "--no-header", "--raw", "--help"}},
    {"list", {"--json", "--help"}},
    {"help", {}},
};

// false, with the message written, when an option given does nothing for
// `command`, or two options ask for different output forms.
bool OptionsFit(const char* command, const Options& options, std::ostream& err) {
  const CommandOptions* rules = nullptr;
  for (const CommandOptions& candidate : kCommandOptions) {
    if (std::string(candidate.command) == command) rules = &candidate;
  }
  std::string allowed;
  for (const char* option : rules->allowed)
    allowed += (allowed.empty() ? "" : ", ") + std::string(option);
  for (const std::string& given : options.given) {
    bool fits = false;
    for (const char* option : rules->allowed) fits = fits || given == option;
    if (!fits) {
      Usage(err, given + " does nothing for " +
                     (std::string(command) == "lookup" ? "a lookup" : command) +
                     (allowed.empty() ? " (it takes no option)" : " (it takes " + allowed + ")"));
      return false;
    }
  }
  const int forms = options.json + options.csv + options.tsv + options.value;
  if (forms > 1) {
    Usage(err, "choose one output form: --json, --csv, --tsv or --value");
    return false;
  }
  if (options.noHeader && options.json) {
    Usage(err, "--no-header does nothing with --json");
    return false;
  }
  if (options.value && (options.trace || options.sql)) {
    Usage(err, "--value prints the values alone; leave out --trace and --sql, or use --json");
    return false;
  }
  return true;
}

RowStyle RowStyleOf(const Options& options) {
  RowStyle style;
  style.form = options.json  ? RowForm::Json
               : options.csv ? RowForm::Csv
               : options.tsv ? RowForm::Tsv
                             : RowForm::Aligned;
  style.header = !options.noHeader;
  style.raw = options.raw;
  return style;
}

// The database directory of a command and where it comes from.
struct Database {
  std::string native;
  std::string source;
  bool fromSetup = false;

  std::string shown() const { return DisplayPath(native); }
  // A text of the engine: the directory's path in it (as given, or made
  // absolute by the engine) shown as a path, the rest (values, table names)
  // as code page 1252.
  std::string ShownText(const std::string& text, bool raw) const {
    std::vector<std::string> forms = {native};
    std::error_code failure;
    const std::string absolute = std::filesystem::absolute(native, failure).string();
    if (!failure && absolute != native) forms.insert(forms.begin(), absolute);
    for (const std::string& form : forms) {
      const std::size_t at = form.empty() ? std::string::npos : text.find(form);
      if (at != std::string::npos) {
        return Shown(text.substr(0, at), raw) + DisplayPath(form) +
               ShownText(text.substr(at + form.size()), raw);
      }
    }
    return Shown(text, raw);
  }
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

// false, with `error`, when VANTOREL_SETUP names no set-up file: the tool
// would otherwise answer silently from another database.
bool SetupVariableFits(std::string& error) {
  const char* named = std::getenv(kSetupVariable);
  if (named == nullptr || *named == '\0') return true;
  std::error_code failure;
  const std::filesystem::file_status status = std::filesystem::status(named, failure);
  if (std::filesystem::is_regular_file(status)) return true;
  error = std::string(kSetupVariable) + " names " + DisplayPath(named) + ", which " +
          (std::filesystem::exists(status) ? "is not a file" : "does not exist") +
          "; name the set-up file, or unset it";
  return false;
}

// The directory given (`givenBy` says how), else the default one; false with
// `error` when it cannot be read. Says on `err` when the sample stands in.
bool ResolveDatabase(const std::optional<std::string>& given, const char* givenBy,
                     Database& database, std::ostream& err, std::string& error) {
  if (!SetupVariableFits(error)) return false;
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
    err << "vantorel: no --db and no PathBdDMoteur= in the set-up: using the sample database "
        << database.shown() << "\n";
  } else {
    error =
        "no database directory: the set-up has no PathBdDMoteur= entry and the sample database "
        "is not installed; pass --db DIR";
    return false;
  }
  std::vector<std::string> names;
  std::string reason;
  if (!ListDirectory(database.native, names, reason)) {
    error = "cannot read the database directory " + database.shown() + " (" + database.source +
            "): " + reason +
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
    // The file goes into a folder that this call creates itself, for its
    // user only (creation fails when the name exists), so nothing another
    // user prepared in the shared temporary directory can stand in for it.
    std::random_device seed;
    const auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
    std::filesystem::path folder;
    for (int attempt = 0; !failure && attempt < 16 && folder.empty(); ++attempt) {
      const std::filesystem::path candidate =
          temporary / ("vantorel-setup-" + std::to_string(stamp) + "-" + std::to_string(seed()));
      if (MakePrivateDirectory(candidate.string())) folder = candidate;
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

// A query of a lookup that did not run.
struct FailedQuery {
  std::string sql;
  std::string error;
};

// Watches one lookup call: its trace, cut into lines (the messages of a
// line joined), the SQL texts sent to the engine, and the queries that did
// not run. Trace lines and SQL texts are written on `err` as they come
// unless they are wanted in the JSON output.
class CallCapture {
 public:
  CallCapture(const Options& options, std::ostream& err) : options_(options), err_(err) {
    if (options.trace) Vantorel_SetTraceSink(&CallCapture::OnTrace, this);
    KelBD48F_SetObserver(&CallCapture::OnEngine, this);
  }
  ~CallCapture() {
    if (options_.trace) Vantorel_SetTraceSink(nullptr, nullptr);
    KelBD48F_SetObserver(nullptr, nullptr);
  }
  CallCapture(const CallCapture&) = delete;
  CallCapture& operator=(const CallCapture&) = delete;

  // After the call: the last trace line, even without its line end, and
  // the outcome of the last query.
  void Finish() {
    if (!pending_.empty()) Line(pending_);
    pending_.clear();
    TakeOutcome();
  }

  StringArray traceLines;
  StringArray queries;
  std::vector<FailedQuery> failures;

 private:
  static void OnTrace(const char* message, void* context) {
    auto* self = static_cast<CallCapture*>(context);
    self->pending_ += message;
    for (std::size_t end; (end = self->pending_.find('\n')) != std::string::npos;) {
      std::string line = self->pending_.substr(0, end);
      if (!line.empty() && line.back() == '\r') line.pop_back();
      self->Line(line);
      self->pending_.erase(0, end + 1);
    }
  }
  void Line(const std::string& line) {
    traceLines.push_back(line);
    if (!options_.json) err_ << Shown(line, options_.raw) << "\n";
  }

  // The engine tells of a call before making it, so a query's outcome is
  // known at the engine's next event (the query object's destruction at the
  // latest) or at the end of the call.
  static void OnEngine(KelEvent event, const char* text, void* context) {
    auto* self = static_cast<CallCapture*>(context);
    self->TakeOutcome();
    if (event != KelEvent::ExecQuery) return;
    self->running_ = text;
    self->awaiting_ = true;
    if (!self->options_.sql) return;
    self->queries.push_back(text);
    if (!self->options_.json)
      self->err_ << "SQL: " << Escaped(Shown(text, self->options_.raw)) << "\n";
  }
  void TakeOutcome() {
    if (!awaiting_) return;
    awaiting_ = false;
    const std::string error = KelBD48F_LastErrorText();
    if (!error.empty()) failures.push_back({running_, error});
  }

  const Options options_;
  std::ostream& err_;
  std::string pending_;
  std::string running_;
  bool awaiting_ = false;
};

std::string ValueText(const ParameterInfo& parameter, const Value& value, bool raw, bool json) {
  const auto text = [&](const std::string& v) {
    return json ? JsonValue(v, raw) : Quoted(Shown(v, raw));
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

// The bare value of an out-parameter for --value: one line per value.
std::string BareValue(const ParameterInfo& parameter, const Value& value, bool raw) {
  switch (parameter.type) {
    case ValueType::Number:
      return std::to_string(value.flag) + "\n";
    case ValueType::Text:
      return Escaped(Shown(value.text, raw)) + "\n";
    case ValueType::List:
      break;
  }
  std::string lines;
  for (const std::string& element : value.list) lines += Escaped(Shown(element, raw)) + "\n";
  return lines;
}

void WriteLookupHelp(std::ostream& out, const LookupEntry& entry) {
  out << "Usage: vantorel [--db DIR] [--trace] [--sql] [--json | --value] [--raw] "
      << Synopsis(entry) << "\n\n"
      << entry.summary << ".\n\nParameters, in order:\n";
  for (const ParameterInfo& parameter : entry.parameters) {
    out << "  " << (parameter.role == Role::In ? "in  " : "out ") << parameter.name << ": "
        << (parameter.type == ValueType::Text     ? "text"
            : parameter.type == ValueType::Number ? "number"
                                                  : "list of texts, [ ELEMENT... ]")
        << "\n";
  }
  if (entry.parallelLists) out << "The lists go together, element by element: one length.\n";
  out << "\nPrints the result, then each out-parameter by name. Exit status: 0 when "
      << (entry.result == ResultType::Text ? "the text returned is not empty, 1 when it is"
                                           : "the lookup returned 1, 1 when it returned 0")
      << ", 2 usage error or unreadable database, 3 a query did not run (the engine's error "
         "on stderr).\n";
}

int RunLookup(const LookupEntry& entry, const CommandLine& line, std::ostream& out,
              std::ostream& err) {
  const Options& options = line.options;
  if (options.help) {
    WriteLookupHelp(out, entry);
    return kExitFound;
  }
  if (!OptionsFit("lookup", options, err)) return kExitUsage;
  std::vector<Value> values;
  std::string error;
  const std::vector<std::string> arguments(line.words.begin() + 1, line.words.end());
  if (!BindArguments(entry, arguments, options.raw, values, error)) return Usage(err, error);
  Database database;
  if (!ResolveDatabase(options.database, "given by --db", database, err, error)) {
    return Usage(err, error);
  }
  SetupStandIn setup;
  if (!database.fromSetup && !setup.Install(database.native, error)) return Usage(err, error);
  if ((options.trace || options.sql) && !options.json) {
    err << "database: " << database.shown() << " (" << database.source << ")\n";
  }

  CallOutcome outcome;
  StringArray traces, queries;
  std::vector<FailedQuery> failures;
  {
    CallCapture capture(options, err);
    outcome = entry.call(database.native, values);
    capture.Finish();
    traces = capture.traceLines;
    queries = capture.queries;
    failures = capture.failures;
  }
  if (!outcome.opened) {
    return Usage(err, "no database handle could be made for " + database.shown());
  }

  const bool text = entry.result == ResultType::Text;
  const bool raw = options.raw;
  if (options.value) {
    for (std::size_t p = 0; p < entry.parameters.size(); ++p) {
      if (entry.parameters[p].role == Role::Out) {
        out << BareValue(entry.parameters[p], values[p], raw);
      }
    }
    if (text) out << Escaped(Shown(outcome.text, raw)) << "\n";
  } else if (options.json) {
    out << "{\n  \"lookup\": " << JsonString(entry.name)
        << ",\n  \"database\": " << JsonString(database.shown()) << ",\n  \"result\": "
        << (text ? JsonValue(outcome.text, raw) : std::to_string(outcome.status))
        << ",\n  \"out\": {";
    bool first = true;
    for (std::size_t p = 0; p < entry.parameters.size(); ++p) {
      if (entry.parameters[p].role != Role::Out) continue;
      out << (first ? "" : ", ") << JsonString(entry.parameters[p].name) << ": "
          << ValueText(entry.parameters[p], values[p], raw, true);
      first = false;
    }
    out << "}";
    if (!failures.empty()) {
      out << ",\n  \"errors\": [";
      for (std::size_t i = 0; i < failures.size(); ++i) {
        out << (i ? ", " : "") << "{\"sql\": " << JsonValue(failures[i].sql, raw)
            << ", \"error\": " << JsonString(database.ShownText(failures[i].error, false)) << "}";
      }
      out << "]";
    }
    if (options.trace) out << ",\n  \"trace\": " << JsonValues(traces, raw);
    if (options.sql) out << ",\n  \"sql\": " << JsonValues(queries, raw);
    out << "\n}\n";
  } else {
    out << "result: " << (text ? Quoted(Shown(outcome.text, raw)) : std::to_string(outcome.status))
        << "\n";
    for (std::size_t p = 0; p < entry.parameters.size(); ++p) {
      if (entry.parameters[p].role != Role::Out) continue;
      out << entry.parameters[p].name << ": "
          << ValueText(entry.parameters[p], values[p], raw, false) << "\n";
    }
  }
  for (const FailedQuery& failure : failures) {
    err << "vantorel: a query of " << entry.name
        << " did not run: " << database.ShownText(failure.error, raw)
        << "\n  SQL: " << Escaped(Shown(failure.sql, raw)) << "\n";
  }
  if (!failures.empty()) return kExitLookupFailed;
  const bool found = text ? !outcome.text.empty() : outcome.status == 1;
  return found ? kExitFound : kExitNotFound;
}

// The line and column (from 1, in bytes) that an engine error text about
// an SQL text points at: "line L, column C", or "offset N" (from 0).
bool ErrorPlace(const std::string& error, const std::string& sql, std::size_t& line,
                std::size_t& column) {
  std::smatch match;
  if (std::regex_search(error, match, std::regex("line ([0-9]{1,9}), column ([0-9]{1,9})"))) {
    line = std::stoul(match[1]);
    column = std::stoul(match[2]);
    return line > 0 && column > 0;
  }
  if (!std::regex_search(error, match, std::regex("offset ([0-9]{1,9})"))) return false;
  const std::size_t offset = std::stoul(match[1]);
  if (offset > sql.size()) return false;
  line = 1;
  std::size_t lineStart = 0;
  for (std::size_t i = 0; i < offset; ++i) {
    if (sql[i] == '\n') {
      ++line;
      lineStart = i + 1;
    }
  }
  column = offset - lineStart + 1;
  return true;
}

// The line of the SQL text that an error points at, and a caret under the
// place (tabs kept, so that the caret lines up); "" when it points nowhere.
std::string Caret(const std::string& error, const std::string& sql, bool raw) {
  std::size_t line = 0, column = 0;
  if (!ErrorPlace(error, sql, line, column)) return "";
  std::size_t start = 0;
  for (std::size_t l = 1; l < line; ++l) {
    start = sql.find('\n', start);
    if (start == std::string::npos) return "";
    ++start;
  }
  std::string text = sql.substr(start, sql.find('\n', start) - start);
  if (!text.empty() && text.back() == '\r') text.pop_back();
  if (column > text.size() + 1) return "";
  std::string pad;
  for (std::size_t i = 0; i + 1 < column; ++i) pad += text[i] == '\t' ? '\t' : ' ';
  const std::string shown = Shown(text, raw);
  return "  " + shown + "\n  " + pad + "^\n";
}

// The SQL text of `query`: the argument, standard input for "-", the file
// for "@FILE"; false with `error` (a usage error) when it cannot be read.
bool QueryText(const std::string& argument, bool raw, std::string& sql, std::string& error) {
  std::string text = argument;
  if (argument == "-") {
    text.assign(std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>());
  } else if (argument.size() > 1 && argument[0] == '@') {
    std::string native;
    if (!NativePath(argument.substr(1), native)) {
      error = "the SQL file " + argument.substr(1) + " cannot be named in the system's code page";
      return false;
    }
    std::ifstream in(native, std::ios::binary);
    if (!in) {
      error = "cannot read the SQL file " + argument.substr(1) +
              "; give an SQL text, - for standard input or @FILE";
      return false;
    }
    text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  if (argument != text && !raw && text.compare(0, 3, "\xEF\xBB\xBF") == 0) text.erase(0, 3);
  if (!InputText(text, raw, sql, error)) {
    error = "the SQL text: " + error;
    return false;
  }
  return true;
}

int RunQuery(const CommandLine& line, std::ostream& out, std::ostream& err) {
  const Options& options = line.options;
  if (options.help) {
    out << kQueryHelp;
    return kExitFound;
  }
  if (!OptionsFit("query", options, err)) return kExitUsage;
  if (line.words.size() != 2) {
    return Usage(err,
                 "query takes one SQL text: vantorel query \"SELECT * FROM BUR_VEH\" (or - for "
                 "standard input, @FILE for a file)");
  }
  std::string sql, error;
  if (!QueryText(line.words[1], options.raw, sql, error)) return Usage(err, error);
  Database database;
  if (!ResolveDatabase(options.database, "given by --db", database, err, error)) {
    return Usage(err, error);
  }
  if (options.sql && !options.json) {
    err << "database: " << database.shown() << " (" << database.source << ")\n";
  }
  QueryResult result;
  bool ran;
  {
    Options quiet;
    quiet.sql = options.sql;
    quiet.raw = options.raw;
    CallCapture capture(quiet, err);
    ran = RunEngineQuery(database.native, sql, result, error);
  }
  if (!ran) {
    err << "vantorel: the query did not run: " << database.ShownText(error, options.raw) << "\n"
        << Caret(error, sql, options.raw);
    return kExitQueryFailed;
  }
  WriteRows(out, result, RowStyleOf(options), database.shown());
  return kExitFound;
}

// For check and tables: the directory given to the command, else --db.
bool CommandDirectory(const CommandLine& line, const char* command, Database& database,
                      std::ostream& err, std::string& error) {
  if (line.words.size() > 2) {
    error = std::string(command) + " takes one directory: vantorel " + command + " DIR";
    return false;
  }
  const bool positional = line.words.size() == 2;
  if (positional && line.options.database) {
    error = std::string("give the directory once: vantorel ") + command +
            " DIR, or vantorel --db DIR " + command;
    return false;
  }
  const std::string givenTo = std::string("given to ") + command;
  return ResolveDatabase(
      positional ? std::optional<std::string>(line.words[1]) : line.options.database,
      positional ? givenTo.c_str() : "given by --db", database, err, error);
}

int RunCheck(const CommandLine& line, std::ostream& out, std::ostream& err) {
  const Options& options = line.options;
  if (options.help) {
    out << kCheckHelp;
    return kExitFound;
  }
  if (!OptionsFit("check", options, err)) return kExitUsage;
  Database database;
  std::string error;
  if (!CommandDirectory(line, "check", database, err, error)) return Usage(err, error);

  const DatabaseReport report = CheckDatabase(database.native);
  std::string prefix = database.native;
  if (!prefix.empty() && prefix.back() != '/' && prefix.back() != kPathSeparator) {
    prefix += kPathSeparator;
  }
  const auto fileOf = [&](const Problem& problem) { return DisplayPath(prefix + problem.file); };
  const bool raw = options.raw;
  if (options.json) {
    out << "{\n  \"directory\": " << JsonString(database.shown())
        << ",\n  \"tables\": " << report.tableFiles << ",\n  \"errors\": " << report.errors
        << ",\n  \"warnings\": " << report.warnings << ",\n  \"problems\": [";
    for (std::size_t i = 0; i < report.problems.size(); ++i) {
      const Problem& problem = report.problems[i];
      out << (i ? ",\n    " : "\n    ") << "{\"file\": " << JsonString(fileOf(problem))
          << ", \"line\": " << (problem.line ? std::to_string(problem.line) : "null")
          << ", \"severity\": "
          << (problem.severity == Severity::Error ? "\"error\"" : "\"warning\"")
          << ", \"message\": " << JsonValue(problem.message, raw) << "}";
    }
    out << (report.problems.empty() ? "]\n}\n" : "\n  ]\n}\n");
  } else {
    for (const Problem& problem : report.problems) {
      out << fileOf(problem) << (problem.line ? ":" + std::to_string(problem.line) : "") << ": "
          << (problem.severity == Severity::Warning ? "warning: " : "")
          << Shown(problem.message, raw) << "\n";
    }
    const std::string warnings =
        report.warnings == 0
            ? ""
            : std::to_string(report.warnings) + (report.warnings == 1 ? " warning" : " warnings");
    if (report.errors == 0) {
      out << database.shown() << ": " << report.tableFiles << " table files, no problem found"
          << (warnings.empty() ? "" : " (" + warnings + ")") << "\n";
    } else {
      err << "vantorel: " << report.errors << (report.errors == 1 ? " problem" : " problems")
          << (warnings.empty() ? "" : " and " + warnings) << " found in " << database.shown()
          << "\n";
    }
  }
  return report.errors == 0 ? kExitFound : kExitProblemsFound;
}

// The table files of the directory, in name order.
std::vector<std::string> TableFiles(const std::string& directory) {
  std::vector<std::string> names, files;
  std::string reason;
  ListDirectory(directory, names, reason);
  std::sort(names.begin(), names.end());
  for (const std::string& name : names) {
    if (name.size() > 4 && KelBD48F_SameName(name.substr(name.size() - 4).c_str(), ".csv")) {
      files.push_back(name);
    }
  }
  return files;
}

int RunTables(const CommandLine& line, std::ostream& out, std::ostream& err) {
  const Options& options = line.options;
  if (options.help) {
    out << kTablesHelp;
    return kExitFound;
  }
  if (!OptionsFit("tables", options, err)) return kExitUsage;
  Database database;
  std::string error;
  if (!CommandDirectory(line, "tables", database, err, error)) return Usage(err, error);
  QueryResult result;
  result.columns = {
      {"TABLE", "text"}, {"ROWS", "number"}, {"COLUMNS", "number"}, {"READ_BY", "text"}};
  int status = kExitFound;
  for (const std::string& file : TableFiles(database.native)) {
    const std::string table = file.substr(0, file.size() - 4);
    std::vector<QueryColumn> columns;
    std::size_t rows = 0;
    const bool read = ReadTableShape(database.native, file, columns, rows, error);
    if (!read) {
      err << "vantorel: " << database.ShownText(error, options.raw) << "\n";
      status = kExitQueryFailed;
    }
    result.rows.push_back({{table, false},
                           {read ? std::to_string(rows) : "", !read},
                           {read ? std::to_string(columns.size()) : "", !read},
                           {LookupsReading(table), false}});
  }
  WriteRows(out, result, RowStyleOf(options), database.shown());
  return status;
}

int RunSchema(const CommandLine& line, std::ostream& out, std::ostream& err) {
  const Options& options = line.options;
  if (options.help) {
    out << kSchemaHelp;
    return kExitFound;
  }
  if (!OptionsFit("schema", options, err)) return kExitUsage;
  if (line.words.size() > 2) return Usage(err, "schema takes one table: vantorel schema BUR_VEH");
  std::string wanted, error;
  if (line.words.size() == 2 && !InputText(line.words[1], options.raw, wanted, error)) {
    return Usage(err, "the table name: " + error);
  }
  Database database;
  if (!ResolveDatabase(options.database, "given by --db", database, err, error)) {
    return Usage(err, error);
  }
  QueryResult result;
  result.columns = {{"TABLE", "text"}, {"COLUMN", "text"}, {"TYPE", "text"}, {"READ_BY", "text"}};
  int status = kExitFound;
  bool seen = false;
  for (const std::string& file : TableFiles(database.native)) {
    const std::string table = file.substr(0, file.size() - 4);
    if (!wanted.empty() && !KelBD48F_SameName(table.c_str(), wanted.c_str())) continue;
    seen = true;
    std::vector<QueryColumn> columns;
    std::size_t rows = 0;
    if (!ReadTableShape(database.native, file, columns, rows, error)) {
      err << "vantorel: " << database.ShownText(error, options.raw) << "\n";
      status = kExitQueryFailed;
      continue;
    }
    for (const QueryColumn& column : columns) {
      result.rows.push_back({{table, false},
                             {column.name, false},
                             {column.type, false},
                             {LookupsReading(table, column.name.c_str()), false}});
    }
  }
  if (!wanted.empty() && !seen) {
    err << "vantorel: no table " << Shown(wanted, options.raw) << " in " << database.shown()
        << " (vantorel tables lists them)\n";
    return kExitQueryFailed;
  }
  WriteRows(out, result, RowStyleOf(options), database.shown());
  return status;
}

int RunList(const CommandLine& line, std::ostream& out, std::ostream& err) {
  if (line.options.help) {
    out << kListHelp;
    return kExitFound;
  }
  if (!OptionsFit("list", line.options, err)) return kExitUsage;
  if (line.words.size() != 1) return Usage(err, "list takes no argument");
  const std::vector<LookupEntry>& table = LookupTable();
  if (!line.options.json) {
    for (const LookupEntry& entry : table) {
      out << Synopsis(entry) << "\n    " << entry.summary << "\n";
    }
    return kExitFound;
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
  return kExitFound;
}

// A lookup of that name in another case, to suggest.
const LookupEntry* SimilarLookup(const std::string& name) {
  for (const LookupEntry& entry : LookupTable()) {
    if (KelBD48F_SameName(entry.name, name.c_str())) return &entry;
  }
  return nullptr;
}

struct HelpTopic {
  const char* name;
  const char* text;
};
const HelpTopic kHelpTopics[] = {
    {"query", kQueryHelp},   {"check", kCheckHelp}, {"tables", kTablesHelp},
    {"schema", kSchemaHelp}, {"list", kListHelp},   {"help", kGeneralHelp},
};

int RunHelp(const CommandLine& line, std::ostream& out, std::ostream& err) {
  if (!OptionsFit("help", line.options, err)) return kExitUsage;
  if (line.words.size() == 1) {
    out << kGeneralHelp;
    return kExitFound;
  }
  if (line.words.size() > 2) return Usage(err, "help takes one command: vantorel help query");
  const std::string& topic = line.words[1];
  for (const HelpTopic& known : kHelpTopics) {
    if (topic == known.name) {
      out << known.text;
      return kExitFound;
    }
  }
  if (const LookupEntry* entry = FindLookup(topic)) {
    WriteLookupHelp(out, *entry);
    return kExitFound;
  }
  return Usage(err, "no help on \"" + topic + "\"; vantorel list shows the lookups");
}

}  // namespace

int RunVantorel(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  CommandLine line;
  std::string error;
  if (!ParseCommandLine(args, line, error)) return Usage(err, error);
  if (line.words.empty()) {
    if (line.options.version && line.options.given.size() == 1) {
      out << "vantorel " << VANTOREL_VERSION << "\n";
      return kExitFound;
    }
    if (line.options.help && line.options.given.size() == 1) {
      out << kGeneralHelp;
      return kExitFound;
    }
    return Usage(err, "no command given; vantorel --help tells how to run one");
  }
  const std::string& command = line.words[0];
  if (command == "help") return RunHelp(line, out, err);
  if (command == "list") return RunList(line, out, err);
  if (command == "query") return RunQuery(line, out, err);
  if (command == "check") return RunCheck(line, out, err);
  if (command == "tables") return RunTables(line, out, err);
  if (command == "schema") return RunSchema(line, out, err);
  if (const LookupEntry* entry = FindLookup(command)) return RunLookup(*entry, line, out, err);
  if (const LookupEntry* similar = SimilarLookup(command)) {
    return Usage(err, "unknown lookup " + command + "; did you mean " + similar->name + "?");
  }
  return Usage(err, "unknown command " + command +
                        " (commands: CLASS::METHOD, query, check, tables, schema, list, help); "
                        "vantorel list shows the lookups");
}
