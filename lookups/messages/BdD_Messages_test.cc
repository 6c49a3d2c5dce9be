// The phrase lookups of the message tables. Each is the single-row lookup on
// a table of its own; they differ in their entry trace, in the phrase a
// failed lookup gives and in whether the phrase is emptied first, so one
// table of methods runs every case on each of them.
#include <climits>
#include <functional>

#include "BdD_CodeErreur.h"
#include "BdD_CodeErreurApplicatif.h"
#include "BdD_CodeErreurFIAT.h"
#include "BdD_CodeErreurMMC.h"
#include "BdD_Dovuza.h"
#include "BdD_LibelleMnemo.h"
#include "TestHarness.h"

namespace {

// A separate copy of the text the lookup uses, so a change on one side alone fails the tests. The
// escaped pair is a single backslash in the string.
constexpr char kDefaultPhrase[] = "@P116128-THESAU@\\+@P116138-THESAU";
constexpr char kDovuzaTextEntry[] =
    "BdD_Dovuza::getPhraseCodeErreur(cha\xee"
    "ne)\n";
constexpr char kDovuzaNumberEntry[] = "BdD_Dovuza::getPhraseCodeErreur(entier)\n";

// A phrase table: C1 once, C2 twice, O'N once; each phrase names its table.
std::string PhraseTable(const std::string& header, const std::string& table) {
  // For MSGMMC the first data row is "C1,MSGMMC C1". The two C2 phrases differ, and neither may
  // ever be returned.
  return header + "\nC1," + table + " C1\nC2," + table + " C2a\nC2," + table + " C2b\nO'N," +
         table + " quote\n";
}

// Holds what sets one phrase lookup apart from another, so that the test bodies need no branch per
// class.
struct PhraseMethod {
  const char* name;
  const char* table;       // each found phrase begins with it
  const char* sqlHead;     // the SQL text up to the code
  const char* entryTrace;  // null: the method sends no trace
  // Applies once a query has been attempted. Failures before that point are described by
  // clearsFirst instead.
  const char* missing;     // the phrase after a failed query or row count
  bool clearsFirst;        // the phrase is "" after every failure, the early ones too
  std::function<int(const std::string& code, std::string& phrase)> call;
};

// Holds one instance of each lookup class on a shared database. The database is declared first and
// so is destroyed last, after the instances that read it.
class MessagesTest : public ::testing::Test {
 protected:
  // Returns void because ASSERT_EQ leaves its function with a plain return.
  void open(const std::string& path) {
    for (Requete_BdD* instance : instances_) ASSERT_EQ(instance->open(path), 1);
  }
  void close() {
    for (Requete_BdD* instance : instances_) instance->close();
  }

  // STC_ERR mixes text codes with numbers, including the extremes of both 32-bit and 64-bit long,
  // and has two rows for 0. In INTNAME, TF and FT each have two rows with the flags in opposite
  // order, and NONE has no flag value.
  TestDatabase db_{{"CODERAPP", PhraseTable("CODE,PHRASE", "CODERAPP")},
                   {"CODEERR", PhraseTable("CODE,PHRASE", "CODEERR")},
                   {"NOMMNEMO", PhraseTable("MNEMO,PHRASE", "NOMMNEMO")},
                   {"MSGFIAT", PhraseTable("CODE,PHRASE", "MSGFIAT")},
                   {"MSGMMC", PhraseTable("CODE,PHRASE", "MSGMMC")},
                   {"STC_ERR",
                    "CODE_ERREUR,LIBELLE,GRAVITE:number\n"
                    "C1,STC_ERR C1,1\nC2,STC_ERR C2a,1\nC2,STC_ERR C2b,2\nO'N,STC_ERR quote,3\n"
                    "42,STC_ERR 42,1\n-7,STC_ERR -7,2\n0,STC_ERR 0a,1\n0,STC_ERR 0b,1\n"
                    "2147483647,STC_ERR 32-bit max,1\n-2147483648,STC_ERR 32-bit min,1\n"
                    "9223372036854775807,STC_ERR 64-bit max,1\n"
                    "-9223372036854775808,STC_ERR 64-bit min,1\n"},
                   {"INTNAME",
                    "NOM_INT,DOVUZA_ETENDU:logical\n"
                    "A71,true\nB45,false\nTF,true\nTF,false\nFT,false\nFT,true\nO'N,TRUE\n"
                    "NONE,\n"}};
  BdD_CodeErreurApplicatif applicatif_;
  BdD_CodeErreur erreur_;
  BdD_LibelleMnemo mnemo_;
  BdD_CodeErreurFIAT fiat_;
  BdD_CodeErreurMMC mmc_;
  BdD_Dovuza dovuza_;
  // The order must match methods_, since tests take a method's index there to find its instance
  // here. An entry added or moved in one array needs the same change in the other.
  Requete_BdD* const instances_[6] = {&applicatif_, &erreur_, &mnemo_, &fiat_, &mmc_, &dovuza_};

