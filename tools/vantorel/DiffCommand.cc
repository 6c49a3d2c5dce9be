// vantorel diff: what changed between two versions of a database.
#include <string>

#include "Command.h"
#include "DatabaseChoice.h"
#include "DatabaseDiff.h"
#include "EngineQuery.h"
#include "KelBD48F.h"
#include "SetupStandIn.h"

namespace {

// Compares two database directories and reports the result as text or JSON. RunDiff resolves both
// directories, installs a set-up for each and hands them to DiffDatabases, which calls back into
// CallOnVersion whenever it tries a lookup. WriteText or WriteJson then formats the finished
// DatabaseDiff, and neither alters it. Tables that could not be compared are left out of the text
// report but kept in the JSON one; in both cases RunDiff names them on the error stream and lets
// them decide the exit status.
const char kHelp[] =
    R"(Usage: vantorel [--json] [--raw] diff OLD NEW

Tells what changed between two versions of an engine database, the
directories OLD and NEW, for reviewing a release. Per table: the rows added,
removed and changed, the columns added, removed or given another type, and
the first rows of each kind. Rows are matched by the key whose values name
one row for a lookup (CODE_VEH in BUR_VEH, CODE in CODEERR, ...) where a
table has one: a row whose key stays while other values change is changed,
and its changed columns are shown. Rows of the other tables are matched
whole: a changed row is one removed and one added. Values compare as the
engine reads them (2.50 and 2.5 are one number), on the columns that both
versions have. Then, for each lookup that reads a table that changed, up to
three sets of arguments, taken from the rows that changed, whose answers
differ between the versions, with both answers.
  vantorel diff engine-db-2024 engine-db-2025

With --json: {"old": ..., "new": ..., "differs": true or false,
"tables": [{"name", "in_old", "in_new", "old_rows", "new_rows", "key",
"added", "removed", "changed", "columns_added", "columns_removed",
"columns_retyped": [{"name", "old", "new"}], "examples": [{"change":
"added", "removed" or "changed", "old": {COLUMN: value}, "new": {...}}],
"error" when it cannot be compared}] for every table, "lookups":
[{"lookup", "arguments": {PARAMETER: value}, "old": {"result", "out"},
"new": {...}}], and "errors": [{"error"}] when a table cannot be
compared}.

Exit status: 0 nothing differs, 1 something differs, 2 usage error, a
directory that cannot be read, or a table that cannot be compared (the
engine's error text on stderr).
)";

// Runs each lookup with the set-up naming the version it reads, so that a
// lookup that opens a connection of its own (the compatibility check)
// reads that version too.
struct Versions {
  // CallOnVersion tells the versions apart by comparing with this string, so it must be the very
  // path given to DiffDatabases as the old directory.
  std::string oldDirectory;
  // Both must be installed before the first lookup is called. When OLD and NEW are the same
  // directory, oldSetup serves every call.
  SetupStandIn oldSetup, newSetup;
};

// A LookupCaller whose context must point to a Versions that lives until DiffDatabases returns.
// The set-up is switched on each call, since calls on the old and the new version may follow one
// another in any order.
CallOutcome CallOnVersion(const LookupEntry& entry, const std::string& directory,
                          std::vector<Value>& values, void* context) {
  Versions& versions = *static_cast<Versions*>(context);
  (directory == versions.oldDirectory ? versions.oldSetup : versions.newSetup).Use();
  return entry.call(directory, values);
}

// Keeps the file names, not the table names, because DiffDatabases takes files.
std::vector<std::string> FileNames(const std::string& directory) {
  std::vector<std::string> files;
  for (const TableFileName& entry : TableFiles(directory)) files.push_back(entry.file);
  return files;
}

// A value as the plain output shows it: a text quoted, a number or logical
// as it reads, no value as null.
std::string CellText(const QueryColumn& column, const QueryCell& cell, bool raw) {
  // Tested before the type, so that a missing value in a text column reads null without quotes and
  // stays distinct from a text that happens to say null.
  if (cell.null) return "null";
  if (column.type != "text") return cell.text;
  return QuotedValue(cell.text, raw);
}

// Every column of a row: CODE_VEH "0A", NOMVEH "Arvela".
std::string RowText(const std::vector<QueryColumn>& columns, const std::vector<QueryCell>& row,
                    bool raw) {
  std::string text;
  // Relies on the row having one cell per column of the same version: an old row goes with
  // oldColumns, a new row with newColumns.
  for (std::size_t c = 0; c < columns.size(); ++c) {
    text +=
        (c ? ", " : "") + Displayed(columns[c].name, raw) + " " + CellText(columns[c], row[c], raw);
  }
  return text;
}

// A changed row: its key, then each column that changed, old -> new.
std::string ChangeText(const TableDiff& table, const RowExample& example, bool raw) {
  // For a vehicle renamed from Arvela to Arvella under the key 0A, the result is CODE_VEH "0A":
  // NOMVEH "Arvela" -> "Arvella".
  std::string text;
  for (const std::string& key : table.key) {
    // The key is the same in both rows, so the new one is enough. The index is used unchecked
    // because a table is matched by key only when both versions have the key's columns.
    const std::size_t at = ColumnIndex(table.newColumns, key);
    text += (text.empty() ? "" : ", ") + Displayed(table.newColumns[at].name, raw) + " " +
            CellText(table.newColumns[at], example.newRow[at], raw);
  }
  std::string changes;
  for (std::size_t c = 0; c < table.newColumns.size(); ++c) {
    // Columns are paired by name, as their positions may differ between the versions.
    const std::size_t before = ColumnIndex(table.oldColumns, table.newColumns[c].name);
    // ColumnIndex gives the number of columns for a name it does not find. A column that only the
    // new version has is no change of this row; it is reported with the table's columns.
    if (before == table.oldColumns.size()) continue;
    const QueryCell &was = example.oldRow[before], &is = example.newRow[c];
    // The null flag is compared as well as the text, so that going from no value to an empty text
    // still shows as a change.
    if (was.null == is.null && was.text == is.text) continue;
    // Each side is written by the type its own version gives the column: a number 3 that became
    // the text 4 reads 3 -> "4".
    changes += (changes.empty() ? "" : ", ") + Displayed(table.newColumns[c].name, raw) + " " +
               CellText(table.oldColumns[before], was, raw) + " -> " +
               CellText(table.newColumns[c], is, raw);
  }
  return text + ": " + changes;
}

void WriteTableText(std::ostream& out, const TableDiff& table, bool raw) {
  const std::string name = Displayed(table.name, raw);
  // For a table that only one version has, the number of rows says it all, so the counts by kind,
  // the key and the columns are left out. The example rows below are still printed.
  if (!table.inOld) {
    out << name << ": table added, " << Plural(table.newRows, "row") << "\n";
  } else if (!table.inNew) {
    out << name << ": table removed, it had " << Plural(table.oldRows, "row") << "\n";
  } else {
    std::string counts;
    const std::pair<std::size_t, const char*> kinds[] = {
        {table.added, "added"}, {table.removed, "removed"}, {table.changed, "changed"}};
    // Kinds with a count of zero are skipped, and only the first one written carries the noun: 2
    // added, 0 removed and 1 changed give "2 rows added, 1 changed".
    for (const auto& [count, kind] : kinds) {
      if (count == 0) continue;
      counts += (counts.empty() ? Plural(count, "row") : ", " + std::to_string(count)) + " " + kind;
    }
    std::string key;
    for (const std::string& column : table.key)
      key += (key.empty() ? "" : ", ") + Displayed(column, raw);
    out << name << ": " << (counts.empty() ? "no row changed" : counts)
        << (key.empty() ? " (whole rows compared)" : " (rows matched by " + key + ")") << "\n";
    // Each name comes from the new version's own columns, so the index found for it is in range.
    for (const std::string& column : table.ColumnsAdded()) {
      out << "  column " << Displayed(column, raw) << " added ("
          << table.newColumns[ColumnIndex(table.newColumns, column)].type << ")\n";
    }
    for (const std::string& column : table.ColumnsRemoved()) {
      out << "  column " << Displayed(column, raw) << " removed\n";
    }
    // A retyped column exists in both versions, which is why its name can be looked up in either
    // list without a check.
    for (const std::string& column : table.ColumnsRetyped()) {
      out << "  column " << Displayed(column, raw) << ": "
          << table.oldColumns[ColumnIndex(table.oldColumns, column)].type << " -> "
          << table.newColumns[ColumnIndex(table.newColumns, column)].type << "\n";
    }
  }
  for (const RowExample& example : table.examples) {
    switch (example.change) {
      case RowChange::Added:
        out << "  + " << RowText(table.newColumns, example.newRow, raw) << "\n";
        break;
      case RowChange::Removed:
        out << "  - " << RowText(table.oldColumns, example.oldRow, raw) << "\n";
        break;
      case RowChange::Changed:
        out << "  ~ " << ChangeText(table, example, raw) << "\n";
        break;
    }
  }
  // The counts cover all rows while the examples stop at kDiffRowExamples for each kind; these
  // lines account for the rest.
  const std::pair<std::size_t, RowChange> kinds[] = {{table.added, RowChange::Added},
                                                     {table.changed, RowChange::Changed},
                                                     {table.removed, RowChange::Removed}};
  for (const auto& [count, change] : kinds) {
    // With the limit of 10, 12 added rows end in "... and 2 more added" and exactly 10 add no
    // line. Skipping the small counts also keeps the unsigned subtraction below from wrapping
    // around.
    if (count <= kDiffRowExamples) continue;
    out << "  ... and " << count - kDiffRowExamples << " more "
        << (change == RowChange::Added     ? "added"
            : change == RowChange::Removed ? "removed"
                                           : "changed")
        << "\n";
  }
}

// A lookup's answer: its result, then each out-parameter.
std::string AnswerText(const LookupEntry& entry, const LookupAnswer& answer, bool raw) {
  // A lookup that returns a text answers in outcome.text, and the other result types in
  // outcome.status.
  std::string text =
      "result " + (entry.result == ResultType::Text ? QuotedValue(answer.outcome.text, raw)
                                                    : std::to_string(answer.outcome.status));
  // The values run parallel to entry.parameters, arguments and out-parameters mixed, so one index
  // serves both and the role picks out the ones to show.
  for (std::size_t p = 0; p < entry.parameters.size(); ++p) {
    if (entry.parameters[p].role != Role::Out) continue;
    // The last argument of ValueText chooses between the plain form, as here, and the JSON form
    // that AnswerJson asks for.
    text += std::string(", ") + entry.parameters[p].name + " " +
            ValueText(entry.parameters[p], answer.values[p], raw, false);
  }
  return text;
}

// Each argument brings its own leading space, so the result can follow the lookup's name directly
// and is empty for a lookup without arguments.
std::string ArgumentsText(const LookupEntry& entry, const std::vector<Value>& values, bool raw) {
  std::string text;
  for (std::size_t p = 0; p < entry.parameters.size(); ++p) {
    if (entry.parameters[p].role != Role::In) continue;
    text += std::string(" ") + entry.parameters[p].name + " " +
            ValueText(entry.parameters[p], values[p], raw, false);
  }
  return text;
}

void WriteText(std::ostream& out, const DatabaseDiff& diff, bool raw) {
  std::size_t differing = 0;
  for (const TableDiff& table : diff.tables) {
    // A table with an error also counts as differing, so it needs a test of its own here; its
    // counts and columns would mislead, and RunDiff reports the error instead.
    if (!table.Differs() || !table.error.empty()) continue;
    ++differing;
    WriteTableText(out, table, raw);
  }
  if (!diff.lookups.empty()) {
    out << "\nLookups whose answers differ, tried with the values of the rows that changed:\n";
    for (const LookupDifference& difference : diff.lookups) {
      const LookupEntry& entry = *difference.lookup;
      // The arguments are the same for both versions, so they are printed once, from the old call.
      out << "  " << entry.name << ArgumentsText(entry, difference.before.values, raw) << "\n"
          << "    old: " << AnswerText(entry, difference.before, raw) << "\n"
          << "    new: " << AnswerText(entry, difference.after, raw) << "\n";
    }
  }
  // The blank line sets the summary apart and is left out when nothing was printed before it.
  out << (differing || !diff.lookups.empty() ? "\n" : "")
      << (differing ? std::to_string(differing) + " of " + Plural(diff.tables.size(), "table") +
                          (differing == 1 ? " differs" : " differ")
                    : "no difference in " + Plural(diff.tables.size(), "table"))
      << "\n";
}

// A row as a JSON object of its columns.
std::string RowJson(const std::vector<QueryColumn>& columns, const std::vector<QueryCell>& row,
                    bool raw) {
  std::string json = "{";
  for (std::size_t c = 0; c < columns.size(); ++c) {
    json += (c ? ", " : "") + JsonValue(columns[c].name, raw) + ": " +
            JsonCell(columns[c], row[c], raw);
  }
  return json + "}";
}

// Why a table cannot be compared, in the engine's words.
std::string ComparisonError(const TableDiff& table, const Database& before, const Database& after,
                            bool raw) {
  // The error text is turned into its shown form by the database it came from, which errorInNew
  // tells.
  return Displayed(table.name, raw) +
         " cannot be compared: " + (table.errorInNew ? after : before).ShownText(table.error, raw);
}

void WriteTableJson(std::ostream& out, const TableDiff& table, const Database& before,
                    const Database& after, bool raw) {
  // A version without the table gives null, so that a reader can tell it from a table that is
  // there with 0 rows.
  const auto rows = [](bool present, std::size_t count) {
    return present ? std::to_string(count) : std::string("null");
  };
  out << "{\"name\": " << JsonValue(table.name, raw)
      << ", \"in_old\": " << (table.inOld ? "true" : "false")
      << ", \"in_new\": " << (table.inNew ? "true" : "false")
      << ", \"old_rows\": " << rows(table.inOld, table.oldRows)
      << ", \"new_rows\": " << rows(table.inNew, table.newRows)
      << ", \"key\": " << JsonValues(table.key, raw) << ", \"added\": " << table.added
      << ", \"removed\": " << table.removed << ", \"changed\": " << table.changed
      << ",\n     \"columns_added\": " << JsonValues(table.ColumnsAdded(), raw)
      << ", \"columns_removed\": " << JsonValues(table.ColumnsRemoved(), raw)
      << ", \"columns_retyped\": [";
  // Kept in a variable because the list is computed anew on each call and is read at every step of
  // the loop.
  const std::vector<std::string> retyped = table.ColumnsRetyped();
  for (std::size_t i = 0; i < retyped.size(); ++i) {
    out << (i ? ", " : "") << "{\"name\": " << JsonValue(retyped[i], raw) << ", \"old\": \""
        << table.oldColumns[ColumnIndex(table.oldColumns, retyped[i])].type << "\", \"new\": \""
        << table.newColumns[ColumnIndex(table.newColumns, retyped[i])].type << "\"}";
  }
  out << "],\n     \"examples\": [";
  for (std::size_t i = 0; i < table.examples.size(); ++i) {
    const RowExample& example = table.examples[i];
    out << (i ? ",\n       " : "\n       ") << "{\"change\": \""
        << (example.change == RowChange::Added     ? "added"
            : example.change == RowChange::Removed ? "removed"
                                                   : "changed")
        << "\"";
    // An added row has no old cells and a removed one no new cells. RowJson reads a cell for every
    // column, so the side that is missing must be skipped, not written as an empty object.
    if (example.change != RowChange::Added)
      out << ", \"old\": " << RowJson(table.oldColumns, example.oldRow, raw);
    if (example.change != RowChange::Removed)
      out << ", \"new\": " << RowJson(table.newColumns, example.newRow, raw);
    out << "}";
  }
  out << "]";
  // The key is present only for a table that could not be compared. Its text takes the shown form
  // even with --raw.
  if (!table.error.empty()) {
    out << ", \"error\": "
        << JsonString((table.errorInNew ? after : before).ShownText(table.error, false));
  }
  out << "}";
}

std::string AnswerJson(const LookupEntry& entry, const LookupAnswer& answer, bool raw) {
  std::string json = "{\"result\": " +
                     (entry.result == ResultType::Text ? JsonValue(answer.outcome.text, raw)
                                                       : std::to_string(answer.outcome.status)) +
                     ", \"out\": {";
  // The index cannot tell whether a comma is due, since arguments are passed over: when parameter
  // 0 is an argument, the first out-parameter written is number 1.
  bool first = true;
  for (std::size_t p = 0; p < entry.parameters.size(); ++p) {
    if (entry.parameters[p].role != Role::Out) continue;
    json += (first ? "" : ", ") + JsonString(entry.parameters[p].name) + ": " +
            ValueText(entry.parameters[p], answer.values[p], raw, true);
    first = false;
  }
  // Closes the "out" object and then the answer itself.
  return json + "}}";
}

void WriteJson(std::ostream& out, const DatabaseDiff& diff, const Database& before,
               const Database& after, bool raw) {
  out << "{\n  \"old\": " << JsonString(before.shown())
      << ",\n  \"new\": " << JsonString(after.shown())
      << ",\n  \"differs\": " << (diff.Differs() ? "true" : "false") << ",\n  \"tables\": [";
  // Every table is written, also those without a difference, unlike in the text report.
  for (std::size_t t = 0; t < diff.tables.size(); ++t) {
    out << (t ? ",\n    " : "\n    ");
    WriteTableJson(out, diff.tables[t], before, after, raw);
  }
  // An empty list closes on the same line as [], a filled one on a line of its own.
  out << (diff.tables.empty() ? "]" : "\n  ]") << ",\n  \"lookups\": [";
  for (std::size_t i = 0; i < diff.lookups.size(); ++i) {
    const LookupDifference& difference = diff.lookups[i];
    const LookupEntry& entry = *difference.lookup;
    out << (i ? ",\n    " : "\n    ") << "{\"lookup\": " << JsonString(entry.name)
        << ", \"arguments\": {";
    bool first = true;
    for (std::size_t p = 0; p < entry.parameters.size(); ++p) {
      if (entry.parameters[p].role != Role::In) continue;
      out << (first ? "" : ", ") << JsonString(entry.parameters[p].name) << ": "
          << ValueText(entry.parameters[p], difference.before.values[p], raw, true);
      first = false;
    }
    out << "},\n     \"old\": " << AnswerJson(entry, difference.before, raw)
        << ",\n     \"new\": " << AnswerJson(entry, difference.after, raw) << "}";
  }
  out << (diff.lookups.empty() ? "]" : "\n  ]");
  // The errors that stand with their tables are gathered here once more, with the table's name in
  // front, so that a reader can find them without walking the tables. Without errors the key is
  // absent.
  std::vector<std::string> errors;
  for (const TableDiff& table : diff.tables) {
    if (!table.error.empty()) errors.push_back(ComparisonError(table, before, after, false));
  }
  if (!errors.empty()) out << ",\n  \"errors\": " << JsonErrors(errors);
  out << "\n}\n";
}

int RunDiff(const CommandLine& line, std::ostream& out, std::ostream& err) {
  const Options& options = line.options;
  // The command's own name is words[0], so the two directories make three words.
  if (line.words.size() != 3) {
    return Usage(err, "diff takes two database directories: vantorel diff OLD NEW");
  }
  Database before, after;
  std::string error;
  // The second directory is resolved only if the first one was, so the message is about the first
  // that fails.
  if (!ResolveDatabase(line.words[1], "given to diff as OLD", before, err, error) ||
      !ResolveDatabase(line.words[2], "given to diff as NEW", after, err, error)) {
    return Usage(err, error);
  }
  Versions versions;
  // The same string is passed to DiffDatabases below, as CallOnVersion needs it to recognise the
  // old version.
  versions.oldDirectory = before.native;
  if (!versions.oldSetup.Install(before.native, error) ||
      !versions.newSetup.Install(after.native, error)) {
    return Usage(err, error);
  }
  const DatabaseDiff diff = DiffDatabases(before.native, FileNames(before.native), after.native,
                                          FileNames(after.native), CallOnVersion, &versions);
  if (options.json) {
    WriteJson(out, diff, before, after, options.raw);
  } else {
    WriteText(out, diff, options.raw);
  }
  // The report is already written at this point, so one table that cannot be read does not hide
  // what was found in the others. Each such table gets its own line on the error stream.
  bool failed = false;
  for (const TableDiff& table : diff.tables) {
    if (table.error.empty()) continue;
    failed = true;
    err << "vantorel: " << ComparisonError(table, before, after, options.raw) << "\n";
  }
  // Must come before the test of Differs(), which is true for a table with an error and would turn
  // the failure into the status for a difference.
  if (failed) return kExitUsage;
  // kExitFound stands for the status 0 of the help text: nothing differs.
  return diff.Differs() ? kExitDiffers : kExitFound;
}

}  // namespace

// Ties the command's name to its options, help and handler. RunDiff itself looks only at --json
// and --raw. The help text states the limit of three sets of arguments in words, so a change of
// kDiffLookupExamples has to be carried over there by hand.
const Command kDiffCommand = {
    "diff",
    "[OPTION...] diff OLD NEW",
    "what changed between two database versions",
    {"--json", "--raw", "--help"},
    kHelp,
    &RunDiff,
};
