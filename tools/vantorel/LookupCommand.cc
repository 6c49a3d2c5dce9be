// Running a lookup of the tool's table: its arguments bound, its call
// watched, its result and out-parameters written.
#include <string>

#include "CallCapture.h"
#include "Command.h"
#include "DatabaseCheck.h"
#include "DatabaseChoice.h"
#include "SetupStandIn.h"

// OptionsFit checks the given options against this list, and RunLookup ends as a usage error when
// they do not fit.
const std::vector<const char*> kLookupOptions = {"--db",    "--trace", "--sql", "--json",
                                                 "--value", "--raw",   "--help"};

namespace {

// The bare value of an out-parameter for --value: one line per value.
std::string BareValue(const ParameterInfo& parameter, const Value& value, bool raw) {
  // Only out-parameters come here, so a number is read from flag, which int& binds to, and not
  // from number, which holds a long input. An empty text still gives one empty line, an empty list
  // gives none.
  switch (parameter.type) {
    case ValueType::Number:
      return std::to_string(value.flag) + "\n";
    case ValueType::Text:
      return Displayed(value.text, raw) + "\n";
    case ValueType::List:
      break;
  }
  std::string lines;
  for (const std::string& element : value.list) lines += Displayed(element, raw) + "\n";
  return lines;
}

}  // namespace

// Serves both the plain and the JSON output; only the quoting of texts differs. Numbers stay
// unquoted, and a list of two elements becomes "[", the first, ", ", the second, "]", so an empty
// one is "[]".
std::string ValueText(const ParameterInfo& parameter, const Value& value, bool raw, bool json) {
  const auto text = [&](const std::string& v) {
    return json ? JsonValue(v, raw) : QuotedValue(v, raw);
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
  // This text restates the exit rules at the end of RunLookup and has to follow them when they
  // change.
  out << "\nPrints the result, then each out-parameter by name. Exit status: 0 when "
      << (entry.result == ResultType::Text ? "the text returned is not empty, 1 when it is"
                                           : "the lookup returned 1, 1 when it returned 0")
      << ", 2 usage error or unreadable database, 3 a query did not run (the engine's error "
         "on stderr).\n";
}

int RunLookup(const LookupEntry& entry, const CommandLine& line, std::ostream& out,
              std::ostream& err) {
  const Options& options = line.options;
  // Help is answered before arguments are bound or a database is resolved, so it works with the
  // lookup's name alone.
  if (options.help) {
    WriteLookupHelp(out, entry);
    return kExitFound;
  }
  if (!OptionsFit("a lookup", kLookupOptions, options, err)) return kExitUsage;
  std::vector<Value> values;
  std::string error;
  // words[0] is the lookup's name, so the caller must pass at least one word; begin() + 1 is not
  // valid on an empty vector.
  const std::vector<std::string> arguments(line.words.begin() + 1, line.words.end());
  if (!BindArguments(entry, arguments, options.raw, values, error)) return Usage(err, error);
  Database database;
  if (!ResolveDatabase(options.database, "given by --db", database, err, error)) {
    return Usage(err, error);
  }
  // Declared outside the condition so that it stays in scope for the call and for SeveralRowsFound
  // below. Install runs only when the database did not come from the setup.
  SetupStandIn setup;
  if (!database.fromSetup && !setup.Install(database.native, error)) return Usage(err, error);
  // Goes to err so that out carries only the answer; with --json the "database" member tells the
  // same.
  if ((options.trace || options.sql) && !options.json) {
    err << "database: " << database.shown() << " (" << database.source << ")\n";
  }

  CallOutcome outcome;
  StringArray traces, queries;
  std::vector<FailedQuery> failures;
  {
    // The capture lives only in this block, so its lines, queries and failures are copied out
    // after Finish() and before it is destroyed.
    CallCapture capture(options, err);
    outcome = entry.call(database.native, values);
    capture.Finish();
    traces = capture.traceLines;
    queries = capture.queries;
    failures = capture.failures;
  }
  // CallOn sets opened, so it is false when the instance could not be opened and the method never
  // ran; values then hold no answer.
  if (!outcome.opened) {
    return Usage(err, "no database handle could be made for " + database.shown());
  }

  const bool text = entry.result == ResultType::Text;
  const bool raw = options.raw;
  // Out-parameters come first and a text result last. A status result is not printed here; it
  // shows only in the exit status.
  if (options.value) {
    for (std::size_t p = 0; p < entry.parameters.size(); ++p) {
      if (entry.parameters[p].role == Role::Out) {
        out << BareValue(entry.parameters[p], values[p], raw);
      }
    }
    if (text) out << Displayed(outcome.text, raw) << "\n";
  } else if (options.json) {
    out << "{\n  \"lookup\": " << JsonString(entry.name)
        << ",\n  \"database\": " << JsonString(database.shown()) << ",\n  \"result\": "
        << (text ? JsonValue(outcome.text, raw) : std::to_string(outcome.status))
        << ",\n  \"out\": {";
    // The index cannot choose the comma as it does in other loops: with roles in, out, out the
    // first one written has p = 1 and would get a leading comma.
    bool first = true;
    for (std::size_t p = 0; p < entry.parameters.size(); ++p) {
      if (entry.parameters[p].role != Role::Out) continue;
      out << (first ? "" : ", ") << JsonString(entry.parameters[p].name) << ": "
          << ValueText(entry.parameters[p], values[p], raw, true);
      first = false;
    }
    out << "}";
    // The "errors" member is present only when a query failed; the same failures also go to err
    // below, in every output mode.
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
    out << "result: " << (text ? QuotedValue(outcome.text, raw) : std::to_string(outcome.status))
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
        << "\n  SQL: " << Displayed(failure.sql, raw) << "\n";
  }
  // Tested before the result: a lookup that returned 1 although one of its queries failed still
  // ends with kExitLookupFailed.
  if (!failures.empty()) return kExitLookupFailed;
  // Only a status of exactly 1 counts as found.
  const bool found = text ? !outcome.text.empty() : outcome.status == 1;
  if (found) return kExitFound;
  // A key that several rows share answers as a key that none has.
  for (const std::string& hint : SeveralRowsFound(database.native, entry.name, queries)) {
    err << "vantorel: " << database.ShownText(hint, raw) << "\n";
  }
  // The hints above explain the miss but do not change the exit status.
  return kExitNotFound;
}