  // The functions capture the fixture and call its own instances, so opening or closing through
  // instances_ takes effect on them. Of Dovuza's two overloads only the text one is listed, as the
  // number one takes no string code and has a test of its own.
  const PhraseMethod methods_[6] = {
      {"BdD_CodeErreurApplicatif::getPhraseCodeErreur", "CODERAPP",
       "SELECT PHRASE FROM CODERAPP WHERE CODE = '",
       "BdD_CodeErreurApplicatif::getPhraseCodeErreur\n", "", false,
       [this](const std::string& c, std::string& p) {
         return applicatif_.getPhraseCodeErreur(c, p);
       }},
      {"BdD_CodeErreur::getPhraseCodeErreur", "CODEERR",
       "SELECT PHRASE FROM CODEERR WHERE CODE = '", "BdD_CodeErreur::getPhraseCodeErreur\n", "",
       false,
       [this](const std::string& c, std::string& p) { return erreur_.getPhraseCodeErreur(c, p); }},
      {"BdD_LibelleMnemo::getLibelleFromMnemo", "NOMMNEMO",
       "SELECT PHRASE FROM NOMMNEMO WHERE MNEMO = '", "BdD_LibelleMnemo::getLibelleFromMnemo\n", "",
       false,
       [this](const std::string& c, std::string& p) { return mnemo_.getLibelleFromMnemo(c, p); }},
      {"BdD_CodeErreurFIAT::getPhraseCodeErreur", "MSGFIAT",
       "SELECT PHRASE FROM MSGFIAT WHERE CODE = '", "BdD_CodeErreurFIAT::getPhraseCodeErreur\n", "",
       false,
       [this](const std::string& c, std::string& p) { return fiat_.getPhraseCodeErreur(c, p); }},
      {"BdD_CodeErreurMMC::getPhraseCodeErreur", "MSGMMC",
       "SELECT PHRASE FROM MSGMMC WHERE CODE = '", nullptr, "", true,
       [this](const std::string& c, std::string& p) { return mmc_.getPhraseCodeErreur(c, p); }},
      {"BdD_Dovuza::getPhraseCodeErreur(text)", "STC_ERR",
       "SELECT * FROM STC_ERR WHERE CODE_ERREUR = '", kDovuzaTextEntry, kDefaultPhrase, false,
       [this](const std::string& c, std::string& p) { return dovuza_.getPhraseCodeErreur(c, p); }},
  };
};

// A method without an entry trace must send nothing, so its expected list is empty rather than
// holding an empty text.
StringArray EntryOnly(const PhraseMethod& method) {
  return method.entryTrace != nullptr ? StringArray{method.entryTrace} : StringArray{};
}

// Runs every code on every method and checks result, phrase, engine calls and traces together. A
// result of 1 needs a count of exactly one, so both zero rows and two rows end in the missing
// phrase.
TEST_F(MessagesTest, EveryPhraseLookupReadsExactlyOneRow) {
  struct Case {
    std::string code;
    std::string literal;  // the code as the SQL text holds it
    int result;
    // For CODEERR, " C1" makes the expected phrase "CODEERR C1", which also proves that the method
    // read its own table.
    const char* phrase;  // after the table name; null: the method's missing phrase
  };
  const Case cases[] = {
      {"C1", "C1", 1, " C1"},
      // Two rows: the first is not taken.
      {"C2", "C2", 0, nullptr},
      {"C9", "C9", 0, nullptr},
      // The code is compared as given: case kept, nothing trimmed.
      {"c1", "c1", 0, nullptr},
      {" C1", " C1", 0, nullptr},
      {"C1 ", "C1 ", 0, nullptr},
      // A single quote is doubled in the text and found as that literal.
      {"O'N", "O''N", 1, " quote"},
      {"", "", 0, nullptr},
  };
  open(db_.path());
  for (const PhraseMethod& m : methods_) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(m.name) + "(\"" + c.code + "\")");
      TraceCapture traces;
      KelEventCapture events;
      // No case here may leave this marker in place: once the query has run, the phrase is
      // overwritten even when the result is 0.
      std::string phrase = "caller";
      EXPECT_EQ(m.call(c.code, phrase), c.result);
      EXPECT_EQ(phrase, c.phrase != nullptr ? m.table + std::string(c.phrase) : m.missing);
      // One call makes one query object, runs one query and destroys the object before it returns.
      // The literal is compared in full, so trimming or a change of case in the code would show.
      EXPECT_EQ(events.events(),
                (std::vector<KelCall>{{KelEvent::TableCreated, ""},
                                      {KelEvent::ExecQuery, m.sqlHead + c.literal + "'"},
                                      {KelEvent::TableDestroyed, ""}}));
      EXPECT_EQ(traces.messages(), EntryOnly(m));
      // The distance of m from the start of methods_ is its index, and so that of its instance.
      EXPECT_TRUE(NoQueryObjectLeft(*instances_[&m - methods_]));
    }
  }
}

