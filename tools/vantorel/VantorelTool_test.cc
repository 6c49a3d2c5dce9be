// Runs the built vantorel program, mostly on the sample database, and checks
// what it writes and its exit status.
#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "Console.h"
#include "LookupTable.h"
#include "ProcessRun.h"
#include "TestHarness.h"
#include "ToolTest.h"

#if !defined(_WIN32)
#include <sys/stat.h>
#endif
#if defined(__linux__)
#include <fcntl.h>
#include <spawn.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>
// Starts the program as a process of its own in each test and compares its exit status, stdout and
// stderr with expected texts, mostly through a table of cases and one loop over it. Faulty input
// comes from edits to a copy of the sample database or from small table files written into a
// temporary one. A JSON syntax reader and a runner on a pseudo-terminal serve the checks that a
// plain comparison cannot make. Parts that need FIFOs, symbolic links, memory figures or a
// terminal are compiled only on some platforms.
extern char** environ;
#endif

namespace fs = std::filesystem;

namespace {

// A path as the body of a JSON string (Windows paths hold backslashes).
std::string JsonText(const std::string& path) {
  // Only backslashes are doubled, so C:\db becomes C:\\db and other bytes pass unchanged. The
  // caller's text must therefore hold no double quote or control character, which JSON would want
  // escaped too.
  std::string text;
  for (char c : path) text += c == '\\' ? std::string("\\\\") : std::string(1, c);
  return text;
}

// Whether `text` is exactly one JSON value (RFC 8259), blanks around it.
class JsonReader {
 public:
  // Keeps a reference to the text, not a copy: the string must outlive the reader, as r.out does
  // where a reader is made inside one expression.
  explicit JsonReader(const std::string& text) : text_(text) {}
  // Reads one value from the start and then asks that nothing but blanks is left. Two documents in
  // a row fail: for {}{} the first value ends at offset 2 while the text has 4 bytes.
  bool OneDocument() {
    Blanks();
    if (!Value()) return false;
    Blanks();
    return at_ == text_.size();
  }

 private:
  // Skips just the four blanks that JSON allows between tokens; a form feed, for instance, stays
  // and makes the next token fail.
  void Blanks() {
    while (at_ < text_.size() && std::string(" \t\r\n").find(text_[at_]) != std::string::npos)
      ++at_;
  }
  // Consumes the character only when it matches. Blanks before it are skipped either way, which
  // does no harm between tokens, so a caller may try one character and then go on with something
  // else.
  bool Take(char c) {
    Blanks();
    if (at_ < text_.size() && text_[at_] == c) {
      ++at_;
      return true;
    }
    return false;
  }
  // Compares at most as many bytes as the word has, so a text that ends early, such as "tru", is
  // simply unequal. The position moves only on a match.
  bool Word(const char* word) {
    const std::string w = word;
    if (text_.compare(at_, w.size(), w) != 0) return false;
    at_ += w.size();
    return true;
  }
  // Walks to the closing quote, with escapes checked on the way. The loop ends at a quote or at
  // the end of the text, and the last Take tells the two apart.
  bool String() {
    if (!Take('"')) return false;
    while (at_ < text_.size() && text_[at_] != '"') {
      // The cast matters: where char is signed, the bytes of an accented letter are negative and
      // would count as control characters below 0x20.
      if (static_cast<unsigned char>(text_[at_]) < 0x20) return false;
      if (text_[at_] == '\\') {
        // Steps onto the character after the backslash, so that an escaped quote is judged as part
        // of the escape and does not end the string.
        ++at_;
        if (at_ >= text_.size()) return false;
        if (text_[at_] == 'u') {
          // The position is on the 'u' and the digits are at the next four offsets, so the last of
          // them, at_ + 4, must still lie inside the text.
          if (at_ + 4 >= text_.size()) return false;
          for (int i = 1; i <= 4; ++i) {
            if (!std::isxdigit(static_cast<unsigned char>(text_[at_ + i]))) return false;
          }
          // Stops on the fourth digit; the common step at the end of the loop then moves past it,
          // as it does for a one-letter escape.
          at_ += 4;
        } else if (std::string("\"\\/bfnrt").find(text_[at_]) == std::string::npos) {
          return false;
        }
      }
      ++at_;
    }
    // Blanks skipped by Take cannot eat into the string here, because the loop has stopped exactly
    // on the quote or at the end.
    return Take('"');
  }
  // Takes the longest run of number characters and asks that it ends in a digit: 10500 and 2.5
  // pass, while "-" and "1." do not. With an unexpected character the run is empty, and the first
  // test fails before the byte in front of the position is looked at.
  bool Number() {
    const std::size_t start = at_;
    if (at_ < text_.size() && text_[at_] == '-') ++at_;
    while (at_ < text_.size() &&
           std::string("0123456789.eE+-").find(text_[at_]) != std::string::npos) {
      ++at_;
    }
    return at_ > start && std::isdigit(static_cast<unsigned char>(text_[at_ - 1]));
  }
  // Picks the kind of value from its first character and calls itself for members and elements, so
  // the depth of the calls follows the nesting of the text. A character that starts no other kind
  // is left for Number to refuse.
  bool Value() {
    Blanks();
    if (at_ >= text_.size()) return false;
    switch (text_[at_]) {
      case '{':
        ++at_;
        // The empty object is settled first, because the loop below demands at least one member.
        // For the same reason a comma before the closing brace fails: after it, String finds no
        // quote.
        if (Take('}')) return true;
        do {
          if (!String() || !Take(':') || !Value()) return false;
        } while (Take(','));
        return Take('}');
      case '[':
        ++at_;
        if (Take(']')) return true;
        // As with objects, each comma must be followed by another element: in [1,] the "]" reaches
        // Number, which takes nothing and fails.
        do {
          if (!Value()) return false;
        } while (Take(','));
        return Take(']');
      case '"':
        return String();
      case 't':
        return Word("true");
      case 'f':
        return Word("false");
      case 'n':
        return Word("null");
      default:
        return Number();
    }
  }

  // A reference, so the reader owns no text.
  const std::string& text_;
  // Offset of the next unread byte. It never passes the size of the text: each step forward
  // follows a check that the byte is there.
  std::size_t at_ = 0;
};

// One run and what it must give. `out` is the whole of stdout in most tests; HelpAndVersion only
// looks for it somewhere in the output.
struct RunCase {
  std::vector<std::string> args;
  int status;
  std::string out;
};

// Pairs found and not found keys for most lookups. A lookup that finds nothing still prints its
// out parameters, as "" or 0, so a script sees the same lines either way; the exit status is what
// differs. The two getDescriptionTelechargement cases hold the same values with two of them
// swapped, which shows that arguments count by position.
TEST_F(VantorelToolTest, LookupsPrintTheirResultAndOutParametersByName) {
  const RunCase cases[] = {
      {{"BdD_Bureau::getVehicule", "0A"}, 0, "result: 1\np_sNomVeh: \"Arvela\"\n"},
      {{"BdD_Bureau::getVehicule", "ZZ"}, 1, "result: 0\np_sNomVeh: \"\"\n"},
      {{"BdD_Bureau::getNomInterneVehicule", "3D"}, 0, "result: 1\np_sNomInterne: \"D80\"\n"},
      {{"BdD_Dependance::getDependancies", "A71", "INJ"},
       0,
       "result: 1\np_iNbIEAs: 3\np_sIEAs: \"INJ|BSI|BVA|\"\n"},
      {{"BdD_Dependance::getDependancies", "A71", "CLIM"},
       1,
       "result: 0\np_iNbIEAs: 0\np_sIEAs: \"\"\n"},
      {{"BdD_Dependance::isSystemUsingGdC", "A72", "BVA"}, 0, "result: 1\n"},
      {{"BdD_Dependance::isSystemUsingGdC", "B45", "BSI"}, 1, "result: 0\n"},
      {{"BdD_TypeTchgt::getTypeTelechargement", "A71", "BSI"},
       0,
       "result: 1\np_sTypeTchgt: \"TELECODAGE\"\n"},
      {{"BdD_DescripTchgt::getDescriptionTelechargement", "A71", "F71INJ", "07", "0712"},
       0,
       "result: 1\np_sDescription: \"Injection : d\xC3\xA9marrage \xC3\xA0 froid "
       "am\xC3\xA9lior\xC3\xA9\"\n"},
      {{"BdD_DescripTchgt::getDescriptionTelechargement", "A71", "07", "F71INJ", "0712"},
       1,
       "result: 0\np_sDescription: \"\"\n"},
      // A text result, exit status 0 only when it is not empty.
      {{"BdD_JDD::getFamilleCodeDefaut", "P0420", "INJ", "BORRANE"},
       0,
       "result: \"DEPOLLUTION\"\n"},
      {{"BdD_JDD::getFamilleCodeDefaut", "P0101", "BSI", "ARVELA"}, 1, "result: \"\"\n"},
      {{"BdD_JDD::getFamilleFromVehicule", "ARVELA"},
       0,
       "result: \"AIR,CARBURANT,ALLUMAGE,RESEAU,\"\n"},
      // A two-step class: both steps in one command.
      {{"BdD_LectDefCompatibility::runQuery+getValue",
        "SELECT VEH, VehLectDef FROM LECTDEF WHERE VEH = 'A71' OR VEH='GEN'", "VehLectDef"},
       0,
       "result: 1\np_iFlag: 1\n"},
      {{"BdD_SatelliteECU::runQuery+getValue",
        "SELECT IS_SAT FROM SATELLIT WHERE VEH = 'A71' AND FAMNAME='INJ'"},
       0,
       "result: 1\np_iFlag: 0\n"},
  };
  for (const RunCase& c : cases) {
    // Names a failing case by its first two arguments, so a case in this table needs at least two.
    SCOPED_TRACE(c.args[0] + " " + c.args[1]);
    const ProcessResult r = OnSample(c.args);
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.out, c.out);
    // Silence on stderr is part of the contract: with --db given and neither --trace nor --sql,
    // not even a lookup that finds nothing has a message.
    EXPECT_EQ(r.err, "");
  }
}

// The four compatibility scenarios of the sample database.
TEST_F(VantorelToolTest, CompatibilityCheckPicksTheFileOfEachEcu) {
  // After the vehicle come four lists that belong together by position: systems, hardware
  // references, software references and file names. The first element of each describes the first
  // ECU. The answer has one slot per ECU, each ended by "|": "||" is two ECUs without a new file,
  // and "INJ_D80_L09.bin|||" is three ECUs of which the first gets one. Without a common group
  // there are no slots at all, only "".
  const RunCase cases[] = {
      // Both ECUs get a newer file of their common group 3.
      {{"A71", "[", "INJ", "BSI", "]", "[", "9661234580", "9657123480", "]", "[", "0512", "0230",
        "]", "[", "F71INJ.S05", "F71BSI.S02", "]"},
       0,
       "result: 1\np_sFichiers: \"INJ_A71_L07.bin|BSI_A71_L04.bin|\"\np_iTelechargeable: 1\n"},
      // Already at the best level of the group.
      {{"B45", "[", "INJ", "ABS", "]", "[", "9663300880", "9651100280", "]", "[", "0410", "0300",
        "]", "[", "F45INJ.S04", "F45ABS.S03", "]"},
       0,
       "result: 1\np_sFichiers: \"||\"\np_iTelechargeable: 0\n"},
      // No common group.
      {{"C52", "[", "INJ", "BVA", "]", "[", "9664455680", "9655566780", "]", "[", "0610", "0150",
        "]", "[", "F52INJ.S06", "F52BVA.S01", "]"},
       0,
       "result: 1\np_sFichiers: \"\"\np_iTelechargeable: 0\n"},
      // One of three ECUs gets a file.
      {{"D80",        "[",          "INJ",        "BSI",        "CLIM",       "]",          "[",
        "9667788980", "9658899080", "9659900180", "]",          "[",          "0700",       "0310",
        "0100",       "]",          "[",          "F80INJ.S07", "F80BSI.S03", "F80CLI.S01", "]"},
       0,
       "result: 1\np_sFichiers: \"INJ_D80_L09.bin|||\"\np_iTelechargeable: 1\n"},
  };
  for (const RunCase& c : cases) {
    SCOPED_TRACE(c.args[0]);
    // The cases leave out the lookup's name, which is the same for all of them, so a copy of the
    // arguments gets it put in front.
    std::vector<std::string> args = c.args;
    args.insert(args.begin(), "BdD_Compatibilite::checkCompatibility");
    const ProcessResult r = OnSample(args);
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.out, c.out);
  }
}

