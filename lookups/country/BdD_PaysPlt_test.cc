#include "BdD_PaysPlt.h"

#include <functional>

#include "TestHarness.h"

namespace {

StringArray Join(StringArray a, const StringArray& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// A query as CallLog shows it: the query object made, then the SQL text.
StringArray Query(const std::string& sql) {
  return {"TableCreated()", "ExecQuery(" + sql + ")"};
}

const char kDestroyed[] = "TableDestroyed()";

std::string CountrySql(const std::string& literal) {
  return "SELECT PF PF, CODE_LGE LG FROM Pays_plt WHERE CODE_PAY = '" + literal + "'";
}
std::string LanguageSql(const std::string& literal) {
  return "SELECT PF PF FROM Pays_plt WHERE CODE_LGE = '" + literal + "'";
}
std::string DicoSql(const std::string& literal) {
  return "SELECT NOM_DICO FROM Pays_plt WHERE CODE_PAY = '" + literal + "'";
}

class BdD_PaysPltTest : public ::testing::Test {
 protected:
  // FR has one row (language D); BE two (F and D); ES gives E a platform
  // before CH, whose E row has none; CH has F on two platforms; IT and XI
  // both have I.
  TestDatabase db_{{"Pays_plt",
                    "CODE_PAY,PF,CODE_LGE,NOM_DICO\n"
                    "FR,P_FR,D,DICO_FR\n"
                    "BE,P_BE_F,F,DICO_BE\n"
                    "BE,P_BE_D,D,DICO_BE\n"
                    "ES,P_ES,E,DICO_ES\n"
                    "CH,P_CH_F,F,DICO_CH1\n"
                    "CH,,E,DICO_CH2\n"
                    "CH,P_CH_F2,F,DICO_CH3\n"
                    "IT,P_IT,I,DICO_IT\n"
                    "XI,P_XI,I,DICO_XI\n"
                    "O'N,P_Q,F,DICO_Q\n"}};
  BdD_PaysPlt countries_;
};

TEST_F(BdD_PaysPltTest, GetNomPfTakesTheOnlyRowOrTheLanguagesRowOrFallsBack) {
  struct Case {
    std::string country;
    std::string literal;
    std::string language;
    std::string platform;
    StringArray afterEntry;  // every line after the three entry traces
  };
  const auto ok = [](const std::string& platform) {
    return StringArray{"BdD_PaysPlt::getNomPF: OK '", platform, "'\n"};
  };
  // The fall-back: this call's query object goes, the fall-back makes its own.
  const auto fallBack = [](const std::string& country, const std::string& language,
                           const StringArray& traces) {
    return Join(Join(Query(CountrySql(country)), {kDestroyed}),
                Join(Join(Query(LanguageSql(language)), traces), {kDestroyed}));
  };
  const auto okFallBack = [](const std::string& platform) {
    return StringArray{"BdD_PaysPlt::getNomPfPourUneLangue: OK '", platform, "'\n"};
  };
  const StringArray koFallBack = {"BdD_PaysPlt::getNomPfPourUneLangue: process KO\n"};
  const Case cases[] = {
      // One row: its platform whatever the language asked.
      {"FR", "FR", "F", "P_FR", Join(Join(Query(CountrySql("FR")), ok("P_FR")), {kDestroyed})},
      // Several rows: the language's row, without a trace.
      {"BE", "BE", "D", "P_BE_D", Join(Query(CountrySql("BE")), {kDestroyed})},
      {"BE", "BE", "F", "P_BE_F", Join(Query(CountrySql("BE")), {kDestroyed})},
      {"CH", "CH", "F", "P_CH_F", Join(Query(CountrySql("CH")), {kDestroyed})},
      {"BE", "BE", "GB", "COV", Join(Query(CountrySql("BE")), {kDestroyed})},
      // No row has the language: the first row of the table that has it.
      {"BE", "BE", "I", "P_IT", fallBack("BE", "I", okFallBack("P_IT"))},
      {"BE", "BE", "K", "", fallBack("BE", "K", koFallBack)},
      // The language is compared exactly.
      {"BE", "BE", "d", "", fallBack("BE", "d", koFallBack)},
      {"BE", "BE", "gb", "", fallBack("BE", "gb", koFallBack)},
      // The language's row has no platform: the fall-back too.
      {"CH", "CH", "E", "P_ES", fallBack("CH", "E", okFallBack("P_ES"))},
      {"O'N", "O''N", "D", "P_Q", Join(Join(Query(CountrySql("O''N")), ok("P_Q")), {kDestroyed})},
      {"XX", "XX", "F", "",
       Join(Query(CountrySql("XX")), {"BdD_PaysPlt::getNomPF: process KO\n", kDestroyed})},
  };
  ASSERT_EQ(countries_.open(db_.path()), 1);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.country + " " + c.language);
    // The exact lines show that no second handle is made and that each query
    // object is destroyed once.
    CallLog log;
    std::string platform = "caller";
    EXPECT_EQ(countries_.getNomPf(c.country, c.language, platform), 1);
    EXPECT_EQ(platform, c.platform);
    EXPECT_EQ(log.lines(), Join({"BdD_PaysPlt::getNomPf: '", c.country, "'\n"}, c.afterEntry));
    EXPECT_TRUE(NoQueryObjectLeft(countries_));
  }
}