TEST_F(MessagesTest, QueryThatDoesNotRunGivesTheMissingPhrase) {
  // Without table files open() still succeeds, and the failure comes from the query itself.
  const TestDatabase empty;
  open(empty.path());
  for (const PhraseMethod& m : methods_) {
    SCOPED_TRACE(m.name);
    TraceCapture traces;
    std::string phrase = "caller";
    EXPECT_EQ(m.call("C1", phrase), 0);
    // The phrase is the same as for a missing row, so a caller cannot tell the two apart by it.
    EXPECT_EQ(phrase, m.missing);
    EXPECT_EQ(traces.messages(), EntryOnly(m));
  }
}

TEST_F(MessagesTest, EarlyFailuresTraceTheEntryAndKeepThePhraseUnlessItIsEmptiedFirst) {
  // The order of the states matters, because the fixture's instances are kept from one to the
  // next: the first needs them untouched, and the last opens them again after a close.
  for (const char* state : {"never opened", "closed", "no query object"}) {
    const std::string name = state;
    if (name == "closed") {
      open(db_.path());
      close();
    } else if (name == "no query object") {
      open(db_.path());
    }
    for (const PhraseMethod& m : methods_) {
      SCOPED_TRACE(std::string(m.name) + ", " + state);
      // Armed anew for each method, since a single failing allocation is used up by the first
      // query object asked for. In the other two states the count is 0 and nothing is made to
      // fail.
      AllocationFailure fail(0, name == "no query object" ? 1 : 0);
      TraceCapture traces;
      KelEventCapture events;
      std::string phrase = "caller";
      EXPECT_EQ(m.call("C1", phrase), 0);
      // This is where the methods differ: MMC has already emptied the phrase, while the others,
      // Dovuza included, return before writing their missing phrase.
      EXPECT_EQ(phrase, m.clearsFirst ? "" : "caller");
      // The entry trace goes out before the open state or the allocation is looked at, so it
      // appears even on an instance that was never opened.
      EXPECT_EQ(traces.messages(), EntryOnly(m));
      EXPECT_EQ(events.queries(), StringArray{});
      EXPECT_TRUE(NoQueryObjectLeft(*instances_[&m - methods_]));
    }
  }
}

// Checks the number overload against both the SQL text and the text overload, so the two cannot
// drift apart.
TEST_F(MessagesTest, DovuzaNumberIsWrittenInFullAndAnswersAsItsText) {
  struct Case {
    long number;
    std::string text;
    int result;
    std::string phrase;
  };
  // Where long has 32 bits, as on Windows, LONG_MAX is 2147483647 and finds the 32-bit row; with
  // 64 bits it finds the row of 9223372036854775807. The table holds both, so one set of cases
  // serves either width.
  const bool wide = sizeof(long) == 8;
  const Case cases[] = {
      {42, "42", 1, "STC_ERR 42"},
      {-7, "-7", 1, "STC_ERR -7"},
      // Two rows for 0.
      {0, "0", 0, kDefaultPhrase},
      {43, "43", 0, kDefaultPhrase},
      {2147483647L, "2147483647", 1, "STC_ERR 32-bit max"},
      {LONG_MAX, wide ? "9223372036854775807" : "2147483647", 1,
       wide ? "STC_ERR 64-bit max" : "STC_ERR 32-bit max"},
      {LONG_MIN, wide ? "-9223372036854775808" : "-2147483648", 1,
       wide ? "STC_ERR 64-bit min" : "STC_ERR 32-bit min"},
  };
  open(db_.path());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    TraceCapture traces;
    KelEventCapture events;
    std::string byNumber = "caller";
    EXPECT_EQ(dovuza_.getPhraseCodeErreur(c.number, byNumber), c.result);
    EXPECT_EQ(byNumber, c.phrase);
    // The sign is part of the quoted text: -7 is sent as '-7'.
    EXPECT_EQ(events.queries(),
              StringArray{"SELECT * FROM STC_ERR WHERE CODE_ERREUR = '" + c.text + "'"});
    EXPECT_EQ(traces.messages(), StringArray{kDovuzaNumberEntry});
    std::string byText = "caller";
    EXPECT_EQ(dovuza_.getPhraseCodeErreur(c.text, byText), c.result);
    // Holds for the failing codes too: 0 with its two rows and 43 with none give the default
    // phrase by either overload.
    EXPECT_EQ(byText, byNumber);
    EXPECT_TRUE(NoQueryObjectLeft(dovuza_));
  }
}