// --trace writes one line per trace line, the messages of a line joined,
// after a line naming the database. The dependency lookup that the check
// makes on a connection of its own reads the --db database too
// (m_iNbFamilles =3), although no set-up names it.
TEST_F(VantorelToolTest, TraceShowsOneLinePerTraceLine) {
  // Runs the first compatibility scenario again, now traced. Stdout must be the same as without
  // --trace, since the trace belongs on stderr.
  const ProcessResult r = OnSample({"--trace", "BdD_Compatibilite::checkCompatibility", "A71", "[",
                                    "INJ", "BSI", "]", "[", "9661234580", "9657123480", "]", "[",
                                    "0512", "0230", "]", "[", "F71INJ.S05", "F71BSI.S02", "]"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out,
            "result: 1\np_sFichiers: \"INJ_A71_L07.bin|BSI_A71_L04.bin|\"\np_iTelechargeable: 1\n");
  // Pieces of the trace in the order they must appear; what stands between them is not checked.
  // Each holds whole line ends, so that a message joined to the wrong neighbour, or split from its
  // own line, makes the search fail.
  const char* const inOrder[] = {
      "BdD_Compatibilite::checkCompatibility\nGroupe et niveau extraits\nl_fTmp=2\n",
      "l_fGroupe_i=2\nCalculo j n'appartient pas au groupe l_fGroupe_i\n",
      "l_fGroupesCommuns ajout=3\nBdD_Dependance::getDependancies: A71, INJ\n",
      "Reponse: INJ|BSI|BVA|\np_tvsIEAs[0] =INJ\nm_iNbFamilles =3\nl_sIEAs =INJ|BSI|BVA|\n",
      // The SQL text and "Requete OK\n" are two messages of one trace line.
      "\nSELECT DISTINCT SYSTEME FROM COMPAT WHERE VEHICULE = 'A71' AND GROUPE = 3Requete OK\n",
      "groupe commun =3\najout niveau:5\najout niveau:2\n",
      "p_tvsFSAVs[i].substr(0,p_tvsFSAVs[i].length()-4): F71INJ\nl_tcFSAV: F71INJ\nMeilleur "
      "niveau: 7\n",
      "Meilleur niveau: 4\ncheckCompatibility OK\n",
  };
  // rfind with start position 0 can match only at offset 0, so comparing its result with 0 means
  // "begins with". The tests below use the same form.
  ASSERT_EQ(r.err.rfind("database: " + kSample + " (given by --db)\n", 0), 0u) << r.err;
  std::size_t at = 0;
  for (const char* part : inOrder) {
    const std::size_t found = r.err.find(part, at);
    ASSERT_NE(found, std::string::npos) << "after offset " << at << ": " << part << "\n" << r.err;
    // The next search begins one byte after the start of this match, not after its end. That is
    // enough to keep the order, and it lets two pieces share text.
    at = found + 1;
  }
  // 22 is the length of "checkCompatibility OK" and its line end, so this is the very end of the
  // trace. The searches above have already shown that stderr is at least that long.
  EXPECT_EQ(r.err.substr(r.err.size() - 22), "checkCompatibility OK\n");
}

// SQL lines come between trace lines, never inside one.
TEST_F(VantorelToolTest, SqlShowsEveryTextSentToTheEngine) {
  // The quote in IN'J must reach the engine doubled, as 'IN''J', or it would end the SQL text
  // early. Status 1 rather than 3 shows that the query ran and found no row.
  const ProcessResult r =
      OnSample({"--sql", "--trace", "BdD_TypeTchgt::getTypeTelechargement", "A71", "IN'J"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err,
            "database: " + kSample +
                " (given by --db)\n"
                "BdD_TypeTchgt::getTypeTelechargement\n"
                "SQL: SELECT TYPETLCH FROM CALCTLCH WHERE VEHICULE = 'A71' AND NOMECU = 'IN''J'\n"
                "Requete KO\n");
  // Here the lookup traces the same SQL text without a line end, and "Requete OK" joins it later.
  // The SQL line must come out whole before that trace line, so the SELECT appears twice, one
  // below the other.
  const ProcessResult joined =
      OnSample({"--sql", "--trace", "BdD_Dependance::getDependancies", "A71", "INJ"});
  EXPECT_NE(joined.err.find(
                "SQL: SELECT VEHICULE, IEA, IDGRPIEA FROM depend WHERE VEHICULE = 'A71' AND IEA "
                "='INJ'\nSELECT VEHICULE, IEA, IDGRPIEA FROM depend WHERE VEHICULE = 'A71' AND "
                "IEA ='INJ'Requete OK\n"),
            std::string::npos)
      << joined.err;
}

// In JSON the trace is its lines too, without their line ends.
TEST_F(VantorelToolTest, JsonHoldsResultOutParametersTracesAndSql) {
  // With --json the trace and the SQL texts move into the document and stderr stays empty. The
  // whole text is compared, so the order of the members and the indentation count too.
  const ProcessResult r = OnSample(
      {"--json", "--trace", "--sql", "BdD_TypeTchgt::getTypeTelechargement", "A71", "INJ"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out,
            "{\n"
            "  \"lookup\": \"BdD_TypeTchgt::getTypeTelechargement\",\n"
            "  \"database\": \"" +
                JsonText(kSample) +
                "\",\n"
                "  \"result\": 1,\n"
                "  \"out\": {\"p_sTypeTchgt\": \"FLASH\"},\n"
                "  \"trace\": [\"BdD_TypeTchgt::getTypeTelechargement\", \"resultat :FLASH\"],\n"
                "  \"sql\": [\"SELECT TYPETLCH FROM CALCTLCH WHERE VEHICULE = 'A71' AND NOMECU = "
                "'INJ'\"]\n"
                "}\n");
  EXPECT_EQ(r.err, "");

  // Without --trace and --sql the two members are left out, not written as empty lists.
  const ProcessResult list = OnSample({"--json", "BdD_Dependance::getDependancies", "B45", "ABS"});
  EXPECT_EQ(list.out,
            "{\n"
            "  \"lookup\": \"BdD_Dependance::getDependancies\",\n"
            "  \"database\": \"" +
                JsonText(kSample) +
                "\",\n"
                "  \"result\": 1,\n"
                "  \"out\": {\"p_iNbIEAs\": 2, \"p_sIEAs\": \"INJ|ABS|\"}\n"
                "}\n");
}

// Whatever the command and its outcome, --json prints one JSON document:
// the SQL texts of a query in it, and the errors of a run that failed.
TEST_F(VantorelToolTest, EveryJsonRunPrintsOneDocument) {
  const std::string db = JsonText(kSample);
  // The "sql" member stands before the columns and rows, and the query's SQL line is kept off
  // stderr.
  const ProcessResult sql =
      OnSample({"--json", "--sql", "query", "SELECT NOMVEH FROM BUR_VEH WHERE CODE_VEH = '0A'"});
  EXPECT_EQ(sql.status, 0);
  EXPECT_EQ(sql.out, "{\n  \"database\": \"" + db +
                         "\",\n  \"sql\": [\"SELECT NOMVEH FROM BUR_VEH WHERE CODE_VEH = "
                         "'0A'\"],\n  \"columns\": [{\"name\": \"NOMVEH\", \"type\": \"text\"}],\n"
                         "  \"rows\": [\n    [\"Arvela\"]\n  ]\n}\n");
  EXPECT_EQ(sql.err, "");

  const ProcessResult failed = OnSample({"--json", "query", "SELECT NOMVEH FROM NOPE"});
  EXPECT_EQ(failed.status, 1);
  // Only the start of the document is compared, because the error text goes on with the path of
  // the database.
  EXPECT_EQ(failed.out.rfind("{\n  \"database\": \"" + db +
                                 "\",\n  \"errors\": [{\"sql\": \"SELECT NOMVEH FROM NOPE\", "
                                 "\"error\": \"no table NOPE in ",
                             0),
            0u)
      << failed.out;
  // The message for people is still written to stderr, in addition to the one in the document.
  EXPECT_NE(failed.err.find("vantorel: the query did not run: no table NOPE"), std::string::npos);

  // The header of T has two columns and its only record one field, so the engine refuses the file.
  TestDatabase broken({{"T", "A,B\n1\n"}});
  const std::string missing = TemporaryPath("vantorel-missing");
  // Each of these runs must fail, and each by another way: SQL that does not parse, wrong usage, a
  // directory that is missing, a table that is broken, no command at all, and at the end a lookup
  // that merely finds nothing.
  const std::vector<std::vector<std::string>> runs = {
      {"--json", "query", "SELECT"},
      {"--json", "--sql", "query", "SELECT NOMVEH FROM BUR_VEH WHERE"},
      {"--json", "query"},
      {"--json", "--db", missing, "query", "SELECT * FROM T"},
      {"--json", "--db", missing, "BdD_Bureau::getVehicule", "0A"},
      {"--json", "BdD_Bureau::getVehicule"},
      {"--json", "--csv", "tables"},
      {"--json", "--nope"},
      {"--json"},
      {"--json", "tables", broken.path()},
      {"--json", "--db", broken.path(), "schema"},
      {"--json", "check", broken.path()},
      {"--json", "--db", kSample, "--trace", "--sql", "BdD_Bureau::getVehicule", "ZZ"},
  };
  for (const std::vector<std::string>& args : runs) {
    std::string shown;
    for (const std::string& arg : args) shown += " " + arg;
    SCOPED_TRACE(shown);
    const ProcessResult r = Vantorel(args);
    EXPECT_NE(r.status, 0);
    EXPECT_TRUE(JsonReader(r.out).OneDocument()) << r.out;
    // Tells the runs of tables and schema apart, because their status 1 means an unreadable table
    // and must come with a list of errors. Other runs with status 1 are let off: check writes a
    // number under "errors", and a lookup that found nothing has no error to tell.
    const bool describes = std::find(args.begin(), args.end(), "tables") != args.end() ||
                           std::find(args.begin(), args.end(), "schema") != args.end();
    if (r.status != 1 || describes) {
      EXPECT_NE(r.out.find("\"errors\": [{"), std::string::npos) << r.out;
    }
  }
}

// Rows are written as they are read: the memory a query's output takes does
// not grow with its rows (the table itself is loaded either way).
#if !defined(_WIN32) && !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
TEST_F(VantorelToolTest, QueryOutputMemoryStaysFlatAsTheResultGrows) {
  // Compares the peak memory of a query with few rows against one with all rows of the same table.
  // Loading the table costs both the same, so a difference can only come from the output.
  TestDatabase db;
  {
    // The inner block closes the stream, so the table is complete on disk before the program opens
    // it. Rows go straight to the file instead of into one large string, which matters because
    // this process's memory counts in the peaks below.
    std::ofstream table(fs::path(db.path()) / "T.csv", std::ios::binary);
    table << "K,NAME,N:number\n";
    for (int i = 0; i < 200000; ++i) {
      table << "key" << i << ",a name of some length " << i << "," << i << "\n";
    }
  }
  // The outputs are not read back: the peak of a program counts the memory
  // of the process that started it.
  const auto peak = [&](const char* form, const char* sql, std::uint64_t& written) {
    const ProcessResult r = RunProgram(ProgramDirectory() + VANTOREL_PROGRAM,
                                       {"--db", db.path(), form, "query", sql}, "", 0);
    EXPECT_EQ(r.status, 0) << r.err;
    written = r.outSize;
    return r.peakKilobytes;
  };
  for (const char* form : {"--csv", "--tsv", "--json", "--value", "--no-header"}) {
    SCOPED_TRACE(form);
    std::uint64_t fewBytes = 0, allBytes = 0;
    // The base of the comparison: the whole table is loaded, but only 1000 of its 200000 rows are
    // written.
    const long few = peak(form, "SELECT * FROM T LIMIT 1000", fewBytes);
    // The lower of two runs, so that a passing stir of the system does not
    // count.
    const long all =
        std::min(peak(form, "SELECT * FROM T", allBytes), peak(form, "SELECT * FROM T", allBytes));
    // Makes sure that the comparison means something: 200 times the rows must give over 100 times
    // the bytes. If the second output were cut short, the memory check would pass for no reason.
    EXPECT_GT(allBytes, 100 * fewBytes);
    // Holding the rows would take several times the table.
    EXPECT_LT(all, few + few / 4) << few << " KiB for 1000 rows";
  }
}
#endif

// The same three rows in each form. The aligned table puts texts to the left and numbers to the
// right and ends with a count, "(1 row)" for a single one; CSV has no such line. JSON writes
// numbers and logicals without quotes. A query that matches nothing has still run: its status is 0
// and its rows are [].
TEST_F(VantorelToolTest, QueryPrintsAlignedTableCsvOrJson) {
  const std::string sql =
      "SELECT TYPE_COM, DAM_MIN, NOM_INT, SCHEMAS FROM INTNAME "
      "WHERE TYPE_COM = 'CI5' OR NOM_INT = 'E12'";
  const RunCase cases[] = {
      {{"query", sql},
       0,
       "TYPE_COM  DAM_MIN  NOM_INT  SCHEMAS\n"
       "--------  -------  -------  -------\n"
       "CI5         10500  C52      true\n"
       "CI5         21000  C53      true\n"
       "ES1             0  E12      true\n"
       "(3 rows)\n"},
      {{"--csv", "query", sql},
       0,
       "TYPE_COM,DAM_MIN,NOM_INT,SCHEMAS\nCI5,10500,C52,true\nCI5,21000,C53,true\n"
       "ES1,0,E12,true\n"},
      {{"--json", "query", sql},
       0,
       "{\n  \"database\": \"" + JsonText(kSample) +
           "\",\n"
           "  \"columns\": [{\"name\": \"TYPE_COM\", \"type\": \"text\"}, {\"name\": \"DAM_MIN\", "
           "\"type\": \"number\"}, {\"name\": \"NOM_INT\", \"type\": \"text\"}, {\"name\": "
           "\"SCHEMAS\", \"type\": \"logical\"}],\n"
           "  \"rows\": [\n"
           "    [\"CI5\", 10500, \"C52\", true],\n"
           "    [\"CI5\", 21000, \"C53\", true],\n"
           "    [\"ES1\", 0, \"E12\", true]\n"
           "  ]\n"
           "}\n"},
      {{"query", "SELECT CODE_VEH FROM BUR_VEH WHERE NOMVEH = 'Est\xC3\xA9rel'"},
       0,
       "CODE_VEH\n--------\n4E\n(1 row)\n"},
      {{"--json", "query", "SELECT CODE_VEH FROM BUR_VEH WHERE CODE_VEH = 'none'"},
       0,
       "{\n  \"database\": \"" + JsonText(kSample) +
           "\",\n  \"columns\": [{\"name\": \"CODE_VEH\", \"type\": \"text\"}],\n  \"rows\": "
           "[]\n}\n"},
  };
  for (const RunCase& c : cases) {
    SCOPED_TRACE(c.args[0]);
    const ProcessResult r = OnSample(c.args);
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.out, c.out);
    EXPECT_EQ(r.err, "");
  }
}

// Values that need quoting in CSV, texts with accents for the column widths,
// and fields without a value.
TEST_F(VantorelToolTest, QueryFormatsKeepEveryValueApart) {
  // The first record holds the text a,"b" followed by two fields without a value; the second has
  // accents in code page 1252. Widths are counted in characters: the column is 5 wide, so the
  // three letters of the second name get two blanks of padding although UTF-8 needs 5 bytes for
  // them. A field without a value is blank in the table, empty in CSV and null in JSON, and the
  // first row ends without trailing blanks.
  TestDatabase db({{"T", "NOM,N:number,L:logical\n\"a,\"\"b\"\"\",,\n\xE9t\xE9,2.5,false\n"}});
  const RunCase cases[] = {
      {{"query", "SELECT * FROM T"},
       0,
       "NOM      N  L\n-----  ---  -----\na,\"b\"\n\xC3\xA9t\xC3\xA9    2.5  false\n(2 rows)\n"},
      {{"--csv", "query", "SELECT * FROM T"},
       0,
       "NOM,N,L\n\"a,\"\"b\"\"\",,\n\xC3\xA9t\xC3\xA9,2.5,false\n"},
      {{"--json", "query", "SELECT * FROM T"},
       0,
       "{\n  \"database\": \"" + JsonText(db.path()) +
           "\",\n  \"columns\": [{\"name\": \"NOM\", \"type\": \"text\"}, {\"name\": \"N\", "
           "\"type\": "
           "\"number\"}, {\"name\": \"L\", \"type\": \"logical\"}],\n  \"rows\": [\n    "
           "[\"a,\\\"b\\\"\", "
           "null, null],\n    [\"\xC3\xA9t\xC3\xA9\", 2.5, false]\n  ]\n}\n"},
  };
  for (const RunCase& c : cases) {
    SCOPED_TRACE(c.args[0]);
    std::vector<std::string> args = c.args;
    // --db goes in front of the case's own arguments, since the database is made anew for the test
    // and its path is not known to the table of cases.
    args.insert(args.begin(), {"--db", db.path()});
    const ProcessResult r = Vantorel(args);
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.out, c.out);
  }
}

// No SQL source can block the tool or exhaust its memory, and the engine
// never sees a text cut short at a NUL byte.
TEST_F(VantorelToolTest, QueryRefusesSqlThatCannotBeReadWhole) {
  const std::string directory = TemporaryPath("vantorel-sql-directory");
  fs::create_directories(directory);
  // Made with a length, because a NUL in a plain string literal would end the text when it is
  // turned into a std::string.
  const std::string nul(1, '\0');
  struct Case {
    std::string argument;
    std::string input;
    int status;
    std::string err;
  };
  // Status 2 is for a source that is refused before any query runs, status 1 for a text that the
  // engine gets whole and rejects. The oversized input is 16777217 blanks, one byte over 16 MiB.
  // In the first NUL case 28 characters come before the byte, hence column 29, and the caret
  // follows 30 blanks: 2 of indentation and those 28. In the second, the line and the column are
  // counted from the line end before it.
  std::vector<Case> cases = {
      {"@", "", 2,
       "vantorel: give the SQL file after @: vantorel query @FILE (or - for standard input)\n"},
      {"@" + directory, "", 2,
       "vantorel: the SQL file " + directory +
           " is not a regular file; give a file, or - for standard input\n"},
      {"-", std::string((16 << 20) + 1, ' '), 2,
       "vantorel: standard input holds more than 16 MiB, the most an SQL text may have\n"},
      {"-", "SELECT COUNT(*) FROM BUR_VEH" + nul + " WHERE CODE_VEH = '0A'", 1,
       "vantorel: the query did not run: unexpected byte 0x00 at line 1, column 29\n  SELECT "
       "COUNT(*) FROM BUR_VEH" +
           nul + " WHERE CODE_VEH = '0A'\n" + std::string(30, ' ') + "^\n"},
      {"-", "SELECT *\nFROM BUR_VEH WHERE" + nul, 1,
       "vantorel: the query did not run: unexpected byte 0x00 at line 2, column 19\n  FROM "
       "BUR_VEH WHERE" +
           nul + "\n" + std::string(20, ' ') + "^\n"},
  };
#if !defined(_WIN32)
  // Opening a FIFO that nobody writes to would wait without end, and /dev/zero never runs out, so
  // both must be turned down by their kind before they are read.
  const std::string fifo = TemporaryPath("vantorel-sql-fifo");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  for (const std::string& file : {fifo, std::string("/dev/zero")}) {
    cases.push_back({"@" + file, "", 2,
                     "vantorel: the SQL file " + file +
                         " is not a regular file; give a file, or - for standard input\n"});
  }
#endif
  for (const Case& c : cases) {
    // The input is cut to 40 bytes for the message, because one case holds more than 16 MiB.
    SCOPED_TRACE(c.argument + " " + c.input.substr(0, 40));
    const ProcessResult r = RunProgram(ProgramDirectory() + VANTOREL_PROGRAM,
                                       {"--db", kSample, "query", c.argument}, c.input);
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, c.err);
  }
#if !defined(_WIN32)
  fs::remove(fifo);
#endif
  // Removes only an empty directory, which this one still is: the test gave its path as an SQL
  // file and put nothing in it.
  fs::remove(directory);
}