TEST_F(BdD_PaysPltTest, GetNomPfPourUneLangueTakesTheFirstRowAndAnswersOneWithoutRow) {
  struct Case {
    std::string language;
    std::string platform;
    std::string last;  // the last trace
  };
  const Case cases[] = {
      // FR's row comes before BE's.
      {"D", "P_FR", "'\n"},
      {"I", "P_IT", "'\n"},
      // The first row of E has an empty platform.
      {"E", "P_ES", "'\n"},
      {"K", "", "BdD_PaysPlt::getNomPfPourUneLangue: process KO\n"},
  };
  ASSERT_EQ(countries_.open(db_.path()), 1);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.language);
    TraceCapture traces;
    KelEventCapture events;
    std::string platform = "caller";
    EXPECT_EQ(countries_.getNomPfPourUneLangue(c.language, platform), 1);
    EXPECT_EQ(platform, c.platform);
    EXPECT_EQ(events.queries(), StringArray{LanguageSql(c.language)});
    const StringArray expected =
        c.platform.empty()
            ? StringArray{c.last}
            : StringArray{"BdD_PaysPlt::getNomPfPourUneLangue: OK '", c.platform, c.last};
    EXPECT_EQ(traces.messages(), expected);
    EXPECT_TRUE(NoQueryObjectLeft(countries_));
  }
}

TEST_F(BdD_PaysPltTest, GetPaysDicoReadsTheFirstRowWithoutCountingRows) {
  struct Case {
    std::string country;
    std::string literal;
    std::string dico;
  };
  const Case cases[] = {
      {"FR", "FR", "DICO_FR"},
      // Three rows: the first is read.
      {"CH", "CH", "DICO_CH1"},
      {"O'N", "O''N", "DICO_Q"},
      // No row: still 1, with the value the engine gives for a result without rows.
      {"XX", "XX", ""},
  };
  ASSERT_EQ(countries_.open(db_.path()), 1);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.country);
    CallLog log;
    std::string dico = "caller";
    EXPECT_EQ(countries_.getPaysDico(c.country, dico), 1);
    EXPECT_EQ(dico, c.dico);
    EXPECT_EQ(log.lines(), Join(Join({"BdD_PaysPlt::getPaysDico: '", c.country, "'\n"},
                                     Query(DicoSql(c.literal))),
                                {"BdD_PaysPlt::getPaysDico: OK '", c.dico, "'\n", kDestroyed}));
  }
}

// The single-value methods after a query that did not run and on an instance
// that cannot query.
TEST_F(BdD_PaysPltTest, SingleValueFailuresTraceUnderTheirName) {
  struct Method {
    const char* name;
    StringArray entry;
    std::function<int(std::string&)> call;
    const char* queryKo;
    const char* closed;
    const char* noQueryObject;  // null: no trace
  };
  const Method methods[] = {
      {"getNomPf",
       {"BdD_PaysPlt::getNomPf: '", "BE", "'\n"},
       [&](std::string& out) { return countries_.getNomPf("BE", "F", out); },
       "BdD_PaysPlt::getNomPF: Erreur requete KO\n",
       "BdD_PaysPlt::getNomPf: Erreur isOpen=FALSE\n",
       "BdD_PaysPlt::getNomPf: Erreur allocation table\n"},
      {"getNomPfPourUneLangue",
       {},
       [&](std::string& out) { return countries_.getNomPfPourUneLangue("F", out); },
       "BdD_PaysPlt::getNomPfPourUneLangue: Erreur requete KO\n",
       "BdD_PaysPlt::getNomPfPourUneLangue: Erreur isOpen=FALSE\n",
       "BdD_PaysPlt::getNomPfPourUneLangue: Erreur allocation table\n"},
      {"getPaysDico",
       {"BdD_PaysPlt::getPaysDico: '", "BE", "'\n"},
       [&](std::string& out) { return countries_.getPaysDico("BE", out); },
       "BdD_PaysPlt::getPaysDico: Erreur requete KO\n",
       "BdD_PaysPlt::getPaysDico: Erreur isOpen=FALSE\n",
       nullptr},
  };
  const TestDatabase empty;
  for (const Method& m : methods) {
    SCOPED_TRACE(m.name);
    {
      SCOPED_TRACE("never opened");
      TraceCapture traces;
      std::string out = "caller";
      EXPECT_EQ(m.call(out), 0);
      EXPECT_EQ(out, "caller");
      EXPECT_EQ(traces.messages(), Join(m.entry, {m.closed}));
    }
    {
      SCOPED_TRACE("no query object");
      ASSERT_EQ(countries_.open(db_.path()), 1);
      AllocationFailure fail(0, 1);
      TraceCapture traces;
      std::string out = "caller";
      EXPECT_EQ(m.call(out), 0);
      EXPECT_EQ(out, "caller");
      EXPECT_EQ(traces.messages(),
                m.noQueryObject != nullptr ? Join(m.entry, {m.noQueryObject}) : m.entry);
    }
    {
      SCOPED_TRACE("query not run");
      ASSERT_EQ(countries_.open(empty.path()), 1);
      TraceCapture traces;
      std::string out = "caller";
      EXPECT_EQ(m.call(out), 0);
      EXPECT_EQ(out, "");
      EXPECT_EQ(traces.messages(), Join(m.entry, {m.queryKo}));
      EXPECT_TRUE(NoQueryObjectLeft(countries_));
    }
    countries_.close();
  }
}

