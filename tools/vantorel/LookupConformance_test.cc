// Tests driven by the tool's lookup table, so that every lookup of the
// library is covered by being in it: each refuses cleanly when it cannot
// query, every table and column its SQL reads is in the schema that `check`
// uses, and every exported lookup class is in the table.
#include <algorithm>
#include <cctype>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "CommandLine.h"
#include "DatabaseSchema.h"
#include "LookupSamples.h"
#include "LookupTable.h"
#include "TestHarness.h"

namespace {

// Values that let every lookup run: a text, a number, a one-element list;
// outputs start as the caller's values.
std::vector<Value> ArgumentsFor(const LookupEntry& entry) {
  std::vector<Value> values(entry.parameters.size());
  for (std::size_t i = 0; i < values.size(); ++i) {
    const bool in = entry.parameters[i].role == Role::In;
    values[i].text = in ? "X" : "caller";
    values[i].number = 1;
    values[i].flag = 7;
    values[i].list = {in ? "X" : "caller"};
  }
  return values;
}

bool Refused(const LookupEntry& entry, const CallOutcome& outcome) {
  return entry.result == ResultType::Status ? outcome.status == 0 : outcome.text.empty();
}

// The states in which an instance cannot query. Each prepares the instance,
// then starts the capture, so that only the method's own calls are seen.
struct Unusable {
  const char* name;
  bool (*prepare)(Requete_BdD& instance, const void* context);
};

struct Preparation {
  const std::string* database;
  KelEventCapture* events;
};

const Unusable kUnusable[] = {
    {"never opened",
     [](Requete_BdD&, const void* context) {
       static_cast<const Preparation*>(context)->events->clear();
       return true;
     }},
    {"closed",
     [](Requete_BdD& instance, const void* context) {
       const auto* preparation = static_cast<const Preparation*>(context);
       instance.open(*preparation->database);
       instance.close();
       preparation->events->clear();
       return true;
     }},
    {"no query object",
     [](Requete_BdD& instance, const void* context) {
       const auto* preparation = static_cast<const Preparation*>(context);
       instance.open(*preparation->database);
       // Every query object the call may try to make fails.
       KelBD48F_FailNextAllocations(0, 1000);
       preparation->events->clear();
       return true;
     }},
};

TEST(LookupConformanceTest, EveryLookupRefusesWhenItCannotQuery) {
  const TestDatabase db({{"BUR_VEH", "CODE_VEH,NOMVEH\nX,Y\n"}});
  // "SCHEMNET=" at its default, so no method may answer without the table.
  const SetupFile setup("PathBdDMoteur=" + db.path() + "\n");
  for (const LookupEntry& entry : LookupTable()) {
    for (const Unusable& state : kUnusable) {
      SCOPED_TRACE(std::string(entry.name) + ", " + state.name);
      const int databases = KelBD48F_LiveDatabases();
      std::vector<Value> values = ArgumentsFor(entry);
      CallOutcome outcome;
      {
        KelEventCapture events;
        const Preparation preparation{&db.path(), &events};
        outcome = entry.callPrepared(state.prepare, &preparation, values);
        KelBD48F_FailNextAllocations(0, 0);
        EXPECT_TRUE(Refused(entry, outcome));
        // The refusal comes before any query: no query object made, no SQL.
        for (const KelCall& call : events.events()) {
          EXPECT_NE(call.event, KelEvent::ExecQuery) << call;
          EXPECT_NE(call.event, KelEvent::TableCreated) << call;
        }
      }
      EXPECT_EQ(KelBD48F_LiveTables(), 0);
      EXPECT_EQ(KelBD48F_LiveDatabases(), databases);
    }
  }
}

// The table and the columns that one SELECT text reads: the names of its
// select list (not their aliases), its WHERE clause and its ORDER BY keys
// (aliases excepted), outside quoted literals.
struct ReadNames {
  std::string table;
  std::set<std::string> columns;
};

std::string Upper(std::string text) {
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

std::vector<std::string> Words(const std::string& sql) {
  std::vector<std::string> words;
  std::size_t i = 0;
  while (i < sql.size()) {
    const unsigned char c = static_cast<unsigned char>(sql[i]);
    if (c == '\'') {  // a literal, kept whole with its quotes
      std::size_t end = i + 1;
      while (end < sql.size()) {
        if (sql[end] == '\'' && (end + 1 >= sql.size() || sql[end + 1] != '\'')) break;
        end += sql[end] == '\'' ? 2 : 1;
      }
      words.push_back(sql.substr(i, end + 1 - i));
      i = end + 1;
    } else if (std::isalnum(c) || c == '_') {
      std::size_t end = i;
      while (end < sql.size() && (std::isalnum(static_cast<unsigned char>(sql[end])) ||
                                  sql[end] == '_' || sql[end] == '.')) {
        ++end;
      }
      words.push_back(sql.substr(i, end - i));
      i = end;
    } else if (std::isspace(c)) {
      ++i;
    } else {
      words.push_back(std::string(1, sql[i]));
      ++i;
    }
  }
  return words;
}

bool IsName(const std::string& word) {
  static const std::set<std::string> keywords = {
      "SELECT", "DISTINCT", "ALL",     "FROM",  "WHERE", "AND", "OR",   "NOT", "IN",    "IS",
      "NULL",   "LIKE",     "BETWEEN", "ORDER", "BY",    "ASC", "DESC", "AS",  "LIMIT", "COUNT"};
  const unsigned char first = static_cast<unsigned char>(word[0]);
  return (std::isalpha(first) || first == '_') && keywords.count(Upper(word)) == 0;
}

ReadNames NamesRead(const std::string& sql) {
  ReadNames read;
  const std::vector<std::string> words = Words(sql);
  std::set<std::string> aliases;
  std::size_t i = 1;  // after SELECT
  // Select list: a name, then optionally [AS] alias, then a comma or FROM.
  bool expectColumn = true;
  for (; i < words.size() && Upper(words[i]) != "FROM"; ++i) {
    const std::string& word = words[i];
    if (word == ",") {
      expectColumn = true;
    } else if (word == "*") {
      read.columns.insert("*");
    } else if (IsName(word)) {
      (expectColumn ? read.columns : aliases).insert(Upper(word));
      expectColumn = false;
    }
  }
  if (++i < words.size()) {
    std::string table = words[i];
    if (table.front() == '\'') {  // a quoted file name: its base name
      table = table.substr(1, table.size() - 2);
      table = table.substr(0, table.find('.'));
    }
    read.table = Upper(table);
  }
  for (++i; i < words.size(); ++i) {
    if (IsName(words[i]) && aliases.count(Upper(words[i])) == 0) {
      read.columns.insert(Upper(words[i]));
    }
  }
  return read;
}

TEST(LookupConformanceTest, ReadingNamesOfASelectText) {
  const ReadNames read = NamesRead(
      "SELECT DISTINCT PF PF, CODE_LGE LG FROM Pays_plt WHERE CODE_PAYS = 'A''ND x'"
      "AND (N >= 5 OR N = -1) ORDER BY LG DESC");
  EXPECT_EQ(read.table, "PAYS_PLT");
  EXPECT_EQ(read.columns, (std::set<std::string>{"PF", "CODE_LGE", "CODE_PAYS", "N"}));
  EXPECT_EQ(NamesRead("SELECT FOUR FROM 'FINDIDX.DB' WHERE CALC = 'C'").table, "FINDIDX");
}

bool HasTable(const std::string& table) {
  return std::any_of(DatabaseSchema().begin(), DatabaseSchema().end(),
                     [&](const SchemaTable& t) { return Upper(t.name) == table; });
}

const SchemaColumn* FindColumn(const std::string& table, const std::string& column) {
  for (const SchemaTable& t : DatabaseSchema()) {
    if (Upper(t.name) != table) continue;
    for (const SchemaColumn& c : t.columns) {
      if (Upper(c.name) == column) return &c;
    }
  }
  return nullptr;
}

// Arguments on the sample database for the paths that neither "X" nor the
// sample's arguments reach: a narrowing query that runs only when a wider
// one gives several rows.
struct ExtraCall {
  const char* lookup;
  std::vector<std::string> arguments;
};
const ExtraCall kExtraCalls[] = {
    {"BdD_MenuLectDef::getNomMenu", {"A71", "INJ", "TU5"}},
};

// Every table and column that each lookup's SQL texts read, as
// "TABLE.COLUMN" in upper case ("TABLE.*" for a select list of *, whose
// columns the lookup names only when it reads them), and the lookups that
// read it: each lookup run on the sample database with "X" for every input,
// with the sample's arguments that find a row (a select-list prefix takes no
// "X") and with the extra calls above.
std::map<std::string, std::set<std::string>> ColumnsReadByTheLookups() {
  const std::string sample = VANTOREL_SOURCE_SAMPLE_DATABASE;
  const SetupFile setup("PathBdDMoteur=" + sample + "\n");
  std::map<std::string, std::set<std::string>> readers;
  for (const LookupEntry& entry : LookupTable()) {
    SCOPED_TRACE(entry.name);
    std::vector<Value> values = ArgumentsFor(entry);
    std::vector<Value> found;
    std::string error;
    EXPECT_TRUE(SampleInputs(entry, found, error)) << error;
    KelEventCapture events;
    entry.call(sample, values);
    entry.call(sample, found);
    for (const ExtraCall& extra : kExtraCalls) {
      if (extra.lookup != std::string(entry.name)) continue;
      std::vector<Value> arguments;
      EXPECT_TRUE(BindArguments(entry, extra.arguments, true, arguments, error)) << error;
      entry.call(sample, arguments);
    }
    const StringArray queries = events.queries();
    EXPECT_FALSE(queries.empty());
    for (const std::string& sql : queries) {
      const ReadNames read = NamesRead(sql);
      for (const std::string& column : read.columns) {
        readers[read.table + "." + column].insert(entry.name);
      }
    }
  }
  return readers;
}

// The lookups a schema column names, one by one.
std::vector<std::string> ReadBy(const SchemaColumn& column) {
  std::vector<std::string> names;
  std::istringstream list(column.readBy);
  std::string name;
  while (std::getline(list, name, ',')) {
    name.erase(0, name.find_first_not_of(' '));
    names.push_back(name);
  }
  return names;
}

// The schema that `check` uses lists exactly what the lookups read: every
// column their SQL reads, naming each lookup that reads it, and nothing else.
TEST(LookupConformanceTest, SchemaListsExactlyWhatTheLookupsRead) {
  const std::map<std::string, std::set<std::string>> readers = ColumnsReadByTheLookups();
  for (const auto& [column, lookups] : readers) {
    const std::size_t dot = column.find('.');
    if (column.substr(dot + 1) == "*") {
      EXPECT_TRUE(HasTable(column.substr(0, dot))) << column << ": no such table in the schema";
      continue;
    }
    const SchemaColumn* found = FindColumn(column.substr(0, dot), column.substr(dot + 1));
    ASSERT_NE(found, nullptr) << column << " is not in the schema";
    for (const std::string& lookup : lookups) {
      EXPECT_NE(std::string(found->readBy).find(lookup), std::string::npos)
          << column << " does not name " << lookup;
    }
  }
  for (const SchemaTable& table : DatabaseSchema()) {
    for (const SchemaColumn& column : table.columns) {
      const std::string name = Upper(table.name) + "." + Upper(column.name);
      const auto readsIt = [&](const std::string& key, const std::string& lookup) {
        const auto read = readers.find(key);
        return read != readers.end() && read->second.count(lookup) == 1;
      };
      for (const std::string& lookup : ReadBy(column)) {
        EXPECT_TRUE(readsIt(name, lookup) || readsIt(Upper(table.name) + ".*", lookup))
            << name << " names " << lookup << ", which does not read it";
      }
    }
  }
}

// Where the tool takes a lookup's arguments from (to try it on the rows of a
// table) is where the lookup looks them up: each column is in the schema,
// read by that lookup, and each text argument that the lookup compares in
// its SQL on that table is compared with the column its source names. Only the lookups that take
// an SQL text have no source.
TEST(LookupConformanceTest, ArgumentSourcesAreTheColumnsTheArgumentsAreComparedWith) {
  const std::string sample = VANTOREL_SOURCE_SAMPLE_DATABASE;
  const SetupFile setup("PathBdDMoteur=" + sample + "\n");
  const std::regex comparison("([A-Za-z_][A-Za-z_0-9]*) *= *'vantorel-argument-([0-9]+)'");
  for (const LookupEntry& entry : LookupTable()) {
    SCOPED_TRACE(entry.name);
    std::vector<std::size_t> inputs;
    for (std::size_t p = 0; p < entry.parameters.size(); ++p) {
      if (entry.parameters[p].role == Role::In) inputs.push_back(p);
    }
    if (entry.source.table == nullptr) {
      EXPECT_TRUE(std::any_of(inputs.begin(), inputs.end(), [&](std::size_t p) {
        return std::string(entry.parameters[p].name) == "p_sSql";
      })) << "no argument source, and no SQL text to take";
      continue;
    }
    ASSERT_EQ(entry.source.columns.size(), inputs.size());
    std::vector<Value> values = ArgumentsFor(entry);
    for (std::size_t i = 0; i < inputs.size(); ++i) {
      const std::string column = entry.source.columns[i];
      const std::string sentinel = "vantorel-argument-" + std::to_string(i);
      values[inputs[i]].text = column.empty() ? "" : sentinel;
      values[inputs[i]].list = {sentinel};
      if (column.empty()) continue;
      const SchemaColumn* found = FindColumn(Upper(entry.source.table), Upper(column));
      ASSERT_NE(found, nullptr) << entry.source.table << "." << column << " is not in the schema";
      EXPECT_NE(std::string(found->readBy).find(entry.name), std::string::npos)
          << entry.source.table << "." << column << " is not read by the lookup";
    }
    KelEventCapture events;
    entry.call(sample, values);
    std::size_t compared = 0;
    for (const std::string& sql : events.queries()) {
      // The compatibility check also reads depend, through another lookup.
      if (NamesRead(sql).table != Upper(entry.source.table)) continue;
      for (std::sregex_iterator match(sql.begin(), sql.end(), comparison), end; match != end;
           ++match) {
        const std::size_t i = std::stoul((*match)[2]);
        ASSERT_LT(i, inputs.size());
        ++compared;
        EXPECT_EQ(Upper((*match)[1]), Upper(entry.source.columns[i]))
            << "argument " << i + 1 << " is compared with " << (*match)[1] << " in " << sql;
      }
    }
    const bool takesText = std::any_of(inputs.begin(), inputs.end(), [&](std::size_t p) {
      return entry.parameters[p].type != ValueType::Number;
    });
    EXPECT_TRUE(compared > 0 || !takesText) << "no argument is compared with its column";
  }
}

TEST(LookupConformanceTest, EveryExportedLookupClassIsInTheToolsTable) {
  std::istringstream classes(VANTOREL_LOOKUP_CLASSES);
  std::string name;
  int count = 0;
  while (std::getline(classes, name, ',')) {
    ++count;
    const std::string prefix = name + "::";
    const bool listed =
        std::any_of(LookupTable().begin(), LookupTable().end(), [&](const LookupEntry& entry) {
          return std::string(entry.name).compare(0, prefix.size(), prefix) == 0;
        });
    EXPECT_TRUE(listed) << name << " has no entry in the tool's lookup table";
  }
  EXPECT_GT(count, 0);
}

}  // namespace