// Status 1 covers both a query that names no existing table and one whose table cannot be loaded.
// In either case the engine's own text reaches stderr and stdout stays empty, with no header or
// partial row.
TEST_F(VantorelToolTest, FailedQueryPrintsTheEngineErrorAndReturnsOne) {
  const ProcessResult r = OnSample({"query", "SELECT * FROM NOPE"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err.rfind("vantorel: the query did not run: ", 0), 0u) << r.err;
  EXPECT_NE(r.err.find("NOPE"), std::string::npos) << r.err;

  TestDatabase db({{"T", "A,B\n1,2\n3\n"}});
  const ProcessResult broken = Vantorel({"--db", db.path(), "query", "SELECT * FROM T"});
  EXPECT_EQ(broken.status, 1);
  EXPECT_NE(broken.err.find("T.csv:3: "), std::string::npos) << broken.err;
}

// A syntax error shows the line of the SQL text it is on, with a caret
// under the place.
TEST_F(VantorelToolTest, SyntaxErrorsPointAtThePlace) {
  struct Case {
    std::string sql;
    std::string caret;
  };
  // Only the faulty line of a text with several is shown, indented by 2. In the first case "SELECT
  // * " takes 9 columns, so the caret follows 11 blanks and stands under FRM. A text that is never
  // closed is marked at its opening quote. Tabs of the SQL line are repeated in the caret line,
  // which keeps the caret in place whatever width the terminal gives them.
  const Case cases[] = {
      {"SELECT * FRM BUR_VEH", "  SELECT * FRM BUR_VEH\n           ^\n"},
      {"SELECT *\nFROM BUR_VEH\nWHERE CODE_VEH = = '0A'",
       "  WHERE CODE_VEH = = '0A'\n                   ^\n"},
      {"SELECT * FROM BUR_VEH\n  WHERE NOMVEH = 'x",
       "    WHERE NOMVEH = 'x\n                   ^\n"},
      {"SELECT *\tFROM BUR_VEH WHERE\t\tNOMVEH 'x'",
       "  SELECT *\tFROM BUR_VEH WHERE\t\tNOMVEH 'x'\n"
       "          \t                  \t\t       ^\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sql);
    const ProcessResult r = OnSample({"query", c.sql});
    EXPECT_EQ(r.status, 1);
    // Must stop the test when the output is too short: the subtraction on the next line is
    // unsigned and would wrap to a huge offset.
    ASSERT_GE(r.err.size(), c.caret.size()) << r.err;
    EXPECT_EQ(r.err.substr(r.err.size() - c.caret.size()), c.caret) << r.err;
    EXPECT_EQ(r.err.rfind("vantorel: the query did not run: ", 0), 0u) << r.err;
  }
}

// "-" reads the SQL text from standard input, "@FILE" from a file; both are
// UTF-8 like an argument, a byte order mark skipped.
TEST_F(VantorelToolTest, QueryReadsTheSqlFromStandardInputOrAFile) {
  // The accent makes this a test of conversion as well: the SQL is UTF-8 while the table holds
  // code page 1252, so the row is found only if the text is converted on the way in.
  const std::string sql = "SELECT CODE_VEH FROM BUR_VEH\nWHERE NOMVEH = 'Est\xC3\xA9rel'\n";
  const std::string rows = "CODE_VEH\n--------\n4E\n(1 row)\n";
  const ProcessResult piped =
      RunProgram(ProgramDirectory() + VANTOREL_PROGRAM, {"--db", kSample, "query", "-"}, sql);
  EXPECT_EQ(piped.status, 0) << piped.err;
  EXPECT_EQ(piped.out, rows);

  const std::string file = TemporaryPath("vantorel-sql");
  // The stream is a temporary that closes at the end of the statement, so the program finds the
  // whole file. The three bytes in front are the UTF-8 byte order mark.
  std::ofstream(file, std::ios::binary) << "\xEF\xBB\xBF" << sql;
  const ProcessResult read = OnSample({"query", "@" + file});
  EXPECT_EQ(read.status, 0) << read.err;
  EXPECT_EQ(read.out, rows);
  fs::remove(file);

  // The forms of the engine's grammar that a file or a pipe makes handy.
  const ProcessResult forms = RunProgram(
      ProgramDirectory() + VANTOREL_PROGRAM, {"--db", kSample, "--tsv", "query", "-"},
      "SELECT ALL CODE_VEH -- the code\nFROM BUR_VEH /* every vehicle */\nORDER BY 1 DESC "
      "LIMIT 2;\n");
  EXPECT_EQ(forms.status, 0) << forms.err;
  EXPECT_EQ(forms.out, "CODE_VEH\n4E\n3D\n");
  const ProcessResult count =
      OnSample({"--csv", "query", "SELECT COUNT(*) FROM COMPAT WHERE VEHICULE = 'A71'"});
  EXPECT_EQ(count.out, "COUNT(*)\n7\n");
  const ProcessResult misplaced =
      RunProgram(ProgramDirectory() + VANTOREL_PROGRAM, {"--db", kSample, "query", "-"},
                 "SELECT *\nFROM BUR_VEH\n  LIMIT -1\n");
  EXPECT_EQ(misplaced.status, 1);
  EXPECT_EQ(misplaced.err,
            "vantorel: the query did not run: syntax error at line 3, column 9: expected a row "
            "count, found \"-\"\n    LIMIT -1\n          ^\n");

  // The file was removed above, so its name now serves as one that does not exist. That is a usage
  // error with status 2, unlike a query that the engine refuses.
  const ProcessResult missing = OnSample({"query", "@" + file});
  EXPECT_EQ(missing.status, 2);
  EXPECT_EQ(missing.err, "vantorel: cannot read the SQL file " + file +
                             "; give an SQL text, - for standard input or @FILE\n");
}

// Broken or wrong databases: the lookup answers as the library does, and
// says on stderr (and in JSON) which query did not run and why, exit 3.
TEST_F(VantorelToolTest, LookupWhoseQueryDidNotRunSaysWhy) {
  // One broken database, the lookup to run on it, and a piece of the error text that must show up.
  struct Case {
    const char* what;
    std::vector<std::pair<std::string, std::string>> tables;
    std::vector<std::string> args;
    std::string error;  // the engine's text after the database's path
  };
  // The separator is added by hand so that the expected text also covers how the directory and the
  // file name are joined on each platform.
  const std::string sep(1, kPathSeparator);
  const std::vector<std::string> getVehicule = {"BdD_Bureau::getVehicule", "0A"};
  // For faults inside a file the expected text includes file, line and column; where a table or
  // column is missing it is enough that the message names it. An empty table list gives a
  // directory without any files, which is a readable database, so the run ends with 3 and not 2.
  const Case cases[] = {
      {"unterminated quote",
       {{"BUR_VEH", "CODE_VEH,NOMVEH,NOMINTERNE\n0A,Arvela,A71\n1B,\"Borrane,B45\n"}},
       getVehicule,
       sep + "BUR_VEH.csv:3: column 2 'NOMVEH': quoted field not closed"},
      {"bad number",
       {{"BUR_VEH", "CODE_VEH,NOMVEH:number,NOMINTERNE\n0A,Arvela,A71\n"}},
       getVehicule,
       sep + "BUR_VEH.csv:2: column 2 'NOMVEH': value 'Arvela' is not a number"},
      {"missing column", {{"BUR_VEH", "CODE_VEH,NOMINTERNE\n0A,A71\n"}}, getVehicule, "NOMVEH"},
      {"missing table", {{"BUR_LANG", "CODE_LANG,LANGUE\nFR,x\n"}}, getVehicule, "BUR_VEH"},
      {"no table at all", {}, getVehicule, "BUR_VEH"},
      {"compatibility check on an empty directory",
       {},
       {"BdD_Compatibilite::checkCompatibility", "A71", "[", "INJ", "]", "[", "1", "]", "[", "2",
        "]", "[", "F.S01", "]"},
       "COMPAT"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TestDatabase db;
    for (const auto& [name, csv] : c.tables) db.writeTable(name, csv);
    std::vector<std::string> args = c.args;
    args.insert(args.begin(), {"--db", db.path()});
    const ProcessResult r = Vantorel(args);
    EXPECT_EQ(r.status, 3);
    // The answer is printed even though the query failed; only the status and stderr tell it from
    // a plain "not found".
    EXPECT_EQ(r.out.rfind("result: ", 0), 0u) << r.out;
    EXPECT_NE(r.err.find("vantorel: a query of " + c.args[0] + " did not run: "), std::string::npos)
        << r.err;
    EXPECT_NE(r.err.find(c.error), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("\n  SQL: SELECT "), std::string::npos) << r.err;

    // Repeats the run with --json before --db. The lookup's name still comes from c.args, which
    // the inserted options do not touch.
    args.insert(args.begin(), "--json");
    const ProcessResult json = Vantorel(args);
    EXPECT_EQ(json.status, 3);
    EXPECT_NE(json.out.find("\"errors\": [{\"sql\": \"SELECT "), std::string::npos) << json.out;
    // The expected text needs the same escaping as the document: on Windows the separator in front
    // of the file name is a backslash.
    EXPECT_NE(json.out.find(JsonText(c.error)), std::string::npos) << json.out;
  }

  // Not found is not a failure: exit 1, nothing on stderr.
  const ProcessResult notFound = OnSample({"BdD_Bureau::getVehicule", "ZZ"});
  EXPECT_EQ(notFound.status, 1);
  EXPECT_EQ(notFound.err, "");
}

#if !defined(_WIN32)
// A path with accents is shown as it is (UTF-8 on POSIX), values of the
// table converted from code page 1252: each once.
TEST_F(VantorelToolTest, PathsAndValuesAreConvertedOnce) {
  // The literal is split because a hex escape takes in all hex digits that follow: written in one
  // piece, the "e" of "es" would become part of \xA9. The same split appears in other literals
  // below.
  const std::string dir = TemporaryPath(
      "Base de donn\xC3\xA9"
      "es");
  fs::create_directories(dir);
  // The column is declared as number but holds a name, which forces an error that quotes both the
  // path and the value. The path is UTF-8 already and the value is not; converting the whole
  // message at once would garble one of them.
  std::ofstream(dir + "/BUR_VEH.csv", std::ios::binary)
      << "CODE_VEH,NOMVEH:number,NOMINTERNE\n0A,Est\xE9rel,A71\n";
  const ProcessResult lookup = Vantorel({"--db", dir, "BdD_Bureau::getVehicule", "0A"});
  EXPECT_NE(lookup.err.find(dir + "/BUR_VEH.csv:2: column 2 'NOMVEH': value 'Est\xC3\xA9rel' is "
                                  "not a number"),
            std::string::npos)
      << lookup.err;
  const ProcessResult check = Vantorel({"check", dir});
  // The same fault through check, whose findings go to stdout and not to stderr.
  EXPECT_NE(check.out.find(dir + "/BUR_VEH.csv:2: column 2 'NOMVEH': value 'Est\xC3\xA9rel' is "
                                 "not a number\n"),
            std::string::npos)
      << check.out;
  const ProcessResult query = Vantorel({"--db", dir, "query", "SELECT * FROM BUR_VEH"});
  EXPECT_NE(query.err.find(dir + "/BUR_VEH.csv:2: "), std::string::npos) << query.err;
  fs::remove_all(dir);
}
#endif

// Which database answered is said: with --trace and --sql on stderr, in
// JSON, and on stderr whenever the sample stands in. A set-up variable that
// names no file is an error, not a reason to read the sample.
TEST_F(VantorelToolTest, TheDatabaseInUseIsNamed) {
  // The line that must come first on stderr, for a lookup as well as for a query.
  const std::string named = "database: " + kSample + " (given by --db)\n";
  EXPECT_EQ(OnSample({"--sql", "BdD_Bureau::getVehicule", "0A"}).err.rfind(named, 0), 0u);
  EXPECT_EQ(OnSample({"--sql", "query", "SELECT * FROM BUR_VEH"}).err.rfind(named, 0), 0u);
  EXPECT_NE(OnSample({"--json", "BdD_Bureau::getVehicule", "0A"})
                .out.find("\"database\": \"" + JsonText(kSample) + "\""),
            std::string::npos);

  // Neither --db nor a set-up: the fixture keeps the caller's own set-up variable out, so the
  // sample answers. The note about it is on stderr, and stdout can still be read by a script.
  const ProcessResult sample = Vantorel({"BdD_Bureau::getVehicule", "0A"});
  EXPECT_EQ(sample.status, 0);
  EXPECT_EQ(sample.out, "result: 1\np_sNomVeh: \"Arvela\"\n");
  EXPECT_NE(sample.err.find("vantorel: no --db and no PathBdDMoteur= in the set-up: using the "
                            "sample database "),
            std::string::npos)
      << sample.err;
  // The path in the note differs by installation, so the rest is checked by its number of line
  // ends: one message and nothing else.
  EXPECT_EQ(std::count(sample.err.begin(), sample.err.end(), '\n'), 1);

  const std::string missing = TemporaryPath("vantorel-setup");
  // The lambda limits the life of the changed variable to this one run, so the runs after it start
  // without it.
  const ProcessResult noSetup = [&] {
    ScopedEnvironment setup("VANTOREL_SETUP", missing);
    return Vantorel({"BdD_Bureau::getVehicule", "0A"});
  }();
  EXPECT_EQ(noSetup.status, 2);
  EXPECT_EQ(noSetup.out, "");
  EXPECT_EQ(noSetup.err, "vantorel: VANTOREL_SETUP names " + missing +
                             ", which does not exist; name the set-up file, or unset it\n");
  // The set-up variable is checked even when --db already names the database: pointing it at a
  // directory fails a check that would pass otherwise.
  const ProcessResult folder = [&] {
    ScopedEnvironment setup("VANTOREL_SETUP", kSample);
    return OnSample({"check"});
  }();
  EXPECT_EQ(folder.status, 2);
  EXPECT_NE(folder.err.find("which is not a file"), std::string::npos) << folder.err;
}

// Each case is run with --db in front, and several rely on it. A directory given to check or
// tables is then a second one, list refuses the option, and the case without arguments is a
// command line with an option but no command. `message` has to appear somewhere in stderr, so the
// short ones are just the telling part of a longer text.
TEST_F(VantorelToolTest, UsageErrorsSayWhatToDoAndReturnTwo) {
  struct Case {
    std::vector<std::string> args;
    const char* message;
  };
  const std::vector<std::string> compat = {"BdD_Compatibilite::checkCompatibility", "A71"};
  // Puts the lookup and its first argument in front, so the list cases show only the lists they
  // are about.
  const auto withCompat = [&](std::vector<std::string> rest) {
    rest.insert(rest.begin(), compat.begin(), compat.end());
    return rest;
  };
  // The unclosed list is reported as argument 5, though it begins at the ninth word after the
  // lookup: three empty lists of two words each come before it and count as one argument apiece.
  // The length case gives 2, 1, 2 and 2 elements, and the message names each list with its length,
  // since the program cannot know which one is wrong.
  const Case cases[] = {
      {{}, "vantorel: no command given; vantorel --help tells how to run one\n"},
      {{"frobnicate"}, "vantorel: unknown command frobnicate"},
      {{"BdD_Bureau::getvehicule", "0A"},
       "vantorel: unknown lookup BdD_Bureau::getvehicule; did you mean BdD_Bureau::getVehicule?\n"},
      {{"BdD_Bureau::getVehicule"},
       "vantorel: missing p_sCodeVeh (argument 1 of BdD_Bureau::getVehicule); usage: "
       "BdD_Bureau::getVehicule p_sCodeVeh -> result p_sNomVeh\n"},
      {{"BdD_Bureau::getVehicule", "0A", "1B"}, "vantorel: too many arguments"},
      {withCompat({"[", "INJ"}), "has no closing \"]\""},
      {withCompat({"INJ"}), "is a list"},
      // Parameters are counted as they stand on the command line.
      {withCompat({"[", "]", "[", "]", "[", "]", "[", "a"}),
       "vantorel: p_tvsFSAVs (argument 5 of BdD_Compatibilite::checkCompatibility): the list has "
       "no closing \"]\"\n"},
      {withCompat({"[INJ", "BSI]", "[", "1", "2", "]", "[", "3", "4", "]", "[", "5", "6", "]"}),
       "\"[\", each element and \"]\" are arguments of their own, apart by blanks: [ INJ BSI ], "
       "not [INJ ...\n"},
      {withCompat({"[", "INJ", "BSI", "]", "[", "1", "]", "[", "3", "4", "]", "[", "5", "6", "]"}),
       "vantorel: the lists of BdD_Compatibilite::checkCompatibility go together, element by "
       "element, and must have the same length: p_tvsIEAs has 2 elements, p_tvsRefHard has 1 "
       "element, p_tvsRefSoft has 2 elements, p_tvsFSAVs has 2 elements\n"},
      {{"--nope", "list"}, "vantorel: unknown option --nope"},
      {{"query"}, "vantorel: query takes one SQL text"},
      {{"--csv", "--json", "query", "SELECT * FROM BUR_VEH"},
       "vantorel: choose one output form: --json, --csv, --tsv or --value\n"},
      {{"--no-header", "--json", "query", "SELECT * FROM BUR_VEH"},
       "--no-header does nothing with --json"},
      {{"check", "a", "b"}, "check takes one directory"},
      {{"check", kSample}, "give the directory once"},
      {{"tables", kSample}, "give the directory once"},
      {{"schema", "A", "B"}, "schema takes one table"},
      // An option that does nothing for the command is refused.
      {{"--csv", "BdD_Bureau::getVehicule", "0A"},
       "vantorel: --csv does nothing for a lookup (it takes --db, --trace, --sql, --json, --value, "
       "--raw, --help)\n"},
      {{"--csv", "check"},
       "vantorel: --csv does nothing for check (it takes --db, --json, --raw, "
       "--help)\n"},
      {{"--trace", "query", "SELECT * FROM BUR_VEH"}, "--trace does nothing for query"},
      {{"--value", "--trace", "BdD_Bureau::getVehicule", "0A"}, "--value prints the values alone"},
      {{"list"}, "vantorel: --db does nothing for list (it takes --json, --help)\n"},
      {{"-V", "list"}, "vantorel: --db does nothing for list"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    const ProcessResult r = OnSample(c.args);
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    // With --json the message is also the document on stdout.
    if (std::find(c.args.begin(), c.args.end(), "--json") == c.args.end()) {
      EXPECT_EQ(r.out, "");
    } else {
      // Derives the document from stderr: it drops the 10 characters of "vantorel: " and the line
      // end, 11 in all. This works as long as the messages of the --json cases hold nothing that
      // JSON would escape.
      EXPECT_EQ(r.out, "{\n  \"errors\": [{\"error\": \"" + r.err.substr(10, r.err.size() - 11) +
                           "\"}]\n}\n");
    }
  }

  // The two runs have the same fault but different advice: the text says where the directory came
  // from and how to give another, which is --db for a lookup and the argument for check.
  const std::string missing = TemporaryPath("vantorel-missing");
  const ProcessResult r = Vantorel({"--db", missing, "BdD_Bureau::getVehicule", "0A"});
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.err, "vantorel: cannot read the database directory " + missing +
                       " (given by --db): no such directory; pass --db DIR with an engine "
                       "database directory\n");
  const ProcessResult check = Vantorel({"check", missing});
  EXPECT_EQ(check.status, 2);
  EXPECT_EQ(check.err, "vantorel: cannot read the database directory " + missing +
                           " (given to check): no such directory; give an engine database "
                           "directory\n");
}

// Output for scripts: bare values, tab-separated rows, no header; JSON is
// valid UTF-8 also with --raw.
TEST_F(VantorelToolTest, OutputForScripts) {
  const RunCase cases[] = {
      {{"--value", "BdD_Bureau::getVehicule", "4E"}, 0, "Est\xC3\xA9rel\n"},
      {{"--value", "BdD_Bureau::getVehicule", "ZZ"}, 1, "\n"},
      {{"--value", "--raw", "BdD_Bureau::getLangue", "FR"},
       0,
       "Fran\xE7"
       "ais\n"},
      {{"--value", "BdD_Dependance::getDependancies", "A71", "INJ"}, 0, "3\nINJ|BSI|BVA|\n"},
      {{"--value", "BdD_Dependance::isSystemUsingGdC", "A72", "BVA"}, 0, ""},
      {{"--tsv", "query", "SELECT CODE_VEH, NOMVEH FROM BUR_VEH WHERE CODE_VEH < '2'"},
       0,
       "CODE_VEH\tNOMVEH\n0A\tArvela\n1B\tBorrane\n"},
      {{"--tsv", "--no-header", "query",
        "SELECT CODE_VEH, NOMVEH FROM BUR_VEH WHERE CODE_VEH < '2'"},
       0,
       "0A\tArvela\n1B\tBorrane\n"},
      {{"--csv", "--no-header", "query", "SELECT CODE_VEH FROM BUR_VEH WHERE CODE_VEH < '2'"},
       0,
       "0A\n1B\n"},
      {{"--no-header", "query", "SELECT CODE_VEH, NOMVEH FROM BUR_VEH WHERE CODE_VEH < '2'"},
       0,
       "0A  Arvela\n1B  Borrane\n"},
      {{"--json", "--raw", "BdD_Bureau::getLangue", "FR"},
       0,
       "{\n  \"lookup\": \"BdD_Bureau::getLangue\",\n  \"database\": \"" + JsonText(kSample) +
           "\",\n  \"result\": 1,\n  \"out\": {\"p_sLangue\": \"Fran\\u00E7ais\"}\n}\n"},
  };
  for (const RunCase& c : cases) {
    // Uses the third argument, so a case here needs at least three.
    SCOPED_TRACE(c.args[1] + " " + c.args[2]);
    const ProcessResult r = OnSample(c.args);
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.out, c.out);
    EXPECT_EQ(r.err, "");
  }

  // Tabs, line ends and backslashes in a value are escaped in TSV.
  TestDatabase db({{"T", "A,B\n\"x\ty\",\"a\\\\b\nc\"\n"}});
  const ProcessResult tsv = Vantorel({"--db", db.path(), "--tsv", "query", "SELECT * FROM T"});
  EXPECT_EQ(tsv.out, "A\tB\nx\\ty\ta\\\\\\\\b\\nc\n");
}

// UTF-8 in, code page 1252 to the library, UTF-8 out; --raw passes bytes.
// A byte that code page 1252 leaves undefined would reach the terminal as
// a control character: it is escaped wherever values are shown, and check
// warns of it. CSV keeps values as they are, for the programs that read it.
TEST_F(VantorelToolTest, BytesThatTheCodePageLeavesUndefinedAreShownEscaped) {
  TestDatabase db({{"BUR_VEH", "CODE_VEH,NOMVEH,NOMINTERNE\n0A,Ar\x81vela,A71\n"}});
  const std::string sql = "SELECT NOMVEH FROM BUR_VEH";
  const RunCase cases[] = {
      {{"BdD_Bureau::getVehicule", "0A"}, 0, "result: 1\np_sNomVeh: \"Ar\\x81vela\"\n"},
      {{"--value", "BdD_Bureau::getVehicule", "0A"}, 0, "Ar\\x81vela\n"},
      {{"--raw", "--value", "BdD_Bureau::getVehicule", "0A"}, 0, "Ar\\x81vela\n"},
      {{"query", sql}, 0, "NOMVEH\n----------\nAr\\x81vela\n(1 row)\n"},
      {{"--value", "query", sql}, 0, "Ar\\x81vela\n"},
      {{"--tsv", "query", sql}, 0, "NOMVEH\nAr\\x81vela\n"},
      {{"--csv", "query", sql}, 0, "NOMVEH\nAr\xC2\x81vela\n"},
      {{"--json", "BdD_Bureau::getVehicule", "0A"},
       0,
       "{\n  \"lookup\": \"BdD_Bureau::getVehicule\",\n  \"database\": \"" + JsonText(db.path()) +
           "\",\n  \"result\": 1,\n  \"out\": {\"p_sNomVeh\": \"Ar\\u0081vela\"}\n}\n"},
  };
  for (const RunCase& c : cases) {
    std::vector<std::string> args = {"--db", db.path()};
    args.insert(args.end(), c.args.begin(), c.args.end());
    SCOPED_TRACE(c.args[0] + " " + c.args[1]);
    const ProcessResult r = Vantorel(args);
    EXPECT_EQ(r.status, c.status) << r.err;
    EXPECT_EQ(r.out, c.out);
  }
  const ProcessResult check = Vantorel({"check", db.path()});
  // Check prints the byte escaped too, and names its code so that it can be looked for in the
  // file.
  EXPECT_NE(check.out.find(db.path() + std::string(1, kPathSeparator) +
                           "BUR_VEH.csv:2: warning: column 2 'NOMVEH': value 'Ar\\x81vela' holds "
                           "the byte 0x81, which code page 1252 leaves undefined\n"),
            std::string::npos)
      << check.out;
}

// Covers an accented argument on its way in, accented results on their way out, and the same with
// --raw, where the byte 0xE7 is taken and given unchanged.
TEST_F(VantorelToolTest, ValuesCrossTheCodePageBothWays) {
  const RunCase cases[] = {
    {{"BdD_Bureau::getCodeJava",
      "Fran\xC3\xA7"
      "ais"},
     0,
     "result: 1\np_sCodeLangue: \"FR\"\n"},
    {{"BdD_Bureau::getLangue", "FR"},
     0,
     "result: 1\np_sLangue: \"Fran\xC3\xA7"
     "ais\"\n"},
    {{"--raw", "BdD_Bureau::getLangue", "FR"},
     0,
     "result: 1\np_sLangue: \"Fran\xE7"
     "ais\"\n"},
    {{"BdD_Bureau::getVehicule", "4E"}, 0, "result: 1\np_sNomVeh: \"Est\xC3\xA9rel\"\n"},
#if !defined(_WIN32)
    // Windows hands a program its arguments as UTF-16, never as raw bytes.
    {{"--raw", "BdD_Bureau::getCodeJava",
      "Fran\xE7"
      "ais"},
     0,
     "result: 1\np_sCodeLangue: \"FR\"\n"},
#endif
  };
  for (const RunCase& c : cases) {
    SCOPED_TRACE(c.args[1]);
    const ProcessResult r = OnSample(c.args);
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.out, c.out);
  }

  // Two characters that code page 1252 does not have. The first one is named with its byte
  // position, counted from 1, and the lookup is not run with a replacement, which could match a
  // wrong row.
  const ProcessResult r = OnSample({"BdD_Bureau::getCodeJava", "\xE4\xB8\xAD\xE6\x96\x87"});
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err,
            "vantorel: p_sLangue (argument 1 of BdD_Bureau::getCodeJava): character U+4E2D at "
            "byte 1 has no code page 1252 form; give a value that code page 1252 can hold, or "
            "its bytes with --raw\n");
}

