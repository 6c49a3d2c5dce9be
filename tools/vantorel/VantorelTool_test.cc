// Runs the built vantorel program, mostly on the sample database, and checks
// what it writes and its exit status.
#include <filesystem>
#include <fstream>
#include <sstream>

#include "Console.h"
#include "LookupTable.h"
#include "ProcessRun.h"
#include "TestHarness.h"

namespace fs = std::filesystem;

namespace {

const std::string kSample = VANTOREL_SOURCE_SAMPLE_DATABASE;

class VantorelToolTest : public ::testing::Test {
 protected:
  // Runs vantorel with exactly these arguments.
  static ProcessResult Vantorel(const std::vector<std::string>& args) {
    return RunProgram(ProgramDirectory() + VANTOREL_PROGRAM, args);
  }
  // Runs vantorel on the sample database.
  static ProcessResult OnSample(std::vector<std::string> args) {
    args.insert(args.begin(), {"--db", kSample});
    return Vantorel(args);
  }

 private:
  // No trace channel and no set-up of the machine running the tests.
  ScopedEnvironment trace_{"VANTOREL_TRACE", std::nullopt};
  ScopedEnvironment setup_{"VANTOREL_SETUP", std::nullopt};
};

// A copy of the sample database in a temporary directory, removed afterwards.
class SampleCopy {
 public:
  SampleCopy() : path_(TemporaryPath("vantorel-sample")) {
    fs::copy(kSample, path_, fs::copy_options::recursive);
  }
  ~SampleCopy() {
    std::error_code ignored;
    fs::remove_all(path_, ignored);
  }
  SampleCopy(const SampleCopy&) = delete;
  SampleCopy& operator=(const SampleCopy&) = delete;

  const std::string& path() const { return path_; }
  std::string file(const std::string& name) const { return (fs::path(path_) / name).string(); }
  // Replaces the first `from` of a table file with `to`.
  void Edit(const std::string& name, const std::string& from, const std::string& to) const {
    std::string bytes;
    {
      std::ifstream in(file(name), std::ios::binary);
      std::ostringstream content;
      content << in.rdbuf();
      bytes = content.str();
    }
    const std::size_t at = bytes.find(from);
    ASSERT_NE(at, std::string::npos) << from << " not in " << name;
    bytes.replace(at, from.size(), to);
    std::ofstream(file(name), std::ios::binary | std::ios::trunc) << bytes;
  }

 private:
  std::string path_;
};

struct RunCase {
  std::vector<std::string> args;
  int status;
  std::string out;
};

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
  };
  for (const RunCase& c : cases) {
    SCOPED_TRACE(c.args[0] + " " + c.args[1]);
    const ProcessResult r = OnSample(c.args);
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.out, c.out);
    EXPECT_EQ(r.err, "");
  }
}

// The four compatibility scenarios of the sample database.
TEST_F(VantorelToolTest, CompatibilityCheckPicksTheFileOfEachEcu) {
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
    std::vector<std::string> args = c.args;
    args.insert(args.begin(), "BdD_Compatibilite::checkCompatibility");
    const ProcessResult r = OnSample(args);
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.out, c.out);
  }
}

