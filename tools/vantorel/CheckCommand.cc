// vantorel check: tells every problem of a database directory.
#include <string>

#include "Command.h"
#include "Console.h"
#include "DatabaseCheck.h"
#include "DatabaseChoice.h"

namespace {

const char kHelp[] =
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

int RunCheck(const CommandLine& line, std::ostream& out, std::ostream& err) {
  const Options& options = line.options;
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
          << DisplayedMessage(problem.message, raw) << "\n";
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

}  // namespace

const Command kCheckCommand = {
    "check",
    "[OPTION...] check [DIR]",
    "check a database directory",
    {"--db", "--json", "--raw", "--help"},
    kHelp,
    &RunCheck,
};