// Guards the sample itself as well: the tests that edit a copy expect to see just the faults they
// put in. A new table file in the sample changes the 25 here and in the later tests that count
// tables.
TEST_F(VantorelToolTest, CheckFindsTheSampleClean) {
  const ProcessResult r = Vantorel({"check", kSample});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, kSample + ": 25 table files, no problem found\n");
  EXPECT_EQ(r.err, "");
}

// Every problem of every file, each "DIR/FILE:LINE: fault" with the
// directory as given; the faults with the engine's own texts.
TEST_F(VantorelToolTest, CheckReportsEveryProblemOfEveryFile) {
  // Each edit makes one kind of fault: an extra field, text after a closing quote, a word in a
  // number column, a lost column type, a renamed column, a column name with a blank at its end,
  // and a missing file.
  SampleCopy copy;
  copy.Edit("BUR_VEH.csv", "1B,Borrane,B45", "1B,Borrane,B45,extra");
  copy.Edit("BUR_VEH.csv", "3D,Dolvane,D80", "3D,\"Dol\"vane,D80");
  copy.Edit("INTNAME.csv", "BO4,0,", "BO4,zero,");
  copy.Edit("COMPAT.csv", "GROUPE:number", "GROUPE");
  copy.Edit("FOURNISS.csv", "NOM_FOURSS", "NOM");
  copy.Edit("CODE_IMA.csv", "CODEVEH", "CODEVEH ");
  fs::remove(copy.file("MENULOCK.csv"));

  const ProcessResult r = Vantorel({"check", copy.path()});
  EXPECT_EQ(r.status, 1);
  const std::string dir = copy.path() + std::string(1, kPathSeparator);
  // The order is part of the output. What is wrong inside the files comes first, file by file;
  // after it comes what the lookups need and do not find. CODE_IMA.csv is therefore in both parts:
  // once as a warning, because no query can name the column, and once as an error, because a
  // lookup reads it.
  EXPECT_EQ(
      r.out,
      dir + "BUR_VEH.csv:3: record has 4 fields, header has 3: field 4 has no column\n" + dir +
          "BUR_VEH.csv:5: column 2 'NOMVEH': text after the closing quote of a field\n" + dir +
          "CODE_IMA.csv:1: warning: column 'CODEVEH ' is not a word of the SQL (letters, "
          "digits, '_' and bytes from 0x80 up, not starting with a digit): no query can "
          "name it\n" +
          dir + "INTNAME.csv:4: column 2 'DAM_MIN': value 'zero' is not a number\n" + dir +
          "CODE_IMA.csv:1: no column CODEVEH (text, number or logical), read by "
          "BdD_CodeIma::getCodeVehicule; the header has 'CODEVEH ', which a blank makes "
          "another name\n" +
          dir +
          "FOURNISS.csv:1: no column NOM_FOURSS (text, number or logical), read by "
          "BdD_Fournisseur::getNomFournisseur\n" +
          dir +
          "COMPAT.csv:1: column GROUPE is text; "
          "BdD_Compatibilite::checkCompatibility needs number\n" +
          dir + "MENULOCK.csv: missing: no table MENULOCK, read by BdD_Menu_Lock\n");
  // Two problems in BUR_VEH.csv and one each in INTNAME, CODE_IMA, FOURNISS, COMPAT and MENULOCK
  // make 7; the note on the column name is the one warning.
  EXPECT_EQ(r.err, "vantorel: 7 problems and 1 warning found in " + copy.path() + "\n");

  // The first fault of a file is the one the engine gives.
  const ProcessResult engine = Vantorel({"--db", copy.path(), "query", "SELECT * FROM BUR_VEH"});
  EXPECT_NE(
      engine.err.find("BUR_VEH.csv:3: record has 4 fields, header has 3: field 4 has no column"),
      std::string::npos)
      << engine.err;

  // In check's document "errors" is a count and the texts are under "problems", unlike the list
  // that other commands write. A missing file has no line, so its "line" is null.
  const ProcessResult json = Vantorel({"--json", "check", copy.path()});
  EXPECT_EQ(json.status, 1);
  EXPECT_NE(
      json.out.find("\"errors\": 7,\n  \"warnings\": 1,\n  \"problems\": [\n    {\"file\": \"" +
                    JsonText(dir) +
                    "BUR_VEH.csv\", \"line\": 3, \"severity\": \"error\", \"message\": "
                    "\"record has 4 fields, header has 3: field 4 has no column\"},"),
      std::string::npos)
      << json.out;
  EXPECT_NE(json.out.find("{\"file\": \"" + JsonText(dir) +
                          "MENULOCK.csv\", \"line\": null, \"severity\": \"error\", \"message\": "
                          "\"missing: no table MENULOCK, read by BdD_Menu_Lock\"}"),
            std::string::npos)
      << json.out;
}