// --trace writes the messages on stderr as they come, one after the other
// (--json keeps them apart). The dependency lookup
// that the check makes on a connection of its own reads the --db database
// too (m_iNbFamilles =3), although no set-up names it.
TEST_F(VantorelToolTest, TraceShowsTheMessagesOfTheCallInOrder) {
  const ProcessResult r = OnSample({"--trace", "BdD_Compatibilite::checkCompatibility", "A71", "[",
                                    "INJ", "BSI", "]", "[", "9661234580", "9657123480", "]", "[",
                                    "0512", "0230", "]", "[", "F71INJ.S05", "F71BSI.S02", "]"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out,
            "result: 1\np_sFichiers: \"INJ_A71_L07.bin|BSI_A71_L04.bin|\"\np_iTelechargeable: 1\n");
  const char* const inOrder[] = {
      "BdD_Compatibilite::checkCompatibility\nGroupe et niveau extraits\nl_fTmp=2\n",
      "l_fGroupe_i=2\nCalculo j n'appartient pas au groupe l_fGroupe_i\n",
      "l_fGroupesCommuns ajout=3\nBdD_Dependance::getDependancies: A71, INJ\n",
      "Reponse: INJ|BSI|BVA|\np_tvsIEAs[0] =INJ\nm_iNbFamilles =3\nl_sIEAs =INJ|BSI|BVA|\n",
      // Messages are written as they are: this SQL text has no line end.
      "SELECT DISTINCT SYSTEME FROM COMPAT WHERE VEHICULE = 'A71' AND GROUPE = 3Requete OK\n",
      "groupe commun =3\najout niveau:5\najout niveau:2\n",
      "p_tvsFSAVs[i].substr(0,p_tvsFSAVs[i].length()-4): F71INJ\nl_tcFSAV: F71INJ\nMeilleur "
      "niveau: 7\n",
      "Meilleur niveau: 4\ncheckCompatibility OK\n",
  };
  std::size_t at = 0;
  for (const char* part : inOrder) {
    const std::size_t found = r.err.find(part, at);
    ASSERT_NE(found, std::string::npos) << "after offset " << at << ": " << part << "\n" << r.err;
    at = found + 1;
  }
  EXPECT_EQ(r.err.substr(r.err.size() - 22), "checkCompatibility OK\n");
}

TEST_F(VantorelToolTest, SqlShowsEveryTextSentToTheEngine) {
  const ProcessResult r =
      OnSample({"--sql", "--trace", "BdD_TypeTchgt::getTypeTelechargement", "A71", "IN'J"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err,
            "BdD_TypeTchgt::getTypeTelechargement\n"
            "SQL: SELECT TYPETLCH FROM CALCTLCH WHERE VEHICULE = 'A71' AND NOMECU = 'IN''J'\n"
            "Requete KO\n");
}

TEST_F(VantorelToolTest, JsonHoldsResultOutParametersTracesAndSql) {
  const ProcessResult r = OnSample(
      {"--json", "--trace", "--sql", "BdD_TypeTchgt::getTypeTelechargement", "A71", "INJ"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out,
            "{\n"
            "  \"lookup\": \"BdD_TypeTchgt::getTypeTelechargement\",\n"
            "  \"result\": 1,\n"
            "  \"out\": {\"p_sTypeTchgt\": \"FLASH\"},\n"
            "  \"trace\": [\"BdD_TypeTchgt::getTypeTelechargement\\n\", \"resultat :\", "
            "\"FLASH\", \"\\n\"],\n"
            "  \"sql\": [\"SELECT TYPETLCH FROM CALCTLCH WHERE VEHICULE = 'A71' AND NOMECU = "
            "'INJ'\"]\n"
            "}\n");
  EXPECT_EQ(r.err, "");

  const ProcessResult list = OnSample({"--json", "BdD_Dependance::getDependancies", "B45", "ABS"});
  EXPECT_EQ(list.out,
            "{\n"
            "  \"lookup\": \"BdD_Dependance::getDependancies\",\n"
            "  \"result\": 1,\n"
            "  \"out\": {\"p_iNbIEAs\": 2, \"p_sIEAs\": \"INJ|ABS|\"}\n"
            "}\n");
}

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
       "{\n"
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
       "{\n  \"columns\": [{\"name\": \"CODE_VEH\", \"type\": \"text\"}],\n  \"rows\": []\n}\n"},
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
       "{\n  \"columns\": [{\"name\": \"NOM\", \"type\": \"text\"}, {\"name\": \"N\", \"type\": "
       "\"number\"}, {\"name\": \"L\", \"type\": \"logical\"}],\n  \"rows\": [\n    "
       "[\"a,\\\"b\\\"\", "
       "null, null],\n    [\"\xC3\xA9t\xC3\xA9\", 2.5, false]\n  ]\n}\n"},
  };
  for (const RunCase& c : cases) {
    SCOPED_TRACE(c.args[0]);
    std::vector<std::string> args = c.args;
    args.insert(args.begin(), {"--db", db.path()});
    const ProcessResult r = Vantorel(args);
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.out, c.out);
  }
}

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

