// Tests driven by the tool's lookup table, so that every lookup of the
// library is covered by being in it: each refuses cleanly when it cannot
// query, every table and column its SQL reads is in the schema that `check`
// uses, and every exported lookup class is in the table.
#include <algorithm>
#include <cctype>
#include <set>
#include <sstream>
#include <string>
#include <vector>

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

const SchemaColumn* FindColumn(const std::string& table, const std::string& column) {
  for (const SchemaTable& t : DatabaseSchema()) {
    if (Upper(t.name) != table) continue;
    for (const SchemaColumn& c : t.columns) {
      if (Upper(c.name) == column) return &c;
    }
  }
  return nullptr;
}

TEST(LookupConformanceTest, SchemaHoldsEveryTableAndColumnTheLookupsRead) {
  const std::string sample = VANTOREL_SOURCE_SAMPLE_DATABASE;
  const SetupFile setup("PathBdDMoteur=" + sample + "\n");
  for (const LookupEntry& entry : LookupTable()) {
    SCOPED_TRACE(entry.name);
    // With "X" for every input, and with the sample's arguments that find a
    // row (a select-list prefix takes no "X"): the texts of both calls.
    std::vector<Value> values = ArgumentsFor(entry);
    std::vector<Value> found;
    std::string error;
    ASSERT_TRUE(SampleInputs(entry, found, error)) << error;
    KelEventCapture events;
    entry.call(sample, values);
    entry.call(sample, found);
    const StringArray queries = events.queries();
    EXPECT_FALSE(queries.empty());
    for (const std::string& sql : queries) {
      SCOPED_TRACE(sql);
      const ReadNames read = NamesRead(sql);
      for (const std::string& column : read.columns) {
        const SchemaColumn* found = FindColumn(read.table, column);
        ASSERT_NE(found, nullptr) << read.table << "." << column << " is not in the schema";
        EXPECT_NE(std::string(found->readBy).find(entry.name), std::string::npos)
            << read.table << "." << column << " does not name " << entry.name;
      }
    }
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