// Which files are tables is the engine's judgement, in its words: what is
// no regular file inside the directory is not opened (a FIFO would block).
TEST_F(VantorelToolTest, CheckJudgesTableFilesAsTheEngineDoes) {
  SampleCopy copy;
  fs::remove(copy.file("BUR_VEH.csv"));
  // A directory with the name of a table that lookups read. The name exists, so it must be
  // reported as no regular file and not as a missing table.
  fs::create_directory(copy.file("BUR_VEH.csv"));
  std::vector<std::pair<std::string, std::string>> expected = {{"BUR_VEH", "not a regular file"}};
#if !defined(_WIN32)
  const std::string outside = TemporaryPath("vantorel-outside");
  std::ofstream(outside) << "A\nsecret\n";
  ASSERT_EQ(::mkfifo(copy.file("FIFO.csv").c_str(), 0600), 0);
  fs::create_symlink(outside, copy.file("OUT.csv"));
  // A link that stays inside the directory is an ordinary table. It is not in the expected list,
  // and the exact comparison below would show any line about it.
  fs::create_symlink("COMPAT.csv", copy.file("SAME.csv"));
  expected.push_back({"FIFO", "not a regular file"});
  expected.push_back({"OUT", "leads outside the database directory"});
#endif
  const ProcessResult r = Vantorel({"check", copy.path()});
  EXPECT_EQ(r.status, 1);
  const std::string dir = copy.path() + std::string(1, kPathSeparator);
  std::string lines;
  // Builds the expected output in the order of the list, which therefore has to match the order in
  // which check names the files. Each table is also queried, to hold check's wording against the
  // engine's.
  for (const auto& [table, fault] : expected) {
    lines += dir + table + ".csv: " + fault + "\n";
    const ProcessResult engine = Vantorel({"--db", copy.path(), "query", "SELECT * FROM " + table});
    EXPECT_NE(engine.err.find(table + ".csv: " + fault + "\n"), std::string::npos) << engine.err;
  }
  EXPECT_EQ(r.out, lines);
  // Where FIFOs and links are left out only one problem remains, so the expected text has to
  // follow the singular too.
  EXPECT_EQ(r.err, "vantorel: " + std::to_string(expected.size()) + " problem" +
                       (expected.size() == 1 ? "" : "s") + " found in " + copy.path() + "\n");
#if !defined(_WIN32)
  fs::remove(outside);
#endif
}

