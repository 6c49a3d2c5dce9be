// vantorel check: tells every problem of a database directory.
#include <chrono>
#include <string>

#include "Command.h"
#include "Console.h"
#include "DatabaseCheck.h"
#include "DatabaseChoice.h"

namespace {

// Its exit statuses and JSON keys describe what RunCheck does below, so a change there has to be
// made here too.
const char kHelp[] =
    R"(Usage: vantorel [--json] [--raw] check [DIR]

Checks a database directory (DIR, else the --db directory or the default
database) by the engine's rules: a file NAME.csv that the engine takes for
no table (a FIFO, a directory, a link leading outside) is a problem and is
not opened; every other table file is read through and each of its faults
is told (at most 20 a file); every table and column that the library's
lookups read is there with a type that fits; and every table fits a 32-bit
process, where the library ships (its rows, about as large once loaded as
the file, take one block of memory, and such a process rarely finds more
than about 600 MiB in one). Warnings: text that looks like UTF-8 rather than
code page 1252, a byte that code page 1252 leaves undefined, a column that
no query can name (SELECT, a name with a blank), a key that several rows
share where a lookup needs exactly one row, and a table larger than the
library's default table cache (512 MiB). While it reads, a line on stderr
tells how far it has come, when stderr is a terminal. Each problem is one
line on stdout,
"DIR/FILE:LINE: fault" (or "DIR/FILE: fault" for a file as a whole, a missing
one say), with "warning: " before the fault of a warning; then a summary.
With --json: {"directory": ..., "tables": N, "errors": N, "warnings": N,
"problems": [{"file": ..., "line": N or null, "severity": "error" or
"warning", "message": ...}]}.
Exit status: 0 no problem (warnings allowed), 1 problems found, 2 usage error
or unreadable directory.
)";

// "3.2 MB", "512 KB": a size for a person.
std::string Size(std::uint64_t bytes) {
  // Adding half a unit before the division rounds to the nearest: 1499 bytes give "1 KB", 1500
  // give "2 KB". Just under the limit, 999999 bytes give "1000 KB".
  if (bytes < 1000000) return std::to_string((bytes + 500) / 1000) + " KB";
  // Counting in tenths of a megabyte keeps this in whole numbers: 3250000 bytes are 33 tenths
  // after rounding, printed as "3.3 MB".
  const std::uint64_t tenths = (bytes + 50000) / 100000;
  return std::to_string(tenths / 10) + "." + std::to_string(tenths % 10) + " MB";
}

// How far the check has come, on one line of a terminal rewritten in place
// at most ten times a second, and wiped at the end.
class ProgressLine {
 public:
  explicit ProgressLine(std::ostream& err) : err_(err) {}
  // Blanks cover the text before the cursor returns to the first column, so whatever is printed
  // next starts on an empty line. If nothing was shown, nothing is written.
  ~ProgressLine() {
    if (shown_ != 0) err_ << "\r" << std::string(shown_, ' ') << "\r" << std::flush;
  }
  // A copy would wipe the line a second time, over output that came after it.
  ProgressLine(const ProgressLine&) = delete;
  ProgressLine& operator=(const ProgressLine&) = delete;

  void Show(const CheckProgress& progress) {
    const auto now = std::chrono::steady_clock::now();
    // The first report is drawn at once, since shown_ is still 0 and last_ holds no real time yet.
    // The report with filesDone equal to files is drawn too, however soon it comes, so the line
    // ends on the full count.
    if (shown_ != 0 && now - last_ < std::chrono::milliseconds(100) &&
        progress.filesDone != progress.files) {
      return;
    }
    last_ = now;
    const std::string text = "checking: " + std::to_string(progress.filesDone) + " of " +
                             std::to_string(progress.files) + " tables, " +
                             Size(progress.bytesDone) + " of " + Size(progress.bytes);
    // A shorter text has to cover the tail of the longer one before it: when "1000 KB" becomes
    // "1.0 MB", one blank is added.
    err_ << "\r" << text << std::string(shown_ > text.size() ? shown_ - text.size() : 0, ' ')
         << std::flush;
    // The padding need not be counted, as those columns are blank already.
    shown_ = text.size();
  }

 private:
  std::ostream& err_;
  std::chrono::steady_clock::time_point last_;
  // Columns of text now on the terminal; 0 means that nothing has been drawn, and so nothing needs
  // wiping.
  std::size_t shown_ = 0;
};

int RunCheck(const CommandLine& line, std::ostream& out, std::ostream& err) {
  const Options& options = line.options;
  Database database;
  std::string error;
  if (!CommandDirectory(line, "check", database, err, error)) return Usage(err, error);

  DatabaseReport report;
  // The progress object lives in this block alone, so its line is wiped before the first problem
  // or the summary is printed. The callback holds it by reference and is used during the
  // CheckDatabase call.
  if (StandardErrorIsTerminal()) {
    ProgressLine progress(err);
    report =
        CheckDatabase(database.native, [&](const CheckProgress& done) { progress.Show(done); });
  } else {
    report = CheckDatabase(database.native);
  }
  // Problems carry a file name relative to the directory, so the separator is added once here
  // unless the directory ends in one. An empty directory stays empty: a separator would turn
  // "A.csv" into a path from the root.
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
      // A line number of 0 marks a fault of the file as a whole: null here, and left out of the
      // text form below.
      out << (i ? ",\n    " : "\n    ") << "{\"file\": " << JsonString(fileOf(problem))
          << ", \"line\": " << (problem.line ? std::to_string(problem.line) : "null")
          << ", \"severity\": "
          << (problem.severity == Severity::Error ? "\"error\"" : "\"warning\"")
          << ", \"message\": " << JsonValue(problem.message, raw) << "}";
    }
    // Without problems the bracket closes on the same line, giving "problems": [].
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
    // Errors alone decide which summary is written. The good one goes to `out`, the bad one to
    // `err`, so that `out` then holds problem lines and nothing else.
    if (report.errors == 0) {
      out << database.shown() << ": " << report.tableFiles << " table files, no problem found"
          << (warnings.empty() ? "" : " (" + warnings + ")") << "\n";
    } else {
      err << "vantorel: " << report.errors << (report.errors == 1 ? " problem" : " problems")
          << (warnings.empty() ? "" : " and " + warnings) << " found in " << database.shown()
          << "\n";
    }
  }
  // Both output forms share this status; warnings do not change it.
  return report.errors == 0 ? kExitFound : kExitProblemsFound;
}

}  // namespace

// The values are matched to the fields of Command by position, so they must keep the order of its
// declaration.
const Command kCheckCommand = {
    "check",
    "[OPTION...] check [DIR]",
    "check a database directory",
    {"--db", "--json", "--raw", "--help"},
    kHelp,
    &RunCheck,
};
