/*
 * Checks a directory of table files against what the lookups need, and explains lookups that fail
 * because a key matches several rows. CheckDatabase first examines each file on its own, then
 * compares the headers it collected with the schema, so the second pass depends on the first.
 * SingleRowKeys is shared: it tells the file check which keys must be unique, and SeveralRowsFound
 * which lookups expect one row. Table and column names are compared through SameName, the engine's
 * own rule, so that the check and the engine agree on which names are equal.
 */
#include "DatabaseCheck.h"

#include <algorithm>
#include <filesystem>
#include <regex>

#include "Console.h"
#include "DatabaseSchema.h"
#include "KelBD48F.h"

namespace {

bool SameName(const std::string& a, const std::string& b) {
  return KelBD48F_SameName(a.c_str(), b.c_str()) == 1;
}

// "number", "text or number", "text, number or logical".
std::string TypeNames(unsigned types) {
  std::vector<const char*> names;
  const std::pair<unsigned, const char*> all[] = {
      {kSchemaText, "text"}, {kSchemaNumber, "number"}, {kSchemaLogical, "logical"}};
  for (const auto& [bit, name] : all) {
    if (types & bit) names.push_back(name);
  }
  std::string text;
  // With three names the pieces are "text", ", number" and " or logical"; with two, the second is
  // already the last and gets " or ".
  for (std::size_t i = 0; i < names.size(); ++i) {
    text += (i == 0 ? "" : i + 1 == names.size() ? " or " : ", ") + std::string(names[i]);
  }
  return text;
}

unsigned TypeBit(const std::string& type) {
  if (type == "text") return kSchemaText;
  if (type == "number") return kSchemaNumber;
  if (type == "logical") return kSchemaLogical;
  // An unknown type has no bit, so it fits no wanted type and CheckColumns reports the column.
  return 0;
}

// "BdD_IntName, BdD_JDD, BdD_Dovuza": the classes whose lookups read the table.
std::string ReadingClasses(const SchemaTable& table) {
  std::vector<std::string> classes;
  for (const SchemaColumn& column : table.columns) {
    const std::string readers = column.readBy;
    // `readBy` is a list such as "A::x, B::y". Each step takes one reader up to ", " or the end,
    // and cuts its class at "::". After the last reader, `at` is the size plus 2, which ends the
    // loop. A class with several readers is noted once, in the order first met.
    for (std::size_t at = 0; at < readers.size();) {
      const std::size_t end = std::min(readers.find(", ", at), readers.size());
      const std::string name = readers.substr(at, readers.find("::", at) - at);
      if (std::find(classes.begin(), classes.end(), name) == classes.end()) {
        classes.push_back(name);
      }
      at = end + 2;
    }
  }
  std::string text;
  for (const std::string& name : classes) text += (text.empty() ? "" : ", ") + name;
  return text;
}

// What a 32-bit process can hold, where the library ships: 2 GB in all, in
// which it rarely finds more than about 600 MB in one block; and the
// table cache budget of the library when the application sets none.
constexpr std::uint64_t kOneBlockOf32Bits = std::uint64_t{600} << 20;
constexpr std::uint64_t kDefaultCacheBudget = std::uint64_t{512} << 20;

std::string Mebibytes(std::uint64_t bytes) {
  // Adding half a mebibyte before the shift rounds to the nearest: 1.5 MiB shows as 2 MiB, not 1.
  return std::to_string((bytes + (1 << 19)) >> 20) + " MiB";
}

struct TableFile {
  std::string name;   // file name
  std::string table;  // the name without ".csv"
  TableFileReport report;
};

// "; the header has 'NOMVEH ', ..." when blanks around a name of the
// header hide `name`; else "".
std::string BlankedName(const TableFile& file, const char* name) {
  for (const QueryColumn& column : file.report.header) {
    const std::size_t first = column.name.find_first_not_of(" \t");
    // A name made of blanks only has nothing to compare, and substr from npos would throw.
    if (first == std::string::npos) continue;
    const std::size_t last = column.name.find_last_not_of(" \t");
    if (SameName(column.name.substr(first, last + 1 - first), name)) {
      return "; the header has '" + column.name + "', which a blank makes another name";
    }
  }
  return "";
}

// The values that an SQL text gives each of `columns` in an equality,
// "COLUMN = 'text'" or "COLUMN = number", as the lookups write them; false
// when one has none.
bool KeyValues(const std::string& sql, const std::vector<std::string>& columns,
               std::vector<std::string>& values) {
  values.clear();
  for (const std::string& column : columns) {
    // Group 1 is the start of the text or a character that cannot be part of a name, so CODE is
    // not found inside XCODE. Group 2 is the whole value and group 3 the text between the quotes,
    // where '' counts as one quote. The column name goes into the pattern as it is, so it must
    // hold no character with a meaning in a regular expression.
    const std::regex equality(
        "(^|[^A-Za-z0-9_])" + column + "\\s*=\\s*('((''|[^'])*)'|-?[0-9][0-9.eE+-]*)",
        std::regex::icase);
    std::smatch match;
    if (!std::regex_search(sql, match, equality)) return false;
    std::string value = match[3].matched ? match[3].str() : match[2].str();
    // In a quoted text each doubled quote becomes one: L''eau gives L'eau. Stepping `at` past the
    // quote that stays keeps it from being paired with the next one. A number has no group 3 and
    // skips the loop.
    for (std::size_t at = 0; match[3].matched && (at = value.find("''", at)) != std::string::npos;
         ++at) {
      value.erase(at, 1);
    }
    values.push_back(value);
  }
  return true;
}

// "lines 3 and 7 both have", "lines 3, 7 and 9 have", "lines 3, 7, 9, 12
// and 2 more have".
std::string LinesText(const KeyRows& rows) {
  std::string text = "lines ";
  for (std::size_t i = 0; i < rows.lines.size(); ++i) {
    // The last listed line gets " and " only when no rows are left over. Otherwise the "and"
    // belongs to the "N more" that follows: 4 lines listed of 6 rows end in "12 and 2 more".
    const bool last = i + 1 == rows.lines.size() && rows.count == rows.lines.size();
    text += (i == 0 ? "" : last ? " and " : ", ") + std::to_string(rows.lines[i]);
  }
  if (rows.count > rows.lines.size()) {
    text += " and " + std::to_string(rows.count - rows.lines.size()) + " more";
  }
  return text + (rows.count == 2 ? " both have" : " have");
}

void CheckColumns(const SchemaTable& table, const TableFile& file, std::vector<Problem>& problems) {
  for (const SchemaColumn& wanted : table.columns) {
    const auto found =
        std::find_if(file.report.header.begin(), file.report.header.end(),
                     [&](const QueryColumn& column) { return SameName(column.name, wanted.name); });
    if (found == file.report.header.end()) {
      problems.push_back({file.name, 1, Severity::Error,
                          std::string("no column ") + wanted.name + " (" + TypeNames(wanted.types) +
                              "), read by " + wanted.readBy + BlankedName(file, wanted.name)});
    } else if (!(TypeBit(found->type) & wanted.types)) {
      // A comma in `readBy` means several readers, which decides between "needs" and "need".
      problems.push_back(
          {file.name, 1, Severity::Error,
           "column " + found->name + " is " + found->type + "; " + wanted.readBy + " need" +
               (std::string(wanted.readBy).find(',') == std::string::npos ? "s " : " ") +
               TypeNames(wanted.types)});
    }
  }
}

}  // namespace