// Faults as the engine words them, blank lines, the bound per file, and the
// two warnings; each file holds one case.
TEST_F(VantorelToolTest, CheckTellsEachFaultOfATableFile) {
  struct Case {
    const char* table;
    std::string csv;
    std::vector<std::string> lines;  // after "DIR/TABLE.csv"
  };
  std::string many = "A,B:number\n";
  for (int i = 0; i < 25; ++i) many += "x,y\n";
  // Texts with NUL bytes are given with their length, since they would end at the first NUL
  // otherwise. A blank line is a fault in T6 but not in T7, whose single column makes it a record
  // with an empty field. T10 has one line that could be UTF-8 and one that cannot, so no warning
  // about the encoding is expected, just the short record. In T15 the fault in the header is told
  // before the one about the file's encoding.
  const Case cases[] = {
      {"T1", "A,B\n1,\"2\n3,4\n", {":2: column 2 'B': quoted field not closed"}},
      {"T2",
       "A,B\r\n1,2\r3,4\n5\n",
       {":2: column 2 'B': carriage return not followed by a line feed",
        ":3: record has 1 field, header has 2: column 2 'B' is missing"}},
      {"T3",
       "A:date,,A\n",
       {":1: unknown type 'date' of column 'A' (text, number or logical)",
        ":1: missing column name in header field 2", ":1: duplicate column name 'A'"}},
      {"T4",
       "A,L:logical\n1,yes\n2,TRUE\n",
       {":2: column 2 'L': value 'yes' is not true or false"}},
      {"T5", "", {":1: empty file, no header"}},
      // Blank lines at the end are ignored; inside a table they are faults.
      {"T6", "A,B\n1,2\n\n3,4\n\n\n", {":3: empty line inside the table"}},
      {"T7", "A\n1\n\n2\n\n", {}},
      {"T8",
       many,
       {":2: column 2 'B': value 'y' is not a number",
        ":21: column 2 'B': value 'y' is not a number",
        ": 5 more problems not shown (at most 20 per file)"}},
      // Text saved as UTF-8: a warning, not a fault.
      {"T9",
       "A,B\nFran\xC3\xA7"
       "ais,x\n",
       {":2: warning: text looks like UTF-8, but table files are read as code page 1252: "
        "'Fran\xC3\x83\xC2\xA7"
        "ais' is read as it shows here, not as 'Fran\xC3\xA7"
        "ais'; save "
        "the file in code page 1252"}},
      {"T11",
       "A,B\n1,2,x\"y\n",
       {":2: field 3, after the last column: quote inside an unquoted field"}},
      // What the engine sees before any record.
      {"T13",
       "\xEF\xBB\xBF\xEF\xBB\xBF"
       "A,B\n",
       {":1: the file starts with two byte order marks (converted to UTF-8 twice?)"}},
      {"T14",
       std::string("\xFF\xFE"
                   "A\0,\0B\0\n\0",
                   10),
       {":1: the file looks like UTF-16 text; table files hold one byte per character (code page "
        "1252, or UTF-8)"}},
      {"T15",
       std::string("A,B:date,C\0D\n", 14),
       {":1: unknown type 'date' of column 'B' (text, number or logical)",
        ":1: the file looks like UTF-16 text; table files hold one byte per character (code page "
        "1252, or UTF-8)"}},
      // Columns that load but that no query can name.
      {"T12",
       "A,Select,B C\n1,2,3\n",
       {":1: warning: column 'Select' is a keyword of the SQL: no query can name it",
        ":1: warning: column 'B C' is not a word of the SQL (letters, digits, '_' and bytes from "
        "0x80 up, not starting with a digit): no query can name it"}},
      {"T10",
       "A,B\nFran\xE7"
       "ais,x\n\xC3\xA7\n",
       {":3: record has 1 field, header has 2: column 2 'B' is missing"}},
  };
  // All cases share one database and one run of check, so a fault in one file must not keep the
  // others from being read.
  TestDatabase db;
  for (const Case& c : cases) db.writeTable(c.table, c.csv);
  const ProcessResult r = Vantorel({"check", db.path()});
  EXPECT_EQ(r.status, 1);
  std::vector<std::string> lines;
  std::istringstream out(r.out);
  for (std::string line; std::getline(out, line);) lines.push_back(line);
  const std::string dir = db.path() + std::string(1, kPathSeparator);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.table);
    std::vector<std::string> seen;
    for (const std::string& line : lines) {
      const std::string file = dir + c.table + ".csv";
      // Keeps the part after the file name, so the expected lines need no path. The size is tested
      // before the next character is looked at.
      if (line.rfind(file, 0) == 0 && line.size() > file.size() && (line[file.size()] == ':')) {
        seen.push_back(line.substr(file.size()));
      }
    }
    // T8 lists just its first, its twentieth and its closing line, so those are compared by place
    // among 21. The name is needed in the condition because T3 has three lines as well, and there
    // they are the complete answer.
    if (c.lines.size() == 3 && std::string(c.table) == "T8") {
      ASSERT_EQ(seen.size(), 21u);
      EXPECT_EQ(seen.front(), c.lines[0]);
      EXPECT_EQ(seen[19], c.lines[1]);
      EXPECT_EQ(seen.back(), c.lines[2]);
    } else {
      EXPECT_EQ(seen, c.lines);
    }
    // The first fault is the one that makes the engine refuse the file.
    if (c.lines.empty() || c.lines[0].find("warning:") != std::string::npos) continue;
    const ProcessResult engine =
        Vantorel({"--db", db.path(), "query", std::string("SELECT * FROM ") + c.table});
    EXPECT_EQ(engine.status, 1);
    EXPECT_NE(engine.err.find(c.table + std::string(".csv") + c.lines[0] + "\n"), std::string::npos)
        << engine.err;
  }
}