TEST_F(BdD_PaysPltTest, GetListePaysListsEachCountryOnceInTableOrder) {
  ASSERT_EQ(countries_.open(db_.path()), 1);
  CallLog log;
  StringArray list = {"old"};
  EXPECT_EQ(countries_.getListePays(list), 1);
  const StringArray expected = {"FR", "BE", "ES", "CH", "IT", "XI", "O'N"};
  EXPECT_EQ(list, expected);
  StringArray lines =
      Join({"BdD_PaysPlt::getListePays\n"}, Query("SELECT DISTINCT CODE_PAY FROM Pays_plt"));
  lines.push_back("Requete OK\n");
  for (const std::string& country : expected) lines = Join(lines, {country, "|"});
  EXPECT_EQ(log.lines(), Join(lines, {"\n", kDestroyed}));
}

TEST_F(BdD_PaysPltTest, GetListeLanguesPourUnPaysListsTheRowsAndAddsTheLanguage) {
  struct Case {
    std::string country;
    std::string literal;
    std::string language;
    StringArray languages;
    StringArray traces;  // after "Requete OK\n", before the closing "\n"
  };
  const Case cases[] = {
      {"BE", "BE", "F", {"F", "D"}, {"F", "|", "D", "|"}},
      {"BE", "BE", "GB", {"F", "D", "GB"}, {"F", "|", "D", "|", "GB"}},
      // F on two platforms is listed twice.
      {"CH", "CH", "F", {"F", "E", "F"}, {"F", "|", "E", "|", "F", "|"}},
      {"CH", "CH", "f", {"F", "E", "F", "f"}, {"F", "|", "E", "|", "F", "|", "f"}},
      // No row: the caller's language alone.
      {"XX", "XX", "F", {"F"}, {"F"}},
      {"O'N", "O''N", "F", {"F"}, {"F", "|"}},
  };
  ASSERT_EQ(countries_.open(db_.path()), 1);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.country + " " + c.language);
    CallLog log;
    StringArray list = {"old", "older"};
    EXPECT_EQ(countries_.getListeLanguesPourUnPays(c.country, c.language, list), 1);
    EXPECT_EQ(list, c.languages);
    EXPECT_EQ(
        log.lines(),
        Join(Join(Join({"BdD_PaysPlt::getListeLanguesToPays\n"}, Query(CountrySql(c.literal))),
                  Join({"Requete OK\n"}, c.traces)),
             {"\n", kDestroyed}));
  }
}

TEST_F(BdD_PaysPltTest, ListFailuresLeaveTheListEmpty) {
  struct Method {
    const char* name;
    const char* entry;
    std::function<int(StringArray&)> call;
  };
  const Method methods[] = {
      {"getListePays", "BdD_PaysPlt::getListePays\n",
       [&](StringArray& list) { return countries_.getListePays(list); }},
      {"getListeLanguesPourUnPays", "BdD_PaysPlt::getListeLanguesToPays\n",
       [&](StringArray& list) { return countries_.getListeLanguesPourUnPays("BE", "F", list); }},
  };
  const TestDatabase empty;
  for (const Method& m : methods) {
    SCOPED_TRACE(m.name);
    struct State {
      const char* name;
      const std::string* path;  // null: never opened
      int failTables;
      StringArray lines;  // after the entry trace
    };
    const State states[] = {
        {"never opened", nullptr, 0, {"erreur1\n"}},
        {"no query object", &db_.path(), 1, {"erreur2\n"}},
        {"query not run",
         &empty.path(),
         0,
         {"TableCreated()", "ExecQuery(", kDestroyed, "Requete KO\n"}},
    };
    for (const State& s : states) {
      SCOPED_TRACE(s.name);
      countries_.close();
      if (s.path != nullptr) {
        ASSERT_EQ(countries_.open(*s.path), 1);
      }
      AllocationFailure fail(0, s.failTables);
      CallLog log;
      StringArray list = {"old"};
      EXPECT_EQ(m.call(list), 0);
      EXPECT_EQ(list, StringArray{});
      StringArray lines = log.lines();
      // The SQL text is checked by the other tests.
      for (std::string& line : lines) {
        if (line.compare(0, 10, "ExecQuery(") == 0) line = "ExecQuery(";
      }
      EXPECT_EQ(lines, Join({m.entry}, s.lines));
      EXPECT_TRUE(NoQueryObjectLeft(countries_));
    }
  }
}

}  // namespace