std::vector<Problem> FitProblems(const std::string& file, const TableFileReport& report) {
  std::vector<Problem> problems;
  // The rows' block with the room it grows into as they are read.
  const std::uint64_t block = report.rowBytes + report.rowBytes / 8;
  // The eighth of growing room decides close cases: rows of 534 MiB count as 600.75 MiB and are an
  // error, while 533 MiB count as about 599.6 and pass. The cache warning below compares the whole
  // loaded size instead, and is given only when this error is not.
  if (block > kOneBlockOf32Bits) {
    problems.push_back(
        {file, 0, Severity::Error,
         "about " + Mebibytes(block) +
             " once loaded, its rows in one block: a 32-bit process holds 2 GB in all and rarely "
             "finds more than about 600 MiB in one block, so the 32-bit library cannot load it"});
  } else if (report.loadedBytes > kDefaultCacheBudget) {
    problems.push_back({file, 0, Severity::Warning,
                        "about " + Mebibytes(report.loadedBytes) +
                            " once loaded, more than the default table cache budget of 512 MiB: "
                            "it stays loaded only while it is used (VANTOREL_TABLE_CACHE_MB or "
                            "KelBD48F_SetTableCacheBudget give the cache more)"});
  }
  return problems;
}

// Gives the full names of the lookups that read a table, each once and joined by ", ". A null
// `column` takes the readers of every column; a table or column that the schema lacks gives "".
std::string LookupsReading(const std::string& table, const char* column) {
  std::vector<std::string> lookups;
  for (const SchemaTable& schema : DatabaseSchema()) {
    if (!SameName(schema.name, table)) continue;
    for (const SchemaColumn& read : schema.columns) {
      if (column && !SameName(read.name, column)) continue;
      const std::string readers = read.readBy;
      for (std::size_t at = 0; at < readers.size();) {
        const std::size_t end = std::min(readers.find(", ", at), readers.size());
        const std::string name = readers.substr(at, end - at);
        if (std::find(lookups.begin(), lookups.end(), name) == lookups.end()) {
          lookups.push_back(name);
        }
        at = end + 2;
      }
    }
  }
  std::string text;
  for (const std::string& name : lookups) text += (text.empty() ? "" : ", ") + name;
  return text;
}

