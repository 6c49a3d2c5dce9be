// Fuzz target: any SQL text against a small fixed database, through the
// exported interface as the lookups and the command-line tool use it.
//
// The input is the SQL text (up to its first NUL byte). Whatever it holds,
// ExecQuery returns 1 with readable rows and no error text, or 0 with an
// error text and no rows; the same text gives the same rows twice.
#include <chrono>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "KelBD48F.h"

namespace {

using kelbd48f::fuzz::Check;
namespace fs = std::filesystem;

// Text, number and logical columns, missing values, quotes, duplicates, and
// tables shaped as the lookups' ones so that their SQL texts find rows.
const char* const kTables[][2] = {
    {"T",
     "NAME,QTY:number,OK:logical,NOTE:text\n"
     "b,2,true,x\n"
     "a,10,false,\n"
     "c,,true,\"with, comma\"\n"
     "a,2.5,,\"say \"\"hi\"\"\"\n"
     "B,-1,FALSE,x\n"
     "b,2,true,y\n"
     "\"multi\nline\",1e3,false,caf\xE9\n"},
    {"FINDIDX", "VEHICULE,CALC,FOUR,SYST_TYPE,SYST\nV,E,F1,,S1\nV,E2,F2,T2,S2\nO'Neil,E,F3,T,S3\n"},
    {"COMPAT",
     "VEHICULE,SYSTEME,REFHARD,REFSOFT,FSAVE,GROUPE:number,NIVEAU:number,NOMDUFICHI\n"
     "V,S,H,R,F,3,5,file5\n"
     "V,S,H,R2,F,3,7,file7\n"
     "V,S,H,R,G,3,6,file6\n"
     "V,T,H,R,F,4,1,fileT\n"
     "V,U,H,R,F,3,2,fileU\n"
     "W,S,,R,F,,-0.5,\n"},
    {"INTNAME",
     "TYPE_COM,DAM_MIN:number,DAM_MAX:number,NOM_INT,SCHEMAS:logical,JDD_P1:logical\n"
     "X,100,200,N100,true,true\n"
     "X,201,-1,N201,false,false\n"
     "Y,-10,-5,NNEG,TRUE,\n"
     ",,,,,\n"},
    {"depend", "VEHICULE,IEA,IDGRPIEA:number,NOMINTERNE\nV,X,2,N\nV,Y,2,N\nV,Z,2.00,M\nV,S,3,N\n"},
    {"CFAMILLE",
     "NomFamille,Phrase_TG,Bmp_TG,VEHICULE\n"
     "A,labelA,a.bmp,\nB,labelB,b.bmp,V\nB,labelBgen,bgen.bmp,\nF,labelF,f.bmp,V\n"},
    {"LECTDEF", "VEH,EcuLectDef:logical,VehLectDef:logical\nGEN,false,true\nV,true,false\n"},
    {"EMPTY", "K,N:number\n"},
};

// A table of a few hundred rows, for the indexes, DISTINCT and ORDER BY.
std::string BigTable() {
  std::string csv = "K,G:number,F:logical,L\n";
  for (int row = 0; row < 300; ++row) {
    csv += "k" + std::to_string(row % 37) + "," +
           (row % 11 == 0 ? std::string() : std::to_string(row % 7 - 3)) + "," +
           (row % 5 == 0 ? "" : (row % 2 == 0 ? "true" : "false")) + "," +
           std::string(static_cast<std::size_t>(row % 300), 'x') + "\n";
  }
  return csv;
}

// The fixed database: a fresh directory, its files dated in the past so that
// the store takes them as settled and checks them only now and then.
class FixedDatabase {
 public:
  FixedDatabase() {
    std::random_device random;
    path_ = fs::temp_directory_path() / ("kelbd48f-fuzz-" + std::to_string(random()));
    fs::create_directories(path_);
    for (const auto& table : kTables) Write(table[0], table[1]);
    Write("BIG", BigTable());
    base_ = new CDatabase_48F("", "", nullptr);
    base_->SetChemin(path_.string().c_str());
  }
  ~FixedDatabase() {
    delete base_;
    std::error_code error;
    fs::remove_all(path_, error);
  }
  CDatabase_48F& base() { return *base_; }

 private:
  void Write(const std::string& name, const std::string& csv) {
    const fs::path file = path_ / (name + ".csv");
    std::ofstream(file, std::ios::binary) << csv;
    fs::last_write_time(file, fs::last_write_time(file) - std::chrono::hours(1));
  }

  fs::path path_;
  CDatabase_48F* base_ = nullptr;
};

// Every row of the result read through every reader, each row's values by
// column name; checks what a result or a refusal must be.
std::vector<std::string> RunAndRead(CTable_48F& table, const char* sql) {
  const int ran = table.ExecQuery(sql);
  Check(ran == 0 || ran == 1, "ExecQuery returns 0 or 1");
  const std::string error = table.GetErrorText();
  const int count = table.GetRecordCount();
  const int columns = table.GetColumnCount();
  std::vector<std::string> rows;
  if (ran == 0) {
    Check(!error.empty(), "a failed query says why");
    Check(count == -1 && columns == 0, "a failed query has no result");
    Check(table.MoveFirst() == 0, "a failed query has no current row");
    rows.push_back("refused: " + error);
    return rows;
  }
  Check(error.empty(), "a query that ran has no error text");
  Check(count == -1 || count > 0, "a result counts -1 or its rows");
  Check(columns > 0, "a result has columns");
  Check(std::string(table.GetColumnName(columns)).empty(), "no column past the last");
  for (int more = table.MoveFirst(); more == 1; more = table.MoveNext()) {
    std::string row;
    for (int column = 0; column < columns; ++column) {
      const char* name = table.GetColumnName(column);
      const std::string type = table.GetColumnType(column);
      Check(*name != '\0', "result columns have names");
      Check(type == "text" || type == "number" || type == "logical", "result columns have a type");
      std::string text;
      float number = 0;
      int logical = 0;
      Check(table.GetStringValueAt(text, name) == 1, "a result column can be read");
      table.GetFloatValueAt(number, name);
      table.GetBoolValueAt(logical, name);
      Check(logical == 0 || logical == 1, "a logical reading is 0 or 1");
      const int null = table.IsNullAt(name);
      Check(null == 0 || text.empty(), "no value reads as the empty text");
      row += (null ? "<null>" : text) + "|";
    }
    rows.push_back(std::move(row));
  }
  Check(static_cast<int>(rows.size()) == (count == -1 ? 0 : count), "the count is the rows read");
  std::string text = "unchanged";
  Check(table.GetStringValueAt(text, "NAME") == 0 && text.empty(), "past the last row, no value");
  return rows;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static FixedDatabase database;
  const std::string sql(reinterpret_cast<const char*>(data), size);
  CTable_48F first(database.base(), "");
  const std::vector<std::string> rows = RunAndRead(first, sql.c_str());
  // Again on a fresh query object, after the first one's result was read.
  CTable_48F second(database.base(), "");
  Check(RunAndRead(second, sql.c_str()) == rows, "the same text gives the same rows");
  return 0;
}