TEST_F(VantorelToolTest, UsageErrorsSayWhatToDoAndReturnTwo) {
  struct Case {
    std::vector<std::string> args;
    const char* message;
  };
  const Case cases[] = {
      {{}, "vantorel: no command given; vantorel --help tells how to run one\n"},
      {{"frobnicate"}, "vantorel: unknown command frobnicate"},
      {{"BdD_Bureau::getvehicule", "0A"},
       "vantorel: unknown lookup BdD_Bureau::getvehicule; did you mean BdD_Bureau::getVehicule?\n"},
      {{"BdD_Bureau::getVehicule"},
       "vantorel: missing p_sCodeVeh (parameter 1 of BdD_Bureau::getVehicule); usage: "
       "BdD_Bureau::getVehicule p_sCodeVeh -> result p_sNomVeh\n"},
      {{"BdD_Bureau::getVehicule", "0A", "1B"}, "vantorel: too many arguments"},
      {{"BdD_Compatibilite::checkCompatibility", "A71", "[", "INJ"}, "has no closing \"]\""},
      {{"BdD_Compatibilite::checkCompatibility", "A71", "INJ"}, "is a list"},
      {{"--nope", "list"}, "vantorel: unknown option --nope"},
      {{"query"}, "vantorel: query takes one SQL text"},
      {{"--csv", "--json", "query", "SELECT * FROM BUR_VEH"}, "choose one of --csv and --json"},
      {{"check", "a", "b"}, "check takes one directory"},
      {{"check", kSample}, "give the directory once"},
      {{"--csv", "BdD_Bureau::getVehicule", "0A"}, "--csv is for query"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    const ProcessResult r = OnSample(c.args);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
  }

  const std::string missing = TemporaryPath("vantorel-missing");
  const ProcessResult r = Vantorel({"--db", missing, "BdD_Bureau::getVehicule", "0A"});
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.err, "vantorel: cannot read the database directory " + missing +
                       " (given by --db): no such directory; pass --db DIR with an engine "
                       "database directory\n");
  const ProcessResult check = Vantorel({"check", missing});
  EXPECT_EQ(check.status, 2);
  EXPECT_NE(check.err.find("(given to check): no such directory"), std::string::npos) << check.err;
}

// UTF-8 in, code page 1252 to the library, UTF-8 out; --raw passes bytes.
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

  const ProcessResult r = OnSample({"BdD_Bureau::getCodeJava", "\xE4\xB8\xAD\xE6\x96\x87"});
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err,
            "vantorel: p_sLangue (parameter 2 of BdD_Bureau::getCodeJava): character U+4E2D at "
            "byte 1 has no code page 1252 form; give a value that code page 1252 can hold, or "
            "its bytes with --raw\n");
}

TEST_F(VantorelToolTest, CheckFindsTheSampleClean) {
  const ProcessResult r = Vantorel({"check", kSample});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, kSample + ": 25 table files, no problem found\n");
  EXPECT_EQ(r.err, "");
}

TEST_F(VantorelToolTest, CheckReportsEachSeededFaultWithFileAndLine) {
  SampleCopy copy;
  copy.Edit("BUR_VEH.csv", "1B,Borrane,B45", "1B,Borrane,B45,extra");
  copy.Edit("INTNAME.csv", "BO4,0,", "BO4,zero,");
  copy.Edit("COMPAT.csv", "GROUPE:number", "GROUPE");
  copy.Edit("FOURNISS.csv", "NOM_FOURSS", "NOM");
  fs::remove(copy.file("MENULOCK.csv"));

  const ProcessResult r = Vantorel({"check", copy.path()});
  EXPECT_EQ(r.status, 1);
  const std::string sep(1, kPathSeparator);
  const std::string dir = copy.path() + sep;
  const char* const parts[] = {
      "BUR_VEH.csv:3: ",
      "INTNAME.csv:4: ",
      "COMPAT.csv:1: column GROUPE is text; BdD_Compatibilite::checkCompatibility needs number\n",
      "FOURNISS.csv:1: no column NOM_FOURSS (text or number or logical), read by "
      "BdD_Fournisseur::getNomFournisseur\n",
      "MENULOCK.csv:1: no table MENULOCK, read by BdD_Menu_Lock\n",
  };
  std::istringstream lines(r.out);
  std::vector<std::string> seen;
  for (std::string line; std::getline(lines, line);) seen.push_back(line + "\n");
  ASSERT_EQ(seen.size(), 5u) << r.out;
  for (const char* part : parts) {
    const bool found = std::any_of(seen.begin(), seen.end(), [&](const std::string& line) {
      return line.rfind(dir + part, 0) == 0;
    });
    EXPECT_TRUE(found) << dir + part << "\n" << r.out;
  }
  EXPECT_EQ(r.err, "vantorel: 5 problems found in " + copy.path() + "\n");
}

