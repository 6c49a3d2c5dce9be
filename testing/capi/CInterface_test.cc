// The C interface (VantorelC.h) against the exported classes. Driven by the
// tool's table of lookups: every lookup answers through its C functions as
// through its class (result, outputs, trace messages and engine calls in one
// sequence) in every state an instance can be in, and the interface holds
// exactly the table's lookups and a handle with its five functions per
// class. Then the rules of the interface itself: misuse, the life of
// outputs, the version and the trace sink.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <fstream>
#include <functional>
#include <limits>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "CLookupTable.h"
#include "LookupSamples.h"
#include "LookupTable.h"
#include "ProcessMemory.h"
#include "TestHarness.h"
#include "VantorelC.h"

namespace {

using vantorel_c_call::Kind;

std::string KindName(Kind kind) {
  switch (kind) {
    case Kind::TextIn:
      return "text in";
    case Kind::TextOut:
      return "text out";
    case Kind::Number:
      return "number in";
    case Kind::Flag:
      return "number out";
    case Kind::ListIn:
      return "list in";
    case Kind::ListOut:
      return "list out";
  }
  return "?";
}

std::string KindName(const ParameterInfo& parameter) {
  const bool in = parameter.role == Role::In;
  switch (parameter.type) {
    case ValueType::Text:
      return in ? "text in" : "text out";
    case ValueType::Number:
      return in ? "number in" : "number out";
    case ValueType::List:
      return in ? "list in" : "list out";
  }
  return "?";
}

// The functions that the module-definition file made from VantorelC.h lists.
std::set<std::string> ModuleDefinitionNames() {
  std::ifstream def(VANTOREL_C_INTERFACE_DEF);
  std::set<std::string> names;
  std::string line;
  bool exports = false;
  while (def >> line) {
    if (exports) names.insert(line);
    exports = exports || line == "EXPORTS";
  }
  return names;
}

TEST(CInterfaceTest, HoldsExactlyTheLookupsOfTheToolsTable) {
  std::set<std::string> expected = {"vantorel_version", "vantorel_set_trace_sink",
                                    "vantorel_reload_trace_settings"};
  std::set<std::string> classes = {"Requete_BdD"};
  for (const LookupEntry& entry : LookupTable()) {
    SCOPED_TRACE(entry.name);
    const CLookup* lookup = FindCLookup(entry.name);
    ASSERT_NE(lookup, nullptr) << "no function of the C interface";
    const std::string name = entry.name;
    classes.insert(name.substr(0, name.find("::")));
    expected.insert(lookup->functions.begin(), lookup->functions.end());
    std::vector<std::string> parameters;
    for (const ParameterInfo& parameter : entry.parameters)
      parameters.push_back(KindName(parameter));
    if (entry.result == ResultType::Text) parameters.push_back("text out");
    std::vector<std::string> kinds;
    for (Kind kind : lookup->kinds) kinds.push_back(KindName(kind));
    EXPECT_EQ(kinds, parameters);
  }
  // Each of the table's names found, as many lookups as entries: one each.
  EXPECT_EQ(CLookupTable().size(), LookupTable().size());
  for (const std::string& name : classes) {
    for (const char* function : {"create", "destroy", "open", "isOpen", "close"}) {
      expected.insert("vantorel_" + name + "_" + function);
    }
  }
  EXPECT_EQ(ModuleDefinitionNames(), expected);
}

// How often the name `word` stands in `text` followed by `next`.
std::size_t Occurrences(const std::string& text, const std::string& word, char next) {
  const auto identifier = [](char c) {
    return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_';
  };
  std::size_t count = 0;
  for (std::size_t at = text.find(word); at != std::string::npos;
       at = text.find(word, at + word.size())) {
    const std::size_t end = at + word.size();
    count += (at == 0 || !identifier(text[at - 1])) && end < text.size() && text[end] == next;
  }
  return count;
}

// The classes of VantorelClasses.h call the interface's functions, which the
// compiler checks; that each lookup has its method there is checked here:
// each class makes its handle once, each lookup function is called once.
TEST(CInterfaceTest, TheClassesOverItHaveAMethodForEveryLookup) {
  std::ifstream file(VANTOREL_CLASSES_HEADER);
  std::ostringstream text;
  text << file.rdbuf();
  const std::string header = text.str();
  ASSERT_FALSE(header.empty()) << VANTOREL_CLASSES_HEADER;
  std::set<std::string> classes = {"Requete_BdD"};
  for (const CLookup& lookup : CLookupTable()) {
    const std::string name = lookup.name;
    classes.insert(name.substr(0, name.find("::")));
    for (const std::string& function : lookup.functions) {
      EXPECT_EQ(Occurrences(header, function, ','), 1u) << function;
    }
  }
  for (const std::string& name : classes) {
    EXPECT_EQ(Occurrences(header, "VANTOREL_CLASS_HANDLE(" + name, ')'), 1u) << name;
  }
}

// The states an instance can be in, reached alike on an instance of a class
// and on a handle.
template <class Instance>
bool Opened(Instance& instance, const void* database) {
  return instance.open(*static_cast<const std::string*>(database)) == 1;
}
template <class Instance>
bool NeverOpened(Instance&, const void*) {
  return true;
}
template <class Instance>
bool Closed(Instance& instance, const void* database) {
  instance.open(*static_cast<const std::string*>(database));
  instance.close();
  return true;
}
template <class Instance>
bool WithoutQueryObject(Instance& instance, const void* database) {
  instance.open(*static_cast<const std::string*>(database));
  KelBD48F_FailNextAllocations(0, 1000);
  return true;
}

struct State {
  const char* name;
  PrepareInstance forClass;
  PrepareHandle forHandle;
};

const State kStates[] = {
    {"opened", Opened<Requete_BdD>, Opened<CInstance>},
    {"never opened", NeverOpened<Requete_BdD>, NeverOpened<CInstance>},
    {"closed", Closed<Requete_BdD>, Closed<CInstance>},
    {"no query object", WithoutQueryObject<Requete_BdD>, WithoutQueryObject<CInstance>},
};

// What one call showed.
struct Answer {
  CallOutcome outcome;
  std::vector<Value> values;
  StringArray log;  // trace messages and engine calls, in order
};

template <class Call>
Answer Observe(std::vector<Value> values, Call&& call) {
  Answer answer;
  {
    CallLog log;
    answer.outcome = call(answer.values = std::move(values));
    KelBD48F_FailNextAllocations(0, 0);
    answer.log = log.lines();
  }
  return answer;
}

std::string Describe(const std::vector<Value>& values) {
  std::ostringstream text;
  for (const Value& value : values) {
    text << "[\"" << value.text << "\" " << value.number << " " << value.flag << " {";
    for (const std::string& element : value.list) text << "\"" << element << "\" ";
    text << "}] ";
  }
  return text.str();
}

// Inputs for a case: the sample's, or "X", 1 and { "X" } that find nothing;
// outputs starting as the tool starts them or with values of the caller's.
std::vector<Value> Inputs(const LookupEntry& entry, bool sample, bool callerOutputs) {
  std::vector<Value> values;
  std::string error;
  EXPECT_TRUE(SampleInputs(entry, values, error)) << error;
  for (std::size_t p = 0; p < values.size(); ++p) {
    const bool in = entry.parameters[p].role == Role::In;
    if (in && !sample) {
      values[p].text = "X";
      values[p].number = 1;
      values[p].list = {"X"};
    }
    if (!in && callerOutputs) {
      values[p].text = "caller";
      values[p].flag = 7;
      values[p].list = {"caller", "x"};
    }
  }
  return values;
}

TEST(CInterfaceTest, EveryLookupAnswersThroughItsFunctionsAsThroughItsClass) {
  const std::string database = SampleDatabase();
  // The compatibility check opens a connection of its own on the set-up's path.
  const SetupFile setup("PathBdDMoteur=" + database + "\n");
  for (const LookupEntry& entry : LookupTable()) {
    const CLookup* lookup = FindCLookup(entry.name);
    ASSERT_NE(lookup, nullptr) << entry.name;
    for (const State& state : kStates) {
      for (const bool sample : {true, false}) {
        for (const bool callerOutputs : {false, true}) {
          SCOPED_TRACE(std::string(entry.name) + ", " + state.name +
                       (sample ? ", sample inputs" : ", inputs that find nothing") +
                       (callerOutputs ? ", outputs holding values" : ""));
          const std::vector<Value> values = Inputs(entry, sample, callerOutputs);
          const Answer byClass = Observe(values, [&](std::vector<Value>& v) {
            return entry.callPrepared(state.forClass, &database, v);
          });
          const Answer byFunctions = Observe(values, [&](std::vector<Value>& v) {
            return lookup->callPrepared(state.forHandle, &database, v);
          });
          EXPECT_EQ(byFunctions.outcome.opened, byClass.outcome.opened);
          if (entry.result == ResultType::Status) {
            EXPECT_EQ(byFunctions.outcome.status, byClass.outcome.status);
          } else {
            EXPECT_EQ(byFunctions.outcome.text, byClass.outcome.text);
            EXPECT_EQ(byFunctions.outcome.status, 1);
          }
          EXPECT_EQ(Describe(byFunctions.values), Describe(byClass.values));
          EXPECT_EQ(byFunctions.log, byClass.log);
          EXPECT_EQ(KelBD48F_LiveTables(), 0);
          if (sample && state.forClass == kStates[0].forClass) {  // its queries ran, both ways
            EXPECT_TRUE(std::any_of(
                byFunctions.log.begin(), byFunctions.log.end(),
                [](const std::string& line) { return line.compare(0, 10, "ExecQuery(") == 0; }));
          }
        }
      }
    }
  }
}

// A handle of BdD_Bureau opened on a database, destroyed with the object.
class Bureau {
 public:
  explicit Bureau(const std::string& database) : m_handle(vantorel_BdD_Bureau_create()) {
    vantorel_BdD_Bureau_open(m_handle, database.data(), static_cast<uint32_t>(database.size()));
  }
  ~Bureau() { vantorel_BdD_Bureau_destroy(m_handle); }
  Bureau(const Bureau&) = delete;
  Bureau& operator=(const Bureau&) = delete;
  vantorel_BdD_Bureau* get() const { return m_handle; }