const std::vector<std::pair<const char*, SingleRowKey>>& SingleRowKeys() {
  // A table may stand here more than once: BUR_LANG has one key for each direction of its lookup,
  // and each must be unique by itself. A key of several columns is unique only as a combination.
  // The lookups of one key are joined by " and ", which SeveralRowsFound relies on to split them.
  static const std::vector<std::pair<const char*, SingleRowKey>> keys = {
      {"BUR_VEH", {{"CODE_VEH"}, "BdD_Bureau::getVehicule and BdD_Bureau::getNomInterneVehicule"}},
      {"BUR_LANG", {{"CODE_LANG"}, "BdD_Bureau::getLangue"}},
      {"BUR_LANG", {{"LANGUE"}, "BdD_Bureau::getCodeJava"}},
      {"FOURNISS", {{"F"}, "BdD_Fournisseur::getNomFournisseur"}},
      {"FINDIDX", {{"CALC", "VEHICULE"}, "BdD_FindIDX::getRadicalIDX"}},
      {"CALCTLCH", {{"VEHICULE", "NOMECU"}, "BdD_TypeTchgt::getTypeTelechargement"}},
      {"DESCTLCH",
       {{"VEHICULE", "FSAV", "EDITION", "REFLOG"},
        "BdD_DescripTchgt::getDescriptionTelechargement"}},
      {"CFAMILLE",
       {{"NomFamille", "VEHICULE"},
        "BdD_Famille::LibelleFamille and BdD_Famille::getLibelleFamille"}},
      {"CODERAPP", {{"CODE"}, "BdD_CodeErreurApplicatif::getPhraseCodeErreur"}},
      {"CODEERR", {{"CODE"}, "BdD_CodeErreur::getPhraseCodeErreur"}},
      {"NOMMNEMO", {{"MNEMO"}, "BdD_LibelleMnemo::getLibelleFromMnemo"}},
      {"MSGFIAT", {{"CODE"}, "BdD_CodeErreurFIAT::getPhraseCodeErreur"}},
      {"MSGMMC", {{"CODE"}, "BdD_CodeErreurMMC::getPhraseCodeErreur"}},
      {"STC_ERR", {{"CODE_ERREUR"}, "BdD_Dovuza::getPhraseCodeErreur"}},
  };
  return keys;
}

DatabaseReport CheckDatabase(const std::string& directory,
                             const std::function<void(const CheckProgress&)>& progress) {
  DatabaseReport report;
  std::vector<Problem>& problems = report.problems;
  std::string prefix = directory;
  // An empty directory stays empty, so that file names remain relative to the current directory
  // instead of pointing at the root.
  if (!prefix.empty() && prefix.back() != '/' && prefix.back() != kPathSeparator) {
    prefix += kPathSeparator;
  }

  const std::vector<TableFileName> entries = TableFiles(directory);
  // The totals are summed before any file is read, so that the first progress call already knows
  // the full amount. Files with a fault, or whose size cannot be had, add no bytes.
  CheckProgress done;
  done.files = entries.size();
  for (const TableFileName& entry : entries) {
    std::error_code failure;
    const std::uintmax_t size = std::filesystem::file_size(prefix + entry.file, failure);
    if (entry.fault.empty() && !failure) done.bytes += size;
  }
  std::vector<TableFile> files;
  for (const TableFileName& entry : entries) {
    if (progress) progress(done);
    // The reference holds only until the next emplace_back, which may move the vector's elements.
    // The pointers in `matches` are taken later, when the vector no longer grows.
    TableFile& file = files.emplace_back();
    file.name = entry.file;
    file.table = entry.table;
    if (!entry.fault.empty()) {
      // The engine will not read it: nothing in it to check.
      ++report.errors;
      // The file stays in `files` with an empty header, so the schema pass below finds the table
      // and does not report it missing as well.
      problems.push_back({entry.file, 0, Severity::Error, entry.fault});
      ++done.filesDone;
      continue;
    }
    std::vector<SingleRowKey> keys;
    for (const auto& [table, key] : SingleRowKeys()) {
      // All keys of the table are gathered, so BUR_LANG is checked for both of its keys in one
      // reading.
      if (SameName(table, file.table)) keys.push_back(key);
    }
    const std::uint64_t before = done.bytesDone;
    file.report =
        CheckTableFile(prefix + entry.file, keys, kProblemsPerFile, [&](std::uint64_t read) {
          // `read` is taken as the bytes read of this file so far, so it is added to the count
          // from before the file and not to the running one.
          done.bytesDone = before + read;
          if (progress) progress(done);
        });
    // The error count is the file report's own total, not the length of its problem list, which
    // kProblemsPerFile concerns.
    report.errors += file.report.errors;
    for (const FileProblem& problem : file.report.problems) {
      problems.push_back({entry.file, problem.line, problem.severity, problem.message});
    }
    for (Problem& problem : FitProblems(entry.file, file.report)) {
      if (problem.severity == Severity::Error) ++report.errors;
      problems.push_back(std::move(problem));
    }
    ++done.filesDone;
  }
  if (progress) progress(done);
  report.tableFiles = files.size();

  // Every table and column the lookups read is there with a fitting type.
  const std::size_t fileProblems = problems.size();
  // From here on only errors are added, so the growth of the list is their number: 4 problems
  // before and 6 after add 2 errors. A warning added in this loop would be counted as an error
  // too.
  for (const SchemaTable& table : DatabaseSchema()) {
    std::vector<const TableFile*> matches;
    for (const TableFile& file : files) {
      if (SameName(file.table, table.name)) matches.push_back(&file);
    }
    if (matches.empty()) {
      problems.push_back(
          {std::string(table.name) + ".csv", 0, Severity::Error,
           std::string("missing: no table ") + table.name + ", read by " + ReadingClasses(table)});
    } else if (matches.size() > 1) {
      // The problem is filed under the second file and names the first. The columns are not
      // checked, since it is not settled which file is meant.
      problems.push_back({matches[1]->name, 0, Severity::Error,
                          std::string("table ") + table.name + " is also given by " +
                              matches[0]->name + "; keep one file per table"});
    } else if (!matches[0]->report.header.empty()) {
      // Reached only with a header; without one, each wanted column would be reported missing on
      // top of the file's own problem.
      CheckColumns(table, *matches[0], problems);
    }
  }
  report.errors += problems.size() - fileProblems;
  for (const Problem& problem : problems) {
    // Warnings are counted once at the end, over both passes, whereas errors were added along the
    // way.
    if (problem.severity == Severity::Warning) ++report.warnings;
  }
  return report;
}