// Without --db: the set-up's PathBdDMoteur= when it has one, else the sample.
TEST_F(VantorelToolTest, DefaultDatabaseComesFromTheSetupElseTheSample) {
  SampleCopy copy;
  copy.Edit("BUR_VEH.csv", "0A,Arvela,", "0A,Arvela Prima,");
  {
    SetupFile setup("SCHEMNET=NO\nPathBdDMoteur=" + copy.path() + "\n");
    const ProcessResult r = Vantorel({"BdD_Bureau::getVehicule", "0A"});
    EXPECT_EQ(r.out, "result: 1\np_sNomVeh: \"Arvela Prima\"\n");
  }
  {
    SetupFile setup("SCHEMNET=YES\n");
    const ProcessResult r = Vantorel({"BdD_Bureau::getVehicule", "0A"});
    EXPECT_EQ(r.out, "result: 1\np_sNomVeh: \"Arvela\"\n");
  }
  {
    const std::string missing = TemporaryPath("vantorel-missing");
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
  EXPECT_NE(r.out.find("BdD_Compatibilite::checkCompatibility p_sVehicule [ p_tvsIEAs... ] "
                       "[ p_tvsRefHard... ] [ p_tvsRefSoft... ] [ p_tvsFSAVs... ] -> result "
                       "p_sFichiers p_iTelechargeable:number\n"),
            std::string::npos)
      << r.out;
  for (const LookupEntry& entry : LookupTable()) {
    SCOPED_TRACE(entry.name);
    EXPECT_NE(r.out.find(std::string(entry.name) + " "), std::string::npos);
    const ProcessResult help = Vantorel({"help", entry.name});
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find(entry.summary), std::string::npos);
  }
  const ProcessResult json = Vantorel({"list", "--json"});
  EXPECT_NE(json.out.find("{\"name\": \"BdD_Bureau::getCodeJava\", \"summary\": \"code of a "
                          "language name (BUR_LANG)\", \"result\": \"status\", \"parameters\": "
                          "[{\"name\": \"p_sCodeLangue\", \"role\": \"out\", \"type\": \"text\"}, "
                          "{\"name\": \"p_sLangue\", \"role\": \"in\", \"type\": \"text\"}]}"),
            std::string::npos)
      << json.out;
}

TEST_F(VantorelToolTest, HelpAndVersion) {
  const RunCase cases[] = {
      {{"--help"}, 0, "Usage:\n  vantorel [OPTION...] CLASS::METHOD ARGUMENT..."},
      {{"help", "query"}, 0, "Usage: vantorel [--db DIR] [--csv | --json]"},
      {{"query", "--help"}, 0, "Usage: vantorel [--db DIR] [--csv | --json]"},
      {{"check", "--help"}, 0, "Usage: vantorel [--json] check [DIR]"},
      {{"BdD_Bureau::getLangue", "--help"},
       0,
       "Usage: vantorel [--db DIR] [--trace] [--sql] [--json] [--raw] BdD_Bureau::getLangue "
       "p_sCodeLangue -> result p_sLangue\n"},
      {{"--version"}, 0, "vantorel "},
  };
  for (const RunCase& c : cases) {
    SCOPED_TRACE(c.args[0]);
    const ProcessResult r = Vantorel(c.args);
    EXPECT_EQ(r.status, c.status);
    EXPECT_NE(r.out.find(c.out), std::string::npos) << r.out;
  }
}

}  // namespace