 private:
  vantorel_BdD_Bureau* m_handle;
};

std::string Text(const char* data, uint32_t size) {
  return std::string(data, size);
}

TEST(CInterfaceTest, AMisusedCallAnswersZeroChangesNoOutputAndCallsNothing) {
  const TestDatabase db({{"BUR_VEH", "CODE_VEH,NOMVEH\n0A,Arvela\n"},
                         {"Pays_plt", "CODE_PAY,PF,CODE_LGE\nFR,PF_FR,FR\n"}});
  const Bureau bureau(db.path());
  vantorel_BdD_Compatibilite* check = vantorel_BdD_Compatibilite_create();
  vantorel_BdD_PaysPlt* countries = vantorel_BdD_PaysPlt_create();
  vantorel_BdD_Compatibilite_open(check, db.path().data(), static_cast<uint32_t>(db.path().size()));
  vantorel_BdD_PaysPlt_open(countries, db.path().data(), static_cast<uint32_t>(db.path().size()));

  static const char* const kOne[] = {"INJ"};
  static const uint32_t kOneSize[] = {3};
  static const char* const kNullItem[] = {nullptr};
  const char* text = "keep";
  uint32_t size = 4;
  int32_t flag = 7;
  const char* const* items = kOne;
  const uint32_t* sizes = kOneSize;
  uint32_t count = 1;
  const auto compatibility = [&](const char* const* ieas, const uint32_t* ieaSizes,
                                 uint32_t ieaCount, const char** files, int32_t* downloadable) {
    return vantorel_BdD_Compatibilite_checkCompatibility(check, "A71", 3, ieas, ieaSizes, ieaCount,
                                                         kOne, kOneSize, 1, kOne, kOneSize, 1, kOne,
                                                         kOneSize, 1, files, &size, downloadable);
  };
  struct Case {
    const char* name;
    std::function<int32_t()> call;
  };
  const std::vector<Case> cases = {
      {"no handle",
       [&] { return vantorel_BdD_Bureau_getVehicule(nullptr, "0A", 2, &text, &size); }},
      {"no handle to open", [&] { return vantorel_BdD_Bureau_open(nullptr, db.path().data(), 1); }},
      {"no handle to ask", [&] { return vantorel_BdD_Bureau_isOpen(nullptr); }},
      {"no handle to close", [&] { return vantorel_BdD_Bureau_close(nullptr); }},
      {"no text of size 2",
       [&] { return vantorel_BdD_Bureau_getVehicule(bureau.get(), nullptr, 2, &text, &size); }},
      {"no path of size 1", [&] { return vantorel_BdD_Bureau_open(bureau.get(), nullptr, 1); }},
      {"no output pointer",
       [&] { return vantorel_BdD_Bureau_getVehicule(bureau.get(), "0A", 2, nullptr, &size); }},
      {"no output size",
       [&] { return vantorel_BdD_Bureau_getVehicule(bureau.get(), "0A", 2, &text, nullptr); }},
      {"an output starting as no text of size 4",
       [&] {
         const char* none = nullptr;
         const int32_t result =
             vantorel_BdD_Bureau_getVehicule(bureau.get(), "0A", 2, &none, &size);
         return result == 0 && none == nullptr ? 0 : 1;
       }},
      {"no items of a list of 1",
       [&] { return compatibility(nullptr, kOneSize, 1, &text, &flag); }},
      {"no sizes of a list of 1", [&] { return compatibility(kOne, nullptr, 1, &text, &flag); }},
      {"no text for an item of size 3",
       [&] { return compatibility(kNullItem, kOneSize, 1, &text, &flag); }},
      {"no number output", [&] { return compatibility(kOne, kOneSize, 1, &text, nullptr); }},
      {"no list output",
       [&] { return vantorel_BdD_PaysPlt_getListePays(countries, nullptr, &sizes, &count); }},
      {"a list output starting with no items",
       [&] {
         const char* const* none = nullptr;
         const int32_t result = vantorel_BdD_PaysPlt_getListePays(countries, &none, &sizes, &count);
         return result == 0 && none == nullptr ? 0 : 1;
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CallLog log;
    EXPECT_EQ(c.call(), 0);
    EXPECT_EQ(Text(text, size), "keep");
    EXPECT_EQ(flag, 7);
    EXPECT_EQ(items, kOne);
    EXPECT_EQ(sizes, kOneSize);
    EXPECT_EQ(count, 1u);
    EXPECT_EQ(log.lines(), StringArray());
  }
  // A number the library's long cannot hold (a long of 32 bits only).
  if (std::numeric_limits<long>::max() < std::numeric_limits<int64_t>::max()) {
    vantorel_BdD_Dovuza* dovuza = vantorel_BdD_Dovuza_create();
    CallLog log;
    EXPECT_EQ(vantorel_BdD_Dovuza_getPhraseCodeErreur_long(dovuza, int64_t{1} << 40, &text, &size),
              0);
    EXPECT_EQ(Text(text, size), "keep");
    EXPECT_EQ(log.lines(), StringArray());
    vantorel_BdD_Dovuza_destroy(dovuza);
  }
  vantorel_BdD_Bureau_destroy(nullptr);
  vantorel_BdD_Compatibilite_destroy(check);
  vantorel_BdD_PaysPlt_destroy(countries);
}

TEST(CInterfaceTest, OutputsLastUntilTheNextCallOnTheirHandleAndMayBePassedBackIn) {
  const TestDatabase db(
      {{"BUR_VEH", "CODE_VEH,NOMVEH\n0A,Arvela\n4E,Est\xe9rel\n"},
       {"BUR_LANG",
        "CODE_LANG,LANGUE\nFR,Fran\xe7"
        "ais\n"},
       {"Pays_plt", "CODE_PAY,PF,CODE_LGE\nFR,PF_FR,FR\nCH,PF_CH,FR\nCH,PF_CH,DE\n"}});
  const Bureau bureau(db.path());
  const Bureau other(db.path());
  const char* name = nullptr;
  uint32_t nameSize = 0;
  const char* otherName = nullptr;
  uint32_t otherSize = 0;

  ASSERT_EQ(vantorel_BdD_Bureau_getVehicule(bureau.get(), "0A", 2, &name, &nameSize), 1);
  EXPECT_EQ(Text(name, nameSize), "Arvela");
  EXPECT_EQ(name[nameSize], '\0');
  // Calls on another handle leave it as it is.
  ASSERT_EQ(vantorel_BdD_Bureau_getVehicule(other.get(), "4E", 2, &otherName, &otherSize), 1);
  ASSERT_EQ(vantorel_BdD_Bureau_getVehicule(other.get(), "ZZ", 2, &otherName, &otherSize), 0);
  EXPECT_EQ(Text(name, nameSize), "Arvela");

  // An output as the starting value of the same output: a method that
  // leaves it unchanged (a closed instance) gives it back.
  vantorel_BdD_Bureau_close(other.get());
  otherName = name;
  otherSize = nameSize;
  EXPECT_EQ(vantorel_BdD_Bureau_getVehicule(other.get(), "0A", 2, &otherName, &otherSize), 0);
  EXPECT_EQ(Text(otherName, otherSize), "Arvela");

  // An output as the input of the next call on its handle.
  const char* language = nullptr;
  uint32_t languageSize = 0;
  ASSERT_EQ(vantorel_BdD_Bureau_getLangue(bureau.get(), "FR", 2, &language, &languageSize), 1);
  const char* code = "starting value";
  uint32_t codeSize = 14;
  ASSERT_EQ(vantorel_BdD_Bureau_getCodeJava(bureau.get(), &code, &codeSize, language, languageSize),
            1);
  EXPECT_EQ(Text(code, codeSize), "FR");

  // A list returned, then its elements as inputs and the list itself as the
  // starting value of the next list, in one call.
  vantorel_BdD_PaysPlt* countries = vantorel_BdD_PaysPlt_create();
  vantorel_BdD_PaysPlt_open(countries, db.path().data(), static_cast<uint32_t>(db.path().size()));
  const char* const* items = nullptr;
  const uint32_t* sizes = nullptr;
  uint32_t count = 0;
  ASSERT_EQ(vantorel_BdD_PaysPlt_getListePays(countries, &items, &sizes, &count), 1);
  ASSERT_EQ(count, 2u);
  EXPECT_EQ(Text(items[1], sizes[1]), "CH");
  ASSERT_EQ(vantorel_BdD_PaysPlt_getListeLanguesPourUnPays(countries, items[1], sizes[1], items[0],
                                                           sizes[0], &items, &sizes, &count),
            1);
  ASSERT_EQ(count, 2u);
  EXPECT_EQ(Text(items[0], sizes[0]), "FR");
  EXPECT_EQ(Text(items[1], sizes[1]), "DE");
  vantorel_BdD_PaysPlt_destroy(countries);
}

// A handle keeps the room of its outputs from call to call: a starting
// value is copied into what the handle held two calls before, which may be
// of its size or the same text. Each starting value comes back, exactly, from
// a method that leaves its out-parameters unchanged (a closed instance).
TEST(CInterfaceTest, AStartingValueComesBackWhateverTheHandleHeldBefore) {
  const TestDatabase db({{"BUR_VEH", "CODE_VEH,NOMVEH\n0A,Arvela\n"}});
  const Bureau bureau(db.path());
  vantorel_BdD_Bureau_close(bureau.get());
  struct Case {
    const char* name;
    std::string text;  // the starting value, when not the last answer
    bool passBack;     // the last call's output passed back as it came
  };
  const std::vector<Case> cases = {
      {"a text", "Arvela", false},
      {"the last answer passed back", "", true},
      {"the same size, another text", "Arvelx", false},
      {"the same size again, another text", "xrvela", false},
      {"a NUL inside", std::string("Ar\0ela", 6), false},
      {"passed back again", "", true},
      {"the text the handle held", "Arvelx", false},
      {"empty", "", false},
      {"shorter", "Ar", false},
      {"longer than a short string", "Arvela, the long name of a vehicle", false},
  };
  const char* text = nullptr;
  uint32_t size = 0;
  std::string expected;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (!c.passBack) {
      text = c.text.data();
      size = static_cast<uint32_t>(c.text.size());
      expected = c.text;
    }
    EXPECT_EQ(vantorel_BdD_Bureau_getVehicule(bureau.get(), "0A", 2, &text, &size), 0);
    EXPECT_EQ(Text(text, size), expected);
    EXPECT_EQ(text[size], '\0');
  }
}

TEST(CInterfaceTest, ADestroyedHandleLeavesNoRoomOfALargeCallToTheNext) {
  // A handle's storage goes to a handle made after it, without the room of
  // a long input or output.
  if (!AllocationsCounted()) GTEST_SKIP() << "the sanitizer's allocator keeps the counts";
  const TestDatabase db({{"BUR_VEH", "CODE_VEH,NOMVEH\n0A," + std::string(200000, 'n') + "\n"}});
  const std::string code(200000, 'c');
  const char* name = nullptr;
  uint32_t size = 0;
  { EXPECT_EQ(vantorel_BdD_Bureau_getVehicule(Bureau(db.path()).get(), "ZZ", 2, &name, &size), 0); }
  const HeldMemory before = MemoryHeld();
  {
    const Bureau bureau(db.path());
    ASSERT_EQ(vantorel_BdD_Bureau_getVehicule(bureau.get(), "0A", 2, &name, &size), 1);
    EXPECT_EQ(size, 200000u);
    EXPECT_EQ(vantorel_BdD_Bureau_getVehicule(bureau.get(), code.data(), 200000, &name, &size), 0);
  }
  const HeldMemory after = MemoryHeld();
  // The name alone is 200 KB, and so is the code.
  EXPECT_LE(after.allocated, before.allocated + 64 * 1024)
      << static_cast<long long>(after.allocated - before.allocated) << " bytes kept";
}

TEST(CInterfaceTest, VersionIsTheProjectsAndTheHeaders) {
  EXPECT_EQ(vantorel_version(), uint32_t{VANTOREL_PROJECT_VERSION_NUMBER});
  EXPECT_EQ(vantorel_version(), uint32_t{VANTOREL_VERSION_NUMBER});
}

void VANTOREL_CALL Collect(const char* message, void* context) {
  static_cast<StringArray*>(context)->push_back(message);
}

TEST(CInterfaceTest, TheTraceSinkReceivesEveryMessageUntilRemoved) {
  const TestDatabase db({{"FOURNISS", "F,NOM_FOURSS\nVA,Valmeo\n"}});
  vantorel_BdD_Fournisseur* suppliers = vantorel_BdD_Fournisseur_create();
  vantorel_BdD_Fournisseur_open(suppliers, db.path().data(),
                                static_cast<uint32_t>(db.path().size()));
  StringArray messages;
  const char* name = nullptr;
  uint32_t size = 0;
  vantorel_set_trace_sink(Collect, &messages);
  EXPECT_EQ(vantorel_BdD_Fournisseur_getNomFournisseur(suppliers, "VA", 2, &name, &size), 1);
  vantorel_set_trace_sink(nullptr, nullptr);
  EXPECT_EQ(vantorel_BdD_Fournisseur_getNomFournisseur(suppliers, "XX", 2, &name, &size), 0);
  EXPECT_EQ(messages,
            (StringArray{"BdD_Fournisseur::getNomFournisseur\n", "resultat :", "Valmeo", "\n"}));
  vantorel_BdD_Fournisseur_destroy(suppliers);
}

}  // namespace
