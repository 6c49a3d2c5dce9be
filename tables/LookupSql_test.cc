// Every SQL text that the lookups build, as their examples give them, run on
// one small database of every table the lookups read.
#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "EngineHarness.h"
#include "EngineRows.h"

namespace {

using Rows = std::vector<std::string>;

// Pairs of a table name and its text. The first line of a text names the columns, some with a type
// after a colon (number, logical), and the lines below are rows. Many rows are there to catch a
// wrong match: exchanging the FSAV and EDITION values in the DESCTLCH lookup would give "swapped"
// instead of "desc", and CFAMILLE holds B and F twice, once with a vehicle and once without. The
// expected rows below depend on the order of rows here, so adding, moving or editing a row can
// change the results of several cases.
const std::initializer_list<std::pair<std::string, std::string>> kTables = {
    {"BUR_VEH", "CODE_VEH,NOMVEH,NOMINTERNE\n0A,Clio,X98\n0B,Megane,X95\n"},
    {"BUR_LANG", "CODE_LANG,LANGUE\nFR,Francais\nEN,English\n"},
    {"CODE_IMA", "NOMVEH,CODEVEH\nClio,0A\nClio,0C\nMegane,0B\n"},
    {"CODEPRJT", "VIN_VEH,INTNAME,PROJECT,OUTLINE\nVF1,X98,P1,O1\nVF2,X95,P2,O2\nVF2,X61,P3,O3\n"},
    {"INTNAME",
     "TYPE_COM,DAM_MIN:number,DAM_MAX:number,NOM_INT,SCHEMAS:logical,JDD_P1:logical,"
     "DOVUZA_ETENDU:logical\n"
     "X,100,200,N100,true,true,false\n"
     "X,201,-1,N201,false,false,true\n"
     "Y,-10,-5,NNEG,TRUE,,\n"},
    {"FOURNISS", "F,NOM_FOURSS\nS1,Bosch\nS2,Valeo\n"},
    {"FINDIDX", "VEHICULE,CALC,FOUR,SYST_TYPE,SYST\nV,E,F1,,S1\nV,E2,F2,T2,S2\n"},
    {"COMPAT",
     "VEHICULE,SYSTEME,REFHARD,REFSOFT,FSAVE,GROUPE:number,NIVEAU:number,NOMDUFICHI\n"
     "V,S,H,R,F,3,5,file5\n"
     "V,S,H,R2,F,3,7,file7\n"
     "V,S,H,R,G,3,6,file6\n"
     "V,T,H,R,F,4,1,fileT\n"
     "V,U,H,R,F,3,2,fileU\n"},
    {"depend",
     "VEHICULE,IEA,IDGRPIEA:number,NOMINTERNE\n"
     "V,X,2,N\nV,Y,2,N\nV,Z,2,M\nV,S,2,N\nV,W,3,N\n"},
    {"CALCTLCH", "VEHICULE,NOMECU,TYPETLCH\nV,E,T1\nV,E2,T2\n"},
    {"DESCTLCH", "VEHICULE,FSAV,EDITION,REFLOG,DESCRIPT\nV,F,E,R,desc\nV,E,F,R,swapped\n"},
    {"JDD",
     "PCODE,NOM_GPC2_VEH,CODE_UCE,LIBELLE,FAMILLE\n"
     "P,V,E,text1,fam1\nP,V,E,text1,fam1\nP,V,E2,text2,fam2\nQ,V,E,text3,fam1\n"
     "R,V,E,textR1,fam1\nR,V,E,textR2,fam1\n"},
    {"MENU_DEF", "NOMINTERNE,CALCULO,TYPEMOTEUR,MENU\nN,E,T,menuT\nN,E,,menuGen\nN,E,U,menuU\n"},
    {"LECTDEF", "VEH,EcuLectDef:logical,VehLectDef:logical\nGEN,false,true\nV,true,false\n"},
    {"SATELLIT", "VEH,FAMNAME,IS_SAT:logical\nV,F,true\nV,G,false\n"},
    {"CFAMILLE",
     "NomFamille,Phrase_TG,Bmp_TG,VEHICULE\n"
     "A,labelA,a.bmp,\nB,labelB,b.bmp,V\nB,labelBgen,bgen.bmp,\nF,labelF,f.bmp,V\n"
     "F,labelFgen,fgen.bmp,\nO'Q,labelQ,q.bmp,\n"},
    {"MENULOCK", "NAME\nM\nM2\n"},
    {"CODERAPP", "CODE,PHRASE\nC,phraseApp\n"},
    {"CODEERR", "CODE,PHRASE\nC,phraseErr\n"},
    {"NOMMNEMO", "MNEMO,PHRASE\nMN,phraseMnemo\n"},
    {"MSGFIAT", "CODE,PHRASE\nC,phraseFiat\n"},
    {"MSGMMC", "CODE,PHRASE\nC,phraseMmc\n"},
    {"STC_ERR", "CODE_ERREUR,LIBELLE,GRAVITE\n42,label42,1\n-7,labelMinus7,2\nA1,labelA1,3\n"},
    {"Pays_plt",
     "CODE_PAY,PF,CODE_LGE,NOM_DICO\nFR,PF1,fr,dicoFR\nFR,PF2,en,dicoFR\nDE,PF1,de,dicoDE\n"},
    {"PLATEFRM", "PF,CODE_APP,MAIL,MAIL_COMPL\nP,app,m@x,compl\n"},
};

// One query and the result it must give. Rows are compared as an ordered list, so they stand in
// table order unless the query sorts: asking for VEH 'V' OR 'GEN' still expects GEN first, because
// LECTDEF lists it first. A column with no value still takes its place between the bars, as in
// "F1||S1". An empty list means that the query must succeed and find nothing, which is different
// from a query that is refused.
struct LookupCase {
  const char* sql;
  Rows rows;  // each row's values joined by "|"
};

// GoogleTest finds this overload by argument-dependent lookup, so it has to stay in the namespace
// of LookupCase. Without it a failing case would be shown as a dump of the bytes of the struct;
// with it the message shows the SQL text.
void PrintTo(const LookupCase& lookup, std::ostream* out) {
  *out << lookup.sql;
}

// Fixture that shares one database among all the cases. GoogleTest makes a new fixture object for
// each case, so what is to outlive a case has to be static. Sharing works because the cases only
// run SELECTs; a case that changed a table would affect those after it.
class LookupSqlTest : public ::testing::TestWithParam<LookupCase> {
 protected:
  // Runs once, before the first case of the suite. By then the static objects of the program are
  // built, so kTables can be read here, which would not be certain in the initializer of a static
  // in another source file.
  static void SetUpTestSuite() { database_ = new TestDatabase(kTables); }
  // Runs once, after the last case. The suite owns the database through a raw pointer, so nothing
  // else deletes it. Clearing the pointer leaves no dangling address behind, and when the tests
  // are repeated in one process SetUpTestSuite starts again from null.
  static void TearDownTestSuite() {
    delete database_;
    database_ = nullptr;
  }
  static TestDatabase* database_;
};

// The static member needs this one definition outside the class. It starts as null and points to a
// database only between SetUpTestSuite and TearDownTestSuite, so it must not be used while
// GoogleTest is still collecting the parameters.
TestDatabase* LookupSqlTest::database_ = nullptr;

// Runs once per LookupCase, with a database object and a table object of its own; only the table
// files are shared. The paths are set before the query runs, since the engine has to know the
// directory in which to look for the table.
TEST_P(LookupSqlTest, GivesTheRows) {
  CDatabase_48F base("", "", nullptr);
  base.SetChemin(database_->path().c_str());
  base.SetCheminPrive(database_->path().c_str());
  CTable_48F table(base, "");
  // ASSERT, not EXPECT: after a refused query there is no result to read, so the case stops here
  // and prints the engine's error text. That text is fetched only when the check fails.
  ASSERT_EQ(table.ExecQuery(GetParam().sql), 1) << table.GetErrorText();
  const Rows rows = ReadRows(table);
  EXPECT_EQ(rows, GetParam().rows);
  // The count is checked against the rows actually read, not against the expected ones, so it
  // still tells something when the line above has failed. A result without rows must report -1,
  // not 0; the three rows of the ORDER BY case must report 3.
  EXPECT_EQ(table.GetRecordCount(), rows.empty() ? -1 : static_cast<int>(rows.size()));
}

// GoogleTest names the cases by their position, so a case inserted in the middle renumbers those
// after it. To work out an expected result, go through the rows of the table: for DAM 200, N100
// matches (100 <= 200 and 200 >= 200) and N201 does not (201 > 200); for 5000, N100 ends too early
// and N201 matches through its -1. DISTINCT keeps the order of first appearance, so Pays_plt gives
// FR before DE. ORDER BY NIVEAU DESC turns the table order 5, 7, 6 into 7, 6, 5.
INSTANTIATE_TEST_SUITE_P(
    EveryLookup, LookupSqlTest,
    ::testing::Values(
        // Vehicle and language codes.
        LookupCase{"SELECT NOMVEH FROM BUR_VEH WHERE CODE_VEH = '0A'", {"Clio"}},
        LookupCase{"SELECT NOMINTERNE FROM BUR_VEH WHERE CODE_VEH = '0B'", {"X95"}},
        LookupCase{"SELECT LANGUE FROM BUR_LANG WHERE CODE_LANG = 'FR'", {"Francais"}},
        LookupCase{"SELECT CODE_LANG FROM BUR_LANG WHERE LANGUE = 'English'", {"EN"}},
        // Vehicle code by name: a caller's select-list prefix, even empty.
        LookupCase{"SELECT  CODEVEH FROM CODE_IMA WHERE NOMVEH = 'Clio'", {"0A", "0C"}},
        LookupCase{"SELECT DISTINCT CODEVEH FROM CODE_IMA WHERE NOMVEH = 'Megane'", {"0B"}},
        LookupCase{"SELECT ALL CODEVEH FROM CODE_IMA WHERE NOMVEH = 'Clio'", {"0A", "0C"}},
        LookupCase{"SELECT NOMVEH, CODEVEH FROM CODE_IMA WHERE NOMVEH = 'Megane'", {"Megane|0B"}},
        // Project and outline by VIN: no blank between the quote and AND.
        LookupCase{"SELECT PROJECT, OUTLINE FROM CODEPRJT WHERE VIN_VEH = 'VF2'",
                   {"P2|O2", "P3|O3"}},
        LookupCase{"SELECT PROJECT, OUTLINE FROM CODEPRJT WHERE VIN_VEH = 'VF2'AND INTNAME = 'X61'",
                   {"P3|O3"}},
        // Internal name by DAM: inclusive bounds, -1 opens the range.
        LookupCase{"SELECT NOM_INT FROM INTNAME WHERE TYPE_COM = 'X' AND DAM_MIN <= 123 AND "
                   "(DAM_MAX >= 123 OR DAM_MAX = -1)",
                   {"N100"}},
        LookupCase{"SELECT NOM_INT FROM INTNAME WHERE TYPE_COM = 'X' AND DAM_MIN <= 100 AND "
                   "(DAM_MAX >= 100 OR DAM_MAX = -1)",
                   {"N100"}},
        LookupCase{"SELECT NOM_INT FROM INTNAME WHERE TYPE_COM = 'X' AND DAM_MIN <= 200 AND "
                   "(DAM_MAX >= 200 OR DAM_MAX = -1)",
                   {"N100"}},
        LookupCase{"SELECT NOM_INT FROM INTNAME WHERE TYPE_COM = 'X' AND DAM_MIN <= 99 AND "
                   "(DAM_MAX >= 99 OR DAM_MAX = -1)",
                   {}},
        LookupCase{"SELECT NOM_INT FROM INTNAME WHERE TYPE_COM = 'X' AND DAM_MIN <= 5000 AND "
                   "(DAM_MAX >= 5000 OR DAM_MAX = -1)",
                   {"N201"}},
        LookupCase{"SELECT NOM_INT FROM INTNAME WHERE TYPE_COM = 'Y' AND DAM_MIN <= -5 AND "
                   "(DAM_MAX >= -5 OR DAM_MAX = -1)",
                   {"NNEG"}},
        // The DAM numbers at the ends of a 64-bit and of a 32-bit long.
        LookupCase{"SELECT NOM_INT FROM INTNAME WHERE TYPE_COM = 'X' AND DAM_MIN <= "
                   "9223372036854775807 AND (DAM_MAX >= 9223372036854775807 OR DAM_MAX = -1)",
                   {"N201"}},
        LookupCase{"SELECT NOM_INT FROM INTNAME WHERE TYPE_COM = 'Y' AND DAM_MIN <= "
                   "-9223372036854775808 AND (DAM_MAX >= -9223372036854775808 OR DAM_MAX = -1)",
                   {}},
        LookupCase{"SELECT NOM_INT FROM INTNAME WHERE TYPE_COM = 'X' AND DAM_MIN <= 2147483647 "
                   "AND (DAM_MAX >= 2147483647 OR DAM_MAX = -1)",
                   {"N201"}},
        LookupCase{"SELECT NOM_INT FROM INTNAME WHERE TYPE_COM = 'Y' AND DAM_MIN <= -2147483648 "
                   "AND (DAM_MAX >= -2147483648 OR DAM_MAX = -1)",
                   {}},
        LookupCase{"SELECT SCHEMAS FROM INTNAME WHERE TYPE_COM = 'X' AND DAM_MIN <= 123 AND "
                   "(DAM_MAX >= 123 OR DAM_MAX = -1) AND SCHEMAS = 'true'",
                   {"true"}},
        LookupCase{"SELECT SCHEMAS FROM INTNAME WHERE TYPE_COM = 'X' AND DAM_MIN <= 300 AND "
                   "(DAM_MAX >= 300 OR DAM_MAX = -1) AND SCHEMAS = 'true'",
                   {}},
        // Supplier name; index radical from a quoted file name.
        LookupCase{"SELECT NOM_FOURSS FROM FOURNISS WHERE F = 'S2'", {"Valeo"}},
        LookupCase{"SELECT FOUR, SYST_TYPE, SYST FROM 'FINDIDX.DB' WHERE CALC = 'E' AND "
                   "VEHICULE = 'V'",
                   {"F1||S1"}},
        LookupCase{"SELECT FOUR, SYST_TYPE, SYST FROM 'FINDIDX.DB' WHERE CALC = 'V' AND "
                   "VEHICULE = 'E'",
                   {}},
        // Compatibility check and file choice.
        LookupCase{"SELECT GROUPE, NIVEAU FROM COMPAT WHERE VEHICULE = 'V' AND SYSTEME = 'S' AND "
                   "REFHARD = 'H' AND FSAVE = 'F'",
                   {"3|5", "3|7"}},
        LookupCase{"SELECT GROUPE, NIVEAU FROM COMPAT WHERE VEHICULE = 'V' AND SYSTEME = 'S' AND "
                   "REFHARD = 'H' AND REFSOFT = 'R' AND FSAVE = 'F'",
                   {"3|5"}},
        LookupCase{"SELECT DISTINCT SYSTEME FROM COMPAT WHERE VEHICULE = 'V' AND GROUPE = 3",
                   {"S", "U"}},
        LookupCase{"SELECT NIVEAU FROM COMPAT WHERE VEHICULE = 'V' AND SYSTEME = 'S' AND "
                   "REFHARD = 'H' AND REFSOFT = 'R' AND FSAVE = 'F' AND GROUPE = 3",
                   {"5"}},
        LookupCase{"SELECT NIVEAU, NOMDUFICHI, FSAVE FROM COMPAT WHERE VEHICULE = 'V' AND "
                   "SYSTEME = 'S' AND REFHARD = 'H' AND GROUPE = 3 ORDER BY NIVEAU DESC",
                   {"7|file7|F", "6|file6|G", "5|file5|F"}},
        // System dependencies: CR LF inside the text, a number against '2.00'.
        LookupCase{
            "SELECT NOMINTERNE, IEA FROM depend\r\n WHERE NOMINTERNE = 'N' AND IEA = 'X'\r\n",
            {"N|X"}},
        LookupCase{"SELECT VEHICULE, IEA, IDGRPIEA FROM depend WHERE VEHICULE = 'V' AND IEA ='S'",
                   {"V|S|2"}},
        LookupCase{"SELECT VEHICULE, IEA, IDGRPIEA FROM depend WHERE VEHICULE = 'V' AND "
                   "IDGRPIEA = '2.00'",
                   {"V|X|2", "V|Y|2", "V|Z|2", "V|S|2"}},
        // Download type and description: each value bound to its column.
        LookupCase{"SELECT TYPETLCH FROM CALCTLCH WHERE VEHICULE = 'V' AND NOMECU = 'E'", {"T1"}},
        LookupCase{"SELECT DESCRIPT FROM DESCTLCH WHERE VEHICULE = 'V' AND FSAV = 'F' AND "
                   "EDITION = 'E' AND REFLOG = 'R'",
                   {"desc"}},
        LookupCase{"SELECT DESCRIPT FROM DESCTLCH WHERE VEHICULE = 'V' AND FSAV = 'F' AND "
                   "EDITION = 'E' AND REFLOG = ''",
                   {}},
        // Fault code texts and families: DISTINCT, quotes followed by AND.
        LookupCase{"SELECT JDD_P1 FROM INTNAME WHERE NOM_INT = 'N100'", {"true"}},
        LookupCase{"SELECT DISTINCT LIBELLE FROM JDD WHERE PCODE = 'P'AND NOM_GPC2_VEH = 'V'AND "
                   "CODE_UCE = 'E'",
                   {"text1"}},
        LookupCase{"SELECT DISTINCT FAMILLE FROM JDD WHERE PCODE = 'P'AND NOM_GPC2_VEH = 'V'AND "
                   "CODE_UCE = 'E2'",
                   {"fam2"}},
        LookupCase{"SELECT DISTINCT LIBELLE FROM JDD WHERE PCODE = 'R'AND NOM_GPC2_VEH = 'V'AND "
                   "CODE_UCE = 'E'",
                   {"textR1", "textR2"}},
        LookupCase{"SELECT DISTINCT FAMILLE FROM JDD WHERE PCODE = 'R'AND NOM_GPC2_VEH = 'V'AND "
                   "CODE_UCE = 'E'",
                   {"fam1"}},
        LookupCase{"SELECT DISTINCT FAMILLE FROM JDD WHERE NOM_GPC2_VEH = 'V'", {"fam1", "fam2"}},
        LookupCase{"SELECT DISTINCT FAMILLE FROM JDD WHERE NOM_GPC2_VEH = 'W'", {}},
        // Fault-reading menu: by ECU, by engine type, generic row.
        LookupCase{"SELECT MENU FROM MENU_DEF WHERE NOMINTERNE = 'N' AND CALCULO = 'E'",
                   {"menuT", "menuGen", "menuU"}},
        LookupCase{"SELECT MENU FROM MENU_DEF WHERE NOMINTERNE = 'N' AND CALCULO = 'E' AND "
                   "TYPEMOTEUR = 'U'",
                   {"menuU"}},
        LookupCase{"SELECT MENU FROM MENU_DEF WHERE NOMINTERNE = 'N' AND CALCULO = 'E' AND "
                   "TYPEMOTEUR = 'X'",
                   {}},
        LookupCase{"SELECT MENU FROM MENU_DEF WHERE NOMINTERNE = 'N' AND CALCULO = 'E' AND "
                   "TYPEMOTEUR = ''",
                   {"menuGen"}},
        // Fault-reading flags; satellite ECU.
        LookupCase{"SELECT VEH, EcuLectDef FROM LECTDEF WHERE VEH='V' OR VEH='GEN'",
                   {"GEN|false", "V|true"}},
        LookupCase{"SELECT VEH, VehLectDef FROM LECTDEF WHERE VEH = 'W' OR VEH='GEN'",
                   {"GEN|true"}},
        LookupCase{"SELECT VEH, EcuLectDef FROM LECTDEF WHERE VEH='GEN' OR VEH='GEN'",
                   {"GEN|false"}},
        LookupCase{"SELECT IS_SAT FROM SATELLIT WHERE VEH = 'V' AND FAMNAME='G'", {"false"}},
        LookupCase{"SELECT IS_SAT FROM SATELLIT WHERE VEH = 'G' AND FAMNAME='V'", {}},
        // Family labels and bitmaps.
        LookupCase{"SELECT NomFamille, Phrase_TG FROM CFAMILLE WHERE (NomFamille = 'A' OR "
                   "NomFamille = 'B')AND VEHICULE = ''",
                   {"A|labelA", "B|labelBgen"}},
        LookupCase{"SELECT NomFamille, Phrase_TG FROM CFAMILLE WHERE (NomFamille = 'A')AND "
                   "VEHICULE = ''",
                   {"A|labelA"}},
        LookupCase{"SELECT NomFamille, Phrase_TG FROM CFAMILLE WHERE (NomFamille = 'O''Q' OR "
                   "NomFamille = 'F')AND VEHICULE = ''",
                   {"F|labelFgen", "O'Q|labelQ"}},
        LookupCase{"SELECT NomFamille, Phrase_TG FROM CFAMILLE WHERE NomFamille = 'F'AND "
                   "VEHICULE = 'V'",
                   {"F|labelF"}},
        LookupCase{"SELECT NomFamille, Phrase_TG FROM CFAMILLE WHERE NomFamille = 'F'AND "
                   "VEHICULE = ''",
                   {"F|labelFgen"}},
        LookupCase{"SELECT NomFamille, Bmp_TG FROM CFAMILLE WHERE NomFamille = 'B'AND "
                   "VEHICULE = ''",
                   {"B|bgen.bmp"}},
        // Menu lock; error and mnemonic phrases.
        LookupCase{"SELECT NAME FROM MENULOCK WHERE NAME = 'M'", {"M"}},
        LookupCase{"SELECT NAME FROM MENULOCK WHERE NAME = ''", {}},
        LookupCase{"SELECT PHRASE FROM CODERAPP WHERE CODE = 'C'", {"phraseApp"}},
        LookupCase{"SELECT PHRASE FROM CODEERR WHERE CODE = 'C'", {"phraseErr"}},
        LookupCase{"SELECT PHRASE FROM NOMMNEMO WHERE MNEMO = 'MN'", {"phraseMnemo"}},
        LookupCase{"SELECT PHRASE FROM MSGFIAT WHERE CODE = 'C'", {"phraseFiat"}},
        LookupCase{"SELECT PHRASE FROM MSGMMC WHERE CODE = 'C'", {"phraseMmc"}},
        LookupCase{"SELECT * FROM STC_ERR WHERE CODE_ERREUR = '42'", {"42|label42|1"}},
        LookupCase{"SELECT * FROM STC_ERR WHERE CODE_ERREUR = '-7'", {"-7|labelMinus7|2"}},
        // A code is compared as text: '042' is not 42.
        LookupCase{"SELECT * FROM STC_ERR WHERE CODE_ERREUR = '042'", {}},
        LookupCase{"SELECT * FROM STC_ERR WHERE CODE_ERREUR = '2147483647'", {}},
        LookupCase{"SELECT DOVUZA_ETENDU FROM INTNAME WHERE NOM_INT = 'N201'", {"true"}},
        LookupCase{"SELECT DOVUZA_ETENDU FROM INTNAME WHERE NOM_INT = 'NNEG'", {""}},
        // Countries and platforms: aliases without AS.
        LookupCase{"SELECT PF PF, CODE_LGE LG FROM Pays_plt WHERE CODE_PAY = 'FR'",
                   {"PF1|fr", "PF2|en"}},
        LookupCase{"SELECT PF PF, CODE_LGE LG FROM Pays_plt WHERE CODE_PAY = 'XX'", {}},
        LookupCase{"SELECT PF PF FROM Pays_plt WHERE CODE_LGE = 'de'", {"PF1"}},
        LookupCase{"SELECT NOM_DICO FROM Pays_plt WHERE CODE_PAY = 'DE'", {"dicoDE"}},
        LookupCase{"SELECT DISTINCT CODE_PAY FROM Pays_plt", {"FR", "DE"}},
        LookupCase{"SELECT PF, CODE_APP, MAIL, MAIL_COMPL FROM PLATEFRM WHERE PF = 'P'",
                   {"P|app|m@x|compl"}}));

// A list of families with nothing in it leaves "()" in the condition. The query must then be
// refused with an error, not taken as true for every row or as true for none. This test and the
// next build their own database, because they do not use the fixture of LookupSqlTest.
TEST(LookupSql, EmptyFamilyListIsASyntaxError) {
  TestDatabase database(kTables);
  CDatabase_48F base("", "", nullptr);
  base.SetChemin(database.path().c_str());
  CTable_48F table(base, "");
  EXPECT_EQ(table.ExecQuery("SELECT NomFamille, Phrase_TG FROM CFAMILLE WHERE ()AND VEHICULE = ''"),
            0);
  // A successful query without rows reports -1 too, so the count alone cannot tell a refusal from
  // an empty result. The return value, 0 here and 1 there, is what separates them.
  EXPECT_EQ(table.GetRecordCount(), -1);
  // Wrapping the text in std::string makes this a comparison of characters; two plain char
  // pointers would be compared by address.
  EXPECT_NE(std::string(table.GetErrorText()), "");
}

// Reads values by column name through the typed getters, not through ReadRows. One table object
// runs four queries in turn, and each read must see the result of the latest one. Every query here
// matches a single row, and the values are read straight after ExecQuery, with no call to move to
// a first row.
TEST(LookupSql, ColumnsAreReadByAliasOrNameInAnyCase) {
  TestDatabase database(kTables);
  CDatabase_48F base("", "", nullptr);
  base.SetChemin(database.path().c_str());
  CTable_48F table(base, "");
  // The reads below need a result, so a failure ends the test here. The select list writes
  // NomFamille and Phrase_TG, while the getters ask for them in capitals: the case of a column
  // name must not matter.
  ASSERT_EQ(table.ExecQuery("SELECT NomFamille, Phrase_TG FROM CFAMILLE WHERE NomFamille = 'A'"),
            1);
  std::string family;
  std::string label;
  table.GetStringValueAt(family, "NOMFAMILLE");
  table.GetStringValueAt(label, "PHRASE_TG");
  EXPECT_EQ(family + "|" + label, "A|labelA");
  // Running a second query on the same object replaces the first result. CODE_LGE is renamed LG in
  // the select list and is then read by that alias.
  ASSERT_EQ(table.ExecQuery("SELECT PF PF, CODE_LGE LG FROM Pays_plt WHERE CODE_PAY = 'DE'"), 1);
  std::string language;
  table.GetStringValueAt(language, "LG");
  EXPECT_EQ(language, "de");
  // Group numbers are read as floats.
  ASSERT_EQ(table.ExecQuery("SELECT VEHICULE, IEA, IDGRPIEA FROM depend WHERE VEHICULE = 'V' AND "
                            "IEA ='W'"),
            1);
  // Starts at a value other than the expected one, so a getter that left its argument untouched
  // would fail the check. Row W holds group 3, which a float represents exactly, so comparing with
  // EXPECT_EQ needs no tolerance.
  float group = 0;
  table.GetFloatValueAt(group, "IDGRPIEA");
  EXPECT_EQ(group, 3.0f);
  // A logical flag read as an int.
  ASSERT_EQ(table.ExecQuery("SELECT IS_SAT FROM SATELLIT WHERE VEH = 'V' AND FAMNAME='F'"), 1);
  // The flag comes back in an int, as 1 for true. The query picks family F, whose flag is true;
  // with G, whose flag is false, the expected value would be the same as the starting 0 and the
  // check would prove nothing.
  int satellite = 0;
  table.GetBoolValueAt(satellite, "IS_SAT");
  EXPECT_EQ(satellite, 1);
}

}  // namespace
