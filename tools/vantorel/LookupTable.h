// The table of every lookup that the tool can run: for each, its name, what
// it is for, its parameters with their roles and types, and the adapter that
// calls it on a fresh instance opened on a database directory.
//
//   const LookupEntry* entry = FindLookup("BdD_Bureau::getVehicule");
//   std::vector<Value> values(entry->parameters.size());
//   values[0].text = "0A";
//   CallOutcome outcome = entry->call(databaseDirectory, values);
//   // outcome.status: the method's result; values[1].text: the name
//
// A new lookup is one entry in LookupTable.cc; its roles and types come from
// the method's signature (see LookupCall.h), and where its arguments are
// found in the tables is stated beside its parameter names.
#ifndef VANTOREL_TOOLS_VANTOREL_LOOKUPTABLE_H_
#define VANTOREL_TOOLS_VANTOREL_LOOKUPTABLE_H_

#include <memory>
#include <string>
#include <vector>

#include "Requete_BdD.h"
#include "VantorelApi.h"

enum class Role { In, Out };
// Text: a string; Number: a long in, an int out; List: a string array.
enum class ValueType { Text, Number, List };
// Status: the method returns an int (1 found, 0 not, as a rule); Text: it
// returns a string, empty when nothing was found.
enum class ResultType { Status, Text };

struct ParameterInfo {
  const char* name;
  Role role;
  ValueType type;
};

// One parameter's value; only the member of the parameter's type is used.
// Out-parameters start as "", 0 and an empty list.
struct Value {
  std::string text;
  long number = 0;
  int flag = 0;
  StringArray list;
};

struct CallOutcome {
  bool opened = false;  // false: no database handle could be made, nothing ran
  int status = 0;       // the result of a Status method
  std::string text;     // the result of a Text method
};

// Puts a fresh instance into the state a call needs (opened on a database,
// say); false when it could not, and the method is then not called.
using PrepareInstance = bool (*)(Requete_BdD& instance, const void* context);

// Where the input arguments of a lookup are found in the database: a table
// and, for each input parameter in order, the column whose values it takes
// ("" for one that is always the empty text); a list parameter takes a list
// of one value. With it the tool can try a lookup on the rows of a table.
struct ArgumentSource {
  const char* table = nullptr;  // nullptr: its arguments are not values of a table
  std::vector<const char*> columns;
};

struct LookupEntry {
  const char* name;                       // "CLASS::METHOD", as typed on the command line
  const char* summary;                    // one line: what it answers, from which table
  std::vector<ParameterInfo> parameters;  // in the method's order
  ResultType result;
  // Makes an instance, opens it on the directory, calls the method with one
  // Value per parameter (outputs written back into them).
  CallOutcome (*call)(const std::string& database, std::vector<Value>& values);
  // The same on an instance that `prepare` readied instead of opening it
  // (never opened, opened then closed, ...): outcome.opened is its answer.
  CallOutcome (*callPrepared)(PrepareInstance prepare, const void* context,
                              std::vector<Value>& values);
  // A fresh instance of the lookup's class, not opened, and the method
  // called on such an instance that the caller opened and keeps from one
  // call to the next (outcome.opened is always true).
  std::shared_ptr<Requete_BdD> (*make)();
  CallOutcome (*callOn)(Requete_BdD& instance, std::vector<Value>& values);
  // Whether the input lists go together element by element (element i of
  // each describes one thing), so that they must have one length.
  bool parallelLists;
  ArgumentSource source;
};

// The entry, its input lists going together element by element:
//   ParallelLists(MakeLookup<&BdD_Compatibilite::checkCompatibility>(...))
LookupEntry ParallelLists(LookupEntry entry);

// Every lookup, in the order that `vantorel list` shows them.
const std::vector<LookupEntry>& LookupTable();
// The entry of that name, or nullptr.
const LookupEntry* FindLookup(const std::string& name);

#endif  // VANTOREL_TOOLS_VANTOREL_LOOKUPTABLE_H_
