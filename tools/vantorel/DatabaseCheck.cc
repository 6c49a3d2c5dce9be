#include "DatabaseCheck.h"

#include <algorithm>
#include <map>

#include "Console.h"
#include "DatabaseSchema.h"
#include "EngineQuery.h"

namespace {

std::string Upper(std::string text) {
  for (char& c : text) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return text;
}

bool IsTableFile(const std::string& name) {
  return name.size() > 4 && Upper(name.substr(name.size() - 4)) == ".CSV";
}

std::string TypeNames(unsigned types) {
  std::string names;
  const std::pair<unsigned, const char*> all[] = {
      {kSchemaText, "text"}, {kSchemaNumber, "number"}, {kSchemaLogical, "logical"}};
  for (const auto& [bit, name] : all) {
    if (types & bit) names += (names.empty() ? "" : " or ") + std::string(name);
  }
  return names;
}

unsigned TypeBit(const std::string& type) {
  if (type == "text") return kSchemaText;
  if (type == "number") return kSchemaNumber;
  if (type == "logical") return kSchemaLogical;
  return 0;
}

// The SQL that names a file of the directory as a table.
std::string SelectAllFrom(const std::string& file) {
  std::string quoted;
  for (char c : file) quoted += c == '\'' ? "''" : std::string(1, c);
  return "SELECT * FROM '" + quoted + "'";
}

// "BdD_IntName, BdD_JDD, BdD_Dovuza": the classes whose lookups read the table.
std::string ReadingClasses(const SchemaTable& table) {
  std::vector<std::string> classes;
  for (const SchemaColumn& column : table.columns) {
    const std::string readers = column.readBy;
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

struct TableFile {
  std::string name;     // file name
  bool parsed = false;  // the engine read it
  std::vector<QueryColumn> columns;
};

void CheckColumns(const SchemaTable& table, const TableFile& file, const std::string& where,
                  std::vector<std::string>& problems) {
  for (const SchemaColumn& wanted : table.columns) {
    const auto found = std::find_if(
        file.columns.begin(), file.columns.end(),
        [&](const QueryColumn& column) { return Upper(column.name) == Upper(wanted.name); });
    if (found == file.columns.end()) {
      problems.push_back(where + ":1: no column " + wanted.name + " (" + TypeNames(wanted.types) +
                         "), read by " + wanted.readBy);
    } else if (!(TypeBit(found->type) & wanted.types)) {
      problems.push_back(where + ":1: column " + found->name + " is " + found->type + "; " +
                         wanted.readBy + " need" +
                         (std::string(wanted.readBy).find(',') == std::string::npos ? "s " : " ") +
                         TypeNames(wanted.types));
    }
  }
}

}  // namespace

DatabaseReport CheckDatabase(const std::string& directory) {
  DatabaseReport report;
  std::vector<std::string>& problems = report.problems;
  std::vector<std::string> names;
  std::string reason;
  if (!ListDirectory(directory, names, reason)) {
    problems.push_back(directory + ":1: cannot read the directory: " + reason);
    return report;
  }
  std::sort(names.begin(), names.end());
  std::string prefix = directory;
  if (!prefix.empty() && prefix.back() != '/' && prefix.back() != kPathSeparator) {
    prefix += kPathSeparator;
  }

  // Every table file parses; its columns are kept for the schema check.
  std::multimap<std::string, TableFile> files;  // by upper-case table name
  for (const std::string& name : names) {
    if (!IsTableFile(name)) continue;
    ++report.tableFiles;
    TableFile file;
    file.name = name;
    QueryResult result;
    std::string error;
    file.parsed = RunEngineQuery(directory, SelectAllFrom(name), result, error);
    if (file.parsed) {
      file.columns = result.columns;
    } else {
      problems.push_back(error.empty() ? prefix + name + ":1: the engine cannot read it" : error);
    }
    files.emplace(Upper(name.substr(0, name.size() - 4)), file);
  }

  // Every table and column the lookups read is there with a fitting type.
  for (const SchemaTable& table : DatabaseSchema()) {
    const auto [first, last] = files.equal_range(Upper(table.name));
    if (first == last) {
      problems.push_back(prefix + table.name + ".csv:1: no table " + table.name + ", read by " +
                         ReadingClasses(table));
      continue;
    }
    if (std::next(first) != last) {
      problems.push_back(prefix + std::next(first)->second.name + ":1: table " + table.name +
                         " is also given by " + first->second.name + "; keep one file per table");
      continue;
    }
    if (first->second.parsed) {
      CheckColumns(table, first->second, prefix + first->second.name, problems);
    }
  }
  return report;
}