// Unlike the phrase lookups, the perimeter check accepts several rows and lets the first decide,
// so TF gives 1 and FT gives 0.
TEST_F(MessagesTest, DovuzaPerimeterIsTheFirstRowsFlagTracedAfterTheQueryObjectGoes) {
  constexpr char kEntry[] = "BdD_Dovuza::isPerimetreEtendu\n";
  constexpr char kExtended[] = "P\xe9rim\xe8tre \xe9tendu (v\xe9hicule >= \xe0 A7)\n";
  constexpr char kRestricted[] = "P\xe9rim\xe8tre restreint (v\xe9hicule < \xe0 A7)\n";
  struct Case {
    std::string name;
    std::string literal;
    int result;
    // A result of 0 has two meanings, a false flag or no row, and only the verdict trace separates
    // them: B45 is traced as restricted, Z99 is not.
    const char* verdict;  // null: no trace after the query object goes
  };
  const Case cases[] = {
      {"A71", "A71", 1, kExtended},
      {"B45", "B45", 0, kRestricted},
      // Two rows: the first decides.
      {"TF", "TF", 1, kExtended},
      {"FT", "FT", 0, kRestricted},
      {"O'N", "O''N", 1, kExtended},
      // A flag without a value reads as false.
      {"NONE", "NONE", 0, kRestricted},
      {"Z99", "Z99", 0, nullptr},
      {"a71", "a71", 0, nullptr},
  };
  ASSERT_EQ(dovuza_.open(db_.path()), 1);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CallLog log;
    EXPECT_EQ(dovuza_.isPerimetreEtendu(c.name), c.result);
    // The log holds traces and engine calls in one sequence, which is what lets it prove that the
    // verdict follows TableDestroyed().
    StringArray expected = {
        kEntry, "TableCreated()",
        "ExecQuery(SELECT DOVUZA_ETENDU FROM INTNAME WHERE NOM_INT = '" + c.literal + "')",
        "TableDestroyed()"};
    if (c.verdict != nullptr) expected.push_back(c.verdict);
    EXPECT_EQ(log.lines(), expected);
    EXPECT_TRUE(NoQueryObjectLeft(dovuza_));
  }
}

TEST_F(MessagesTest, DovuzaPerimeterEarlyFailuresSendOnlyTheEntry) {
  // The unopened state has to come first, as the instance stays open once the second pass has
  // opened it.
  for (bool opened : {false, true}) {
    SCOPED_TRACE(opened ? "no query object" : "never opened");
    if (opened) {
      ASSERT_EQ(dovuza_.open(db_.path()), 1);
    }
    AllocationFailure fail(0, opened ? 1 : 0);
    CallLog log;
    EXPECT_EQ(dovuza_.isPerimetreEtendu("A71"), 0);
    // A failed allocation sends no engine event, so the log holds the entry alone, without
    // TableCreated().
    EXPECT_EQ(log.lines(), StringArray{"BdD_Dovuza::isPerimetreEtendu\n"});
  }
  const TestDatabase empty;
  // Points the instance, already open, at a directory without tables, so the query object is made
  // but its query fails.
  ASSERT_EQ(dovuza_.open(empty.path()), 1);
  TraceCapture traces;
  EXPECT_EQ(dovuza_.isPerimetreEtendu("A71"), 0);
  // Only traces are compared here, because in this case the engine does create and destroy a query
  // object.
  EXPECT_EQ(traces.messages(), StringArray{"BdD_Dovuza::isPerimetreEtendu\n"});
  EXPECT_TRUE(NoQueryObjectLeft(dovuza_));
}

}  // namespace