// Two rows for the key of a lookup that needs exactly one: a warning with
// both lines; the check still passes.
TEST_F(VantorelToolTest, CheckWarnsOfDuplicateKeysOfSingleRowLookups) {
  SampleCopy copy;
  copy.Edit("BUR_VEH.csv", "1B,Borrane,B45", "1B,Borrane,B45\n0A,Arvela bis,A71");
  copy.Edit("CALCTLCH.csv", "A71,BSI,TELECODAGE", "A71,BSI,TELECODAGE\nA71,BSI,FLASH");
  const ProcessResult r = Vantorel({"check", copy.path()});
  // Warnings alone leave the status at 0. They are counted in the closing line on stdout, and
  // stderr stays empty.
  EXPECT_EQ(r.status, 0) << r.out;
  const std::string dir = copy.path() + std::string(1, kPathSeparator);
  EXPECT_EQ(r.out, dir +
                       "BUR_VEH.csv:4: warning: CODE_VEH '0A' is also on line 2; "
                       "BdD_Bureau::getVehicule and BdD_Bureau::getNomInterneVehicule find nothing "
                       "when several rows match\n" +
                       dir +
                       "CALCTLCH.csv:4: warning: VEHICULE, NOMECU 'A71', 'BSI' is also on line 3; "
                       "BdD_TypeTchgt::getTypeTelechargement find nothing when several rows "
                       "match\n" +
                       copy.path() + ": 25 table files, no problem found (2 warnings)\n");
  EXPECT_EQ(r.err, "");
}

// Fields and records longer than the engine takes are faults in its words,
// and reading them holds no more than a part of them.
TEST_F(VantorelToolTest, CheckReadsOverlongRecordsWithoutHoldingThem) {
  TestDatabase db;
  const std::size_t mebibyte = 1 << 20;
  {
    // The file is closed at the end of this statement. Its field of 17 MiB is over the limit of
    // 16777216 bytes, which is 16 MiB, while the whole record stays under the one for records.
    std::ofstream(fs::path(db.path()) / "LONGFIELD.csv", std::ios::binary)
        << "A,B\nx," << std::string(17 * mebibyte, 'b') << "\ny,z\n";
    std::ofstream record(fs::path(db.path()) / "LONGRECORD.csv", std::ios::binary);
    record << "A,B,C\n";
    // Three fields of 12 MiB, each within the field limit, make a record of 36 MiB, over the limit
    // of 33554432 bytes, which is 32 MiB. So this file can fail only as a record.
    for (int i = 0; i < 3; ++i) record << (i ? "," : "") << std::string(12 * mebibyte, 'c');
    record << "\nx,y,z\n";
  }
  const std::string dir = db.path() + std::string(1, kPathSeparator);
  const std::string faults[][2] = {
      {"LONGFIELD", ":2: column 2 'B': field too long: the limit is 16777216 bytes"},
      {"LONGRECORD", ":2: record too long: the limit is 33554432 bytes"}};
  const ProcessResult check = Vantorel({"check", db.path()});
  EXPECT_EQ(check.status, 1);
  for (const auto& [table, fault] : faults) {
    EXPECT_NE(check.out.find(dir + table + ".csv" + fault + "\n"), std::string::npos) << check.out;
    // Even a bare count has to load the table, so the engine meets the same fault.
    const ProcessResult engine =
        Vantorel({"--db", db.path(), "query", "SELECT COUNT(*) FROM " + table});
    EXPECT_NE(engine.err.find(table + ".csv" + fault + "\n"), std::string::npos) << engine.err;
  }
#if !defined(_WIN32) && !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
  // Less than one of the records.
  EXPECT_LT(check.peakKilobytes, 30 * 1024);
#endif
}

#if defined(__linux__)
// Runs vantorel with its standard output and error on a terminal `columns`
// wide: what the terminal received, its line ends "\r\n".
std::string OnTerminal(const std::vector<std::string>& args, unsigned short columns) {
  // O_NOCTTY keeps the new terminal from becoming the controlling terminal of the test process.
  const int terminal = posix_openpt(O_RDWR | O_NOCTTY);
  // The reason is returned as if it were output. The searches of the callers then fail and show
  // it.
  if (terminal < 0 || grantpt(terminal) != 0 || unlockpt(terminal) != 0) return "no terminal";
  // Copied into a string at once, because ptsname may hand out a buffer that its next call
  // overwrites.
  const std::string side = ptsname(terminal);
  winsize size{};
  size.ws_col = columns;
  size.ws_row = 24;
  // Set before the program starts, so that the width is already there when it asks for it.
  ioctl(terminal, TIOCSWINSZ, &size);
  const std::string program = ProgramDirectory() + VANTOREL_PROGRAM;
  // posix_spawn wants pointers to non-const characters but does not write through them. The
  // strings must live until the call is over, and the null pointer added last marks the end of the
  // arguments.
  std::vector<char*> argv = {const_cast<char*>(program.c_str())};
  for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t files;
  posix_spawn_file_actions_init(&files);
  posix_spawn_file_actions_addopen(&files, 0, "/dev/null", O_RDONLY, 0);
  // The child opens the terminal as its stdout, and the next action copies that descriptor to
  // stderr; the actions run in the order they are added, so the copy has to come second. Stdin is
  // /dev/null and cannot wait for input.
  posix_spawn_file_actions_addopen(&files, 1, side.c_str(), O_RDWR | O_NOCTTY, 0);
  posix_spawn_file_actions_adddup2(&files, 1, 2);
  pid_t child = 0;
  // Passes on the environment of this process, including what the fixture has changed in it.
  const int failed = posix_spawn(&child, program.c_str(), &files, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&files);
  std::string received;
  if (failed == 0) {
    // Read as it comes, so that the program never waits on a full terminal;
    // the reads end once it has closed its side.
    char block[4096];
    // Once the last descriptor of the other side is closed, a read on this side returns an error
    // on Linux, and an error ends the loop just as an end of file would. This process never opens
    // the other side itself, which would keep the reads waiting.
    for (ssize_t got; (got = read(terminal, block, sizeof block)) > 0;) received.append(block, got);
    // Collects the ended child so that it does not stay behind as a zombie; its exit status is not
    // used.
    waitpid(child, nullptr, 0);
  }
  close(terminal);
  return received;
}

// On a terminal, check tells how far it has come on stderr, on one line
// that it wipes at the end (elsewhere it says nothing: see the other tests
// of check).
TEST_F(VantorelToolTest, CheckShowsProgressOnATerminal) {
  // The carriage return before each text takes the cursor back to the start of the line, so the
  // progress is written over itself. The result must come right after such a return, with no rest
  // of the progress in front of it.
  const std::string shown = OnTerminal({"check", kSample}, 80);
  EXPECT_NE(shown.find("\rchecking: 0 of 25 tables, 0 KB of "), std::string::npos) << shown;
  EXPECT_NE(shown.find("\rchecking: 25 of 25 tables, "), std::string::npos) << shown;
  EXPECT_NE(shown.find("\r" + kSample + ": 25 table files, no problem found\r\n"),
            std::string::npos)
      << shown;
}

// On a terminal, the READ_BY column of tables wraps to its width.
TEST_F(VantorelToolTest, TablesFitTheTerminal) {
  const std::string shown = OnTerminal({"tables", kSample}, 64);
  std::istringstream lines(shown);
  std::size_t count = 0;
  for (std::string line; std::getline(lines, line); ++count) {
    // The terminal turns each line end into "\r\n" and getline removes only the second byte, so
    // the first has to go before the width is measured.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    EXPECT_LE(line.size(), 64u) << line;
  }
  // An empty answer would pass the width check without a single line being measured. The 25 tables
  // and the header alone make 26 lines.
  EXPECT_GT(count, 26u);
  // The three columns before READ_BY take 25 characters with their gaps, so a wrapped list goes on
  // after 25 blanks, under its own column.
  EXPECT_NE(shown.find("BUR_LANG     6        2  BdD_Bureau::getLangue,\r\n" +
                       std::string(25, ' ') + "BdD_Bureau::getCodeJava\r\n"),
            std::string::npos)
      << shown;
  // Elsewhere nothing is wrapped.
  const ProcessResult piped = Vantorel({"tables", kSample});
  EXPECT_NE(piped.out.find("BdD_Bureau::getLangue, BdD_Bureau::getCodeJava\n"), std::string::npos);
}
#endif