std::vector<std::string> SeveralRowsFound(const std::string& directory, const std::string& lookup,
                                          const std::vector<std::string>& queries) {
  std::vector<std::string> hints;
  std::string prefix = directory;
  if (!prefix.empty() && prefix.back() != '/' && prefix.back() != kPathSeparator) {
    prefix += kPathSeparator;
  }
  // For each key that `lookup` depends on, the queries it ran are tried again to see which of them
  // found more than one row. The result holds one hint for each such key and query, and is empty
  // when none did.
  for (const auto& [table, key] : SingleRowKeys()) {
    // "BdD_Bureau::getVehicule and BdD_Bureau::getNomInterneVehicule"
    bool needs = false;
    // Takes the names between the " and " separators one at a time; 5 is the length of that
    // separator. Whole names are compared, so BdD_Famille::LibelleFamille does not match
    // BdD_Famille::getLibelleFamille.
    for (std::size_t at = 0; at <= key.lookups.size() && !needs;) {
      const std::size_t end = std::min(key.lookups.find(" and ", at), key.lookups.size());
      needs = key.lookups.compare(at, end - at, lookup) == 0;
      at = end + 5;
    }
    if (!needs) continue;
    const std::regex readsTable("\\bFROM\\s+" + std::string(table) + "\\b", std::regex::icase);
    for (const std::string& sql : queries) {
      std::vector<std::string> values;
      // A query that reads another table, or does not fix each key column to a value, cannot be
      // tied to this key and is passed over.
      if (!std::regex_search(sql, readsTable) || !KeyValues(sql, key.columns, values)) continue;
      EngineCursor cursor;
      std::string error;
      // The query is run again to count its rows. One that cannot be opened, or that finds fewer
      // than two rows, gives no hint.
      if (!cursor.Open(directory, sql, error) || cursor.rows() < 2) continue;
      std::string file;
      for (const TableFileName& entry : TableFiles(directory)) {
        if (SameName(entry.table, table)) file = entry.file;
      }
      const KeyRows rows = RowsWithKey(prefix + file, key.columns, values, 4);
      std::string names, shown;
      for (std::size_t i = 0; i < key.columns.size(); ++i) {
        names += (i ? ", " : "") + key.columns[i];
        shown += (i ? ", '" : "'") + values[i] + "'";
      }
      hints.push_back(
          (rows.count == cursor.rows()
               ? file + " " + LinesText(rows) + " " + names + " " + shown
               : "the query found " + std::to_string(cursor.rows()) + " rows in " + file) +
          "; this lookup needs exactly one row");
    }
  }
  return hints;
}