// A lookup that needs exactly one row finds nothing when its key is on
// several rows: stderr says which rows, by file and line.
TEST_F(VantorelToolTest, ALookupThatFoundSeveralRowsSaysWhere) {
  SampleCopy copy;
  copy.Edit("BUR_VEH.csv", "1B,Borrane,B45", "1B,Borrane,B45\n0A,Arvela bis,A71");
  copy.Edit("CALCTLCH.csv", "A71,BSI,TELECODAGE",
            "A71,BSI,TELECODAGE\nA71,BSI,FLASH\nA71,BSI,FLASH\nA71,BSI,X\nA71,BSI,Y\nA71,BSI,Z");
  struct Case {
    std::vector<std::string> args;
    std::string err;
  };
  // In the --sql case the note comes after the database and the SQL text, and no further SQL is
  // shown for finding the rows.
  const Case cases[] = {
      {{"BdD_Bureau::getVehicule", "0A"},
       "vantorel: BUR_VEH.csv lines 2 and 4 both have CODE_VEH '0A'; this lookup needs exactly one "
       "row\n"},
      {{"--sql", "BdD_Bureau::getNomInterneVehicule", "0A"},
       "database: " + copy.path() +
           " (given by --db)\nSQL: SELECT NOMINTERNE FROM BUR_VEH WHERE CODE_VEH = '0A'\n"
           "vantorel: BUR_VEH.csv lines 2 and 4 both have CODE_VEH '0A'; this lookup needs "
           "exactly one row\n"},
      {{"BdD_TypeTchgt::getTypeTelechargement", "A71", "BSI"},
       "vantorel: CALCTLCH.csv lines 3, 4, 5, 6 and 2 more have VEHICULE, NOMECU 'A71', 'BSI'; "
       "this lookup needs exactly one row\n"},
      // No row: nothing to say beyond the answer.
      {{"BdD_Bureau::getVehicule", "ZZ"}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args[0]);
    std::vector<std::string> args = {"--db", copy.path()};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const ProcessResult r = Vantorel(args);
    // Several rows and no row have the same status: the query ran and the lookup found nothing.
    // Only stderr tells the two apart.
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, c.err);
  }
}

// The tables with their rows and readers; the columns with their types.
TEST_F(VantorelToolTest, TablesAndSchemaDescribeTheDatabase) {
  const ProcessResult tables = Vantorel({"--tsv", "tables", kSample});
  EXPECT_EQ(tables.status, 0) << tables.err;
  EXPECT_EQ(tables.out.rfind("TABLE\tROWS\tCOLUMNS\tREAD_BY\nBUR_LANG\t6\t2\t"
                             "BdD_Bureau::getLangue, BdD_Bureau::getCodeJava\n"
                             "BUR_VEH\t5\t3\t"
                             "BdD_Bureau::getVehicule, BdD_Bureau::getNomInterneVehicule\n",
                             0),
            0u)
      << tables.out;
  // One line for the header and one for each of the 25 tables; the tab-separated form has no line
  // with a row count.
  EXPECT_EQ(std::count(tables.out.begin(), tables.out.end(), '\n'), 26);

  // The first case writes the table's name in small letters and gets it back as the file spells
  // it. Readers are listed by column, so NOMVEH has one lookup while the key column has both.
  const RunCase cases[] = {
      {{"--tsv", "schema", "bur_veh"},
       0,
       "TABLE\tCOLUMN\tTYPE\tREAD_BY\n"
       "BUR_VEH\tCODE_VEH\ttext\tBdD_Bureau::getVehicule, BdD_Bureau::getNomInterneVehicule\n"
       "BUR_VEH\tNOMVEH\ttext\tBdD_Bureau::getVehicule\n"
       "BUR_VEH\tNOMINTERNE\ttext\tBdD_Bureau::getNomInterneVehicule\n"},
      {{"--csv", "--no-header", "schema", "COMPAT"},
       0,
       "COMPAT,VEHICULE,text,BdD_Compatibilite::checkCompatibility\n"
       "COMPAT,SYSTEME,text,BdD_Compatibilite::checkCompatibility\n"
       "COMPAT,REFHARD,text,BdD_Compatibilite::checkCompatibility\n"
       "COMPAT,REFSOFT,text,BdD_Compatibilite::checkCompatibility\n"
       "COMPAT,FSAVE,text,BdD_Compatibilite::checkCompatibility\n"
       "COMPAT,GROUPE,number,BdD_Compatibilite::checkCompatibility\n"
       "COMPAT,NIVEAU,number,BdD_Compatibilite::checkCompatibility\n"
       "COMPAT,NOMDUFICHI,text,BdD_Compatibilite::checkCompatibility\n"},
  };
  for (const RunCase& c : cases) {
    SCOPED_TRACE(c.args[2]);
    const ProcessResult r = OnSample(c.args);
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.out, c.out);
  }

  // An unknown table is an answer about the database and gives 1, not the 2 of a usage error,
  // although the schema command itself was called correctly in both runs above.
  const ProcessResult none = OnSample({"schema", "NOPE"});
  EXPECT_EQ(none.status, 1);
  EXPECT_EQ(none.err, "vantorel: no table NOPE in " + kSample + " (vantorel tables lists them)\n");

  // A table the engine cannot read has no counts, and says why.
  TestDatabase db({{"GOOD", "A:number\n1\n2\n"}, {"BAD", "A,B\n1\n"}});
  const ProcessResult mixed = Vantorel({"--json", "tables", db.path()});
  EXPECT_EQ(mixed.status, 1);
  EXPECT_NE(mixed.out.find("[\"BAD\", null, null, \"\"],\n    [\"GOOD\", 2, 1, \"\"]"),
            std::string::npos)
      << mixed.out;
  EXPECT_NE(mixed.err.find("BAD.csv:2: record has 1 field, header has 2"), std::string::npos)
      << mixed.err;
}

// Without --db: the set-up's PathBdDMoteur= when it has one, else the sample.
TEST_F(VantorelToolTest, DefaultDatabaseComesFromTheSetupElseTheSample) {
  SampleCopy copy;
  // Changes a name that the lookup prints, so the answer itself shows which of the two databases
  // was read.
  copy.Edit("BUR_VEH.csv", "0A,Arvela,", "0A,Arvela Prima,");
  {
    // The block ends the life of this set-up file before the next one is made. A database named by
    // the set-up is an intended choice, so nothing is said on stderr.
    SetupFile setup("SCHEMNET=NO\nPathBdDMoteur=" + copy.path() + "\n");
    const ProcessResult r = Vantorel({"BdD_Bureau::getVehicule", "0A"});
    EXPECT_EQ(r.out, "result: 1\np_sNomVeh: \"Arvela Prima\"\n");
    EXPECT_EQ(r.err, "");
  }
  {
    // A set-up file without the entry is no error: the sample stands in, and the note on stderr
    // says so.
    SetupFile setup("SCHEMNET=YES\n");
    const ProcessResult r = Vantorel({"BdD_Bureau::getVehicule", "0A"});
    EXPECT_EQ(r.out, "result: 1\np_sNomVeh: \"Arvela\"\n");
    EXPECT_NE(r.err.find("using the sample database"), std::string::npos) << r.err;
  }
  {
    const std::string missing = TemporaryPath("vantorel-missing");
    // An entry that names a missing directory does not fall back to the sample, whose answers
    // could be taken for those of the intended database.
    SetupFile setup("PathBdDMoteur=" + missing + "\n");
    const ProcessResult r = Vantorel({"BdD_Bureau::getVehicule", "0A"});
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, "vantorel: cannot read the database directory " + missing +
                         " (the set-up's PathBdDMoteur= entry): no such directory; correct the "
                         "set-up or pass --db DIR\n");
  }
}

// Every entry of the table is listed and has its help.
TEST_F(VantorelToolTest, ListShowsEveryLookupOfTheTable) {
  const ProcessResult r = Vantorel({"list"});
  EXPECT_EQ(r.status, 0);
  // The lists are written with the brackets that the command line wants, and a type is added only
  // to an out parameter that is a number.
  EXPECT_NE(r.out.find("BdD_Compatibilite::checkCompatibility p_sVehicule [ p_tvsIEAs... ] "
                       "[ p_tvsRefHard... ] [ p_tvsRefSoft... ] [ p_tvsFSAVs... ] -> result "
                       "p_sFichiers p_iTelechargeable:number\n"),
            std::string::npos)
      << r.out;
  // Goes through the table compiled into this test, so a new lookup is checked without a new case
  // here.
  for (const LookupEntry& entry : LookupTable()) {
    SCOPED_TRACE(entry.name);
    // The blank after the name keeps a longer name that begins the same way from counting as a
    // match.
    EXPECT_NE(r.out.find(std::string(entry.name) + " "), std::string::npos);
    const ProcessResult help = Vantorel({"help", entry.name});
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find(entry.summary), std::string::npos);
  }
  // The option may follow the command. The parameters keep the order of the table, here the out
  // parameter first, and the role tells which ones the command line takes.
  const ProcessResult json = Vantorel({"list", "--json"});
  EXPECT_NE(json.out.find("{\"name\": \"BdD_Bureau::getCodeJava\", \"summary\": \"code of a "
                          "language name (BUR_LANG)\", \"result\": \"status\", \"parameters\": "
                          "[{\"name\": \"p_sCodeLangue\", \"role\": \"out\", \"type\": \"text\"}, "
                          "{\"name\": \"p_sLangue\", \"role\": \"in\", \"type\": \"text\"}]}"),
            std::string::npos)
      << json.out;
}

// Checks that each way of asking leads to the same text: --help and -h, help before the command
// and --help after it, --version and -V. The expected texts are pieces of the output, so a help
// text may grow around them.
TEST_F(VantorelToolTest, HelpAndVersion) {
  const RunCase cases[] = {
      {{"--help"}, 0, "Usage:\n  vantorel [OPTION...] CLASS::METHOD ARGUMENT..."},
      {{"-h"}, 0, "Usage:\n  vantorel [OPTION...] CLASS::METHOD ARGUMENT..."},
      {{"--help"}, 0, "\n  3  a query of the lookup did not run"},
      {{"help", "query"}, 0, "Usage: vantorel [--db DIR] [--csv | --tsv | --json | --value]"},
      {{"query", "--help"}, 0, "Usage: vantorel [--db DIR] [--csv | --tsv | --json | --value]"},
      {{"help", "query"}, 0, "LIKE keeps the case of letters"},
      // The grammar of the engine, with the newer forms.
      {{"help", "query"},
       0,
       "  select  := SELECT [DISTINCT | ALL] ( * | COUNT(*) | item {, item} ) FROM table\n"
       "             [WHERE expr] [ORDER BY key [ASC|DESC] {, key [ASC|DESC]}] [LIMIT n] [;]\n"},
      {{"help", "query"}, 0, "comments (-- to the line end, /* ... */)"},
      {{"check", "-h"}, 0, "Usage: vantorel [--json] [--raw] check [DIR]"},
      {{"help", "tables"},
       0,
       "Usage: vantorel [--csv | --tsv | --json] [--no-header] [--raw] tables [DIR]"},
      {{"help", "schema"}, 0, "schema [TABLE]"},
      {{"BdD_Bureau::getLangue", "--help"},
       0,
       "Usage: vantorel [--db DIR] [--trace] [--sql] [--json | --value] [--raw] "
       "BdD_Bureau::getLangue p_sCodeLangue -> result p_sLangue\n"},
      {{"--version"}, 0, "vantorel " VANTOREL_VERSION "\n"},
      {{"-V"}, 0, "vantorel " VANTOREL_VERSION "\n"},
  };
  for (const RunCase& c : cases) {
    SCOPED_TRACE(c.args[0]);
    // Run without --db on purpose: with no command given, --help and --version are answered only
    // when they are the single option.
    const ProcessResult r = Vantorel(c.args);
    EXPECT_EQ(r.status, c.status);
    EXPECT_NE(r.out.find(c.out), std::string::npos) << r.out;
  }
}

}  // namespace
