// The engine against SQLite: random small tables and random queries of the
// engine's grammar, run on both; the same rows must come in the same order
// with the same values.
//
// The seed is fixed unless KELBD48F_DIFF_SEED gives one; it is printed, and a
// failure prints the table and both SQL texts, so any run can be repeated.
//
// SQLite is told the engine's rules: text columns compare byte for byte
// (BINARY), LIKE is case-sensitive, logicals are 1/0, ties keep file order
// (rowid as the last sort key) and DISTINCT keeps the first of equal rows
// (the row with the lowest rowid of each group). Number columns are NUMERIC:
// SQLite holds whole numbers within 64 bits as integers and compares them
// exactly with each other and with doubles, as the engine does.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "EngineHarness.h"
#include "EngineRows.h"
#include "Value.h"

namespace {

using kelbd48f::AppendNumber;
using kelbd48f::ColumnType;

constexpr int kTables = 50;
constexpr int kQueriesPerTable = 100;

struct Cell {
  bool null = false;
  std::string text;   // as written in the file (text, number or logical)
  double number = 0;  // Number; Logical as 1/0
  // Number: written as digits alone within 64 bits, then `whole` exactly.
  bool integer = false;
  std::int64_t whole = 0;
};

struct ColumnDef {
  std::string name;
  ColumnType type;
};

struct TableData {
  std::vector<ColumnDef> columns;
  std::vector<std::vector<Cell>> rows;
};

// The same query in the engine's words and in SQLite's.
struct Sql {
  std::string engine;
  std::string sqlite;
  void Add(const std::string& both) {
    engine += both;
    sqlite += both;
  }
  void Add(const std::string& for_engine, const std::string& for_sqlite) {
    engine += for_engine;
    sqlite += for_sqlite;
  }
  void Add(const Sql& other) {
    engine += other.engine;
    sqlite += other.sqlite;
  }
};

const char* const kTexts[] = {"",        "a",    "b",  "A",   "ab",  "a b",     "x,y",
                              "q\"uote", "it's", "2",  "10",  "2.0", "caf\xE9", "two\nlines",
                              "%",       "_a",   "ba", "abc", "B"};
// Around 2^53, where doubles stop holding every integer, and at the ends
// of 64 bits, beside small ones.
const char* const kNumbers[] = {"2",
                                "2.50",
                                "-1",
                                "0",
                                "10",
                                "1e2",
                                "0.1",
                                ".5",
                                "7",
                                "-3.25",
                                "3",
                                "9007199254740992",
                                "9007199254740993",
                                "9007199254740992.0",
                                "9223372036854775807",
                                "-9223372036854775808",
                                "9223372036854775806"};
const char* const kLogicals[] = {"true", "false", "TRUE", "False"};
const char* const kPatternBytes[] = {"a", "b", "A", "%", "_", "c"};

class Generator {
 public:
  explicit Generator(std::uint64_t seed) : random_(seed) {}

  int Uniform(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random_); }
  bool Chance(double probability) { return std::bernoulli_distribution(probability)(random_); }
  template <class T, std::size_t N>
  const T& Pick(const T (&items)[N]) {
    return items[static_cast<std::size_t>(Uniform(0, static_cast<int>(N) - 1))];
  }

  TableData MakeTable() {
    TableData table;
    const int columns = Uniform(1, 5);
    for (int i = 0; i < columns; ++i) {
      const ColumnType type = static_cast<ColumnType>(Uniform(0, 2));
      table.columns.push_back(ColumnDef{"C" + std::to_string(i), type});
    }
    const int rows = Uniform(0, 30);
    for (int r = 0; r < rows; ++r) {
      std::vector<Cell> row;
      for (const ColumnDef& column : table.columns) row.push_back(MakeCell(column.type));
      table.rows.push_back(row);
    }
    return table;
  }

  Sql MakeQuery(const TableData& table) {
    if (Chance(0.1)) return CountQuery(table);
    Sql sql;
    sql.Add(Keyword("SELECT") + " ");
    const bool distinct = Chance(0.25);
    const bool all = !distinct && Chance(0.15);
    if (distinct) sql.Add(Keyword("DISTINCT") + " ");
    if (all) sql.Add(Keyword("ALL") + " ");
    // The select list: *, or distinct columns with unique aliases.
    std::vector<std::string> names;  // how the result columns are named
    std::vector<std::string> list;
    if (Chance(0.2)) {
      list.push_back("*");
      for (const ColumnDef& column : table.columns) names.push_back(column.name);
    } else {
      std::vector<int> order(table.columns.size());
      for (std::size_t i = 0; i < order.size(); ++i) order[i] = static_cast<int>(i);
      std::shuffle(order.begin(), order.end(), random_);
      order.resize(static_cast<std::size_t>(Uniform(1, static_cast<int>(order.size()))));
      for (int index : order) {
        std::string item = Name(table.columns[index].name);
        std::string name = table.columns[index].name;
        if (Chance(0.3)) {
          name = "X" + std::to_string(index);
          item += (Chance(0.5) ? " " + Keyword("AS") + " " : " ") + name;
        }
        list.push_back(item);
        names.push_back(name);
      }
    }
    std::string select_list;
    for (std::size_t i = 0; i < list.size(); ++i) select_list += (i ? ", " : "") + list[i];

    Sql where;
    const bool has_where = Chance(0.8);
    if (has_where) where = Condition(table, 0);

    std::string order_by;
    if (Chance(0.5)) {
      const int keys = Uniform(1, 2);
      for (int k = 0; k < keys; ++k) {
        const int how = Uniform(0, 2);
        std::string key;
        if (how == 0) {
          key = std::to_string(Uniform(1, static_cast<int>(names.size())));
        } else if (how == 1) {
          key =
              Name(names[static_cast<std::size_t>(Uniform(0, static_cast<int>(names.size()) - 1))]);
        } else {
          key = Name(table
                         .columns[static_cast<std::size_t>(
                             Uniform(0, static_cast<int>(table.columns.size()) - 1))]
                         .name);
        }
        if (Chance(0.5)) key += " " + Keyword(Chance(0.5) ? "DESC" : "ASC");
        order_by += (k ? ", " : "") + key;
      }
    }

    sql.engine += select_list + " " + Keyword("FROM") + " " + TableName();
    if (has_where) sql.engine += " " + Keyword("WHERE") + " " + where.engine;
    if (!order_by.empty())
      sql.engine += " " + Keyword("ORDER") + " " + Keyword("BY") + " " + order_by;

    // SQLite: ties in file order, and for DISTINCT the first row of each
    // group of equal rows.
    std::string sqlite = select_list + " FROM t";
    const std::string condition = has_where ? " WHERE " + where.sqlite : "";
    if (distinct) {
      std::string group;
      for (const std::string& item : list) {
        if (item == "*") {
          for (const ColumnDef& column : table.columns)
            group += (group.empty() ? "" : ", ") + column.name;
        } else {
          group += (group.empty() ? "" : ", ") + item.substr(0, item.find(' '));
        }
      }
      sqlite +=
          " WHERE rowid IN (SELECT min(rowid) FROM t" + condition + " GROUP BY " + group + ")";
    } else {
      sqlite += condition;
    }
    sqlite += " ORDER BY " + (order_by.empty() ? "" : order_by + ", ") + "rowid";
    const std::string limit = Limit();
    sql.engine += limit;
    sql.sqlite = (all ? "SELECT ALL " : "SELECT ") + sqlite + limit;
    return sql;
  }

  // SELECT COUNT(*), with a condition and a limit now and then.
  Sql CountQuery(const TableData& table) {
    Sql sql;
    sql.Add(Keyword("SELECT") + " " + Keyword("COUNT") + Blank() + "(" + Blank() + "*" + Blank() +
            ") " + Keyword("FROM") + " ");
    sql.Add(TableName(), "t");
    if (Chance(0.8)) {
      sql.Add(" " + Keyword("WHERE") + " ");
      sql.Add(Condition(table, 0));
    }
    sql.Add(Limit());
    return sql;
  }

  std::string Limit() {
    return Chance(0.2) ? " " + Keyword("LIMIT") + " " + std::to_string(Uniform(0, 5)) : "";
  }

 private:
  Cell MakeCell(ColumnType type) {
    Cell cell;
    switch (type) {
      case ColumnType::Text:
        cell.text = Chance(0.3) ? RandomWord() : Pick(kTexts);
        break;
      case ColumnType::Number:
        if (Chance(0.2)) {
          cell.null = true;
        } else {
          cell.text = Pick(kNumbers);
          cell.number = std::strtod(cell.text.c_str(), nullptr);
          cell.integer = cell.text.find_first_of(".e") == std::string::npos;
          cell.whole = cell.integer ? std::strtoll(cell.text.c_str(), nullptr, 10) : 0;
        }
        break;
      case ColumnType::Logical:
        if (Chance(0.2)) {
          cell.null = true;
        } else {
          cell.text = Pick(kLogicals);
          cell.number = (cell.text[0] == 't' || cell.text[0] == 'T') ? 1 : 0;
        }
        break;
    }
    return cell;
  }

  std::string RandomWord() {
    std::string word;
    const int length = Uniform(0, 3);
    for (int i = 0; i < length; ++i) word += static_cast<char>("abAB"[Uniform(0, 3)]);
    return word;
  }

  // Keywords and names in a random case: both sides match them so.
  std::string Keyword(const std::string& word) { return Recased(word); }
  std::string Name(const std::string& name) { return Recased(name); }
  std::string Recased(std::string word) {
    if (Chance(0.7)) return word;
    for (char& c : word) {
      if (Chance(0.5) && c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return word;
  }
  std::string TableName() {
    switch (Uniform(0, 3)) {
      case 0:
        return "t";
      case 1:
        return "'T.DB'";
      case 2:
        return "'t'";
      default:
        return "T";
    }
  }
  // What separates two tokens: blanks, comments, or nothing.
  std::string Blank() {
    switch (Uniform(0, 7)) {
      case 0:
        return "";
      case 1:
        return "\r\n ";
      case 2:
        return "\t";
      case 3:
        return "  ";
      case 4:
        return "/* c */";
      case 5:
        return " -- c\n";
      default:
        return " ";
    }
  }

  static std::string Quoted(const std::string& text) {
    std::string quoted = "'";
    for (char c : text) {
      quoted += c;
      if (c == '\'') quoted += '\'';
    }
    return quoted + "'";
  }

  // A literal that compares with a column of `type` alike on both sides.
  Sql Literal(ColumnType type, bool ordering) {
    Sql sql;
    switch (type) {
      case ColumnType::Text:
        sql.Add(Quoted(Chance(0.3) ? RandomWord() : Pick(kTexts)));
        break;
      case ColumnType::Number: {
        const int how = Uniform(0, 9);
        if (how < 6) {
          sql.Add(Pick(kNumbers));
        } else if (how < 9) {
          sql.Add(Quoted(Pick(kNumbers)));  // by value
        } else if (!ordering) {
          sql.Add(Quoted("abc"));  // no number: equal to none
        } else {
          sql.Add("4");
        }
        break;
      }
      case ColumnType::Logical: {
        const int how = Uniform(0, 3);
        if (how == 0) {
          sql.Add(Chance(0.5) ? "1" : "0");
        } else if (how == 1) {
          sql.Add(Chance(0.5) ? "'1'" : "'0'");
        } else {
          const bool value = Chance(0.5);
          const std::string word =
              value ? (Chance(0.5) ? "true" : "TRUE") : (Chance(0.5) ? "false" : "False");
          // SQLite wants a blank between a number and a following word.
          sql.Add(Quoted(word), value ? " 1 " : " 0 ");
        }
        break;
      }
    }
    return sql;
  }

  const ColumnDef& AnyColumn(const TableData& table) {
    return table
        .columns[static_cast<std::size_t>(Uniform(0, static_cast<int>(table.columns.size()) - 1))];
  }

  std::string Operator(bool ordering) {
    static const char* const kEquality[] = {"=", "<>", "!="};
    static const char* const kAll[] = {"=", "<>", "!=", "<", "<=", ">", ">="};
    return ordering ? Pick(kAll) : Pick(kEquality);
  }

  Sql Atom(const TableData& table) {
    const ColumnDef& column = AnyColumn(table);
    const std::string name = Name(column.name);
    Sql sql;
    switch (Uniform(0, 9)) {
      case 0: {  // column against column of a comparable type
        std::vector<const ColumnDef*> others;
        for (const ColumnDef& other : table.columns) {
          if ((other.type == ColumnType::Text) == (column.type == ColumnType::Text)) {
            others.push_back(&other);
          }
        }
        const ColumnDef& other =
            *others[static_cast<std::size_t>(Uniform(0, static_cast<int>(others.size()) - 1))];
        sql.Add(name + Blank() + Operator(true) + Blank() + Name(other.name));
        return sql;
      }
      case 1: {
        sql.Add(name + " " + Keyword("IS") + " ");
        if (Chance(0.5)) sql.Add(Keyword("NOT") + " ");
        sql.Add(Keyword("NULL"));
        return sql;
      }
      case 2:
        if (column.type == ColumnType::Logical) break;
        return Between(column);
      case 3: {
        sql.Add(name + " ");
        if (Chance(0.3)) sql.Add(Keyword("NOT") + " ");
        sql.Add(Keyword("IN") + Blank() + "(");
        // Long lists now and then: looked up as one set of values.
        const int items = Chance(0.2) ? Uniform(8, 12) : Uniform(1, 3);
        for (int i = 0; i < items; ++i) {
          if (i) sql.Add("," + Blank());
          sql.Add(Literal(column.type, false));
        }
        sql.Add(")");
        return sql;
      }
      case 4: {
        if (column.type != ColumnType::Text) break;
        sql.Add(name + " ");
        if (Chance(0.3)) sql.Add(Keyword("NOT") + " ");
        std::string pattern;
        const int length = Uniform(0, 4);
        for (int i = 0; i < length; ++i) pattern += Pick(kPatternBytes);
        sql.Add(Keyword("LIKE") + " " + Quoted(pattern));
        return sql;
      }
      default:
        break;
    }
    return Comparison(column);
  }

  // column op literal, the literal on either side
  Sql Comparison(const ColumnDef& column) {
    const std::string name = Name(column.name);
    const bool ordering = column.type != ColumnType::Logical || Chance(0.3);
    const std::string op = Operator(ordering);
    const Sql literal = Literal(column.type, op != "=" && op != "<>" && op != "!=");
    Sql sql;
    if (Chance(0.2)) {
      sql.Add(literal);
      sql.Add(Blank() + Mirrored(op) + Blank() + name);
    } else {
      sql.Add(name + Blank() + op + Blank());
      sql.Add(literal);
    }
    return sql;
  }

  Sql Between(const ColumnDef& column) {
    Sql sql;
    sql.Add(Name(column.name) + " ");
    if (Chance(0.3)) sql.Add(Keyword("NOT") + " ");
    sql.Add(Keyword("BETWEEN") + " ");
    sql.Add(Literal(column.type, true));
    sql.Add(" " + Keyword("AND") + " ");
    sql.Add(Literal(column.type, true));
    return sql;
  }

  // Comparisons of one column, enough of them joined by OR or by AND that
  // they are evaluated together as one set of ranges.
  Sql Chain(const TableData& table) {
    const ColumnDef& column = AnyColumn(table);
    const bool is_and = Chance(0.5);
    const int parts = Uniform(8, 12);
    Sql sql;
    sql.Add("(");
    for (int i = 0; i < parts; ++i) {
      if (i) sql.Add(" " + Keyword(is_and ? "AND" : "OR") + " ");
      sql.Add(column.type != ColumnType::Logical && Chance(0.3) ? Between(column)
                                                                : Comparison(column));
    }
    sql.Add(")");
    return sql;
  }

  // IN and NOT IN written out: equalities of one column joined by OR, or
  // its negated terms (<>, NOT =, NOT BETWEEN) joined by AND, now and then
  // the other way round; enough of them that they are evaluated together
  // as one set.
  Sql WrittenOutList(const TableData& table) {
    const ColumnDef& column = AnyColumn(table);
    const bool negated = Chance(0.5);
    const bool is_and = Chance(0.8) ? negated : !negated;
    const int parts = Uniform(8, 12);
    Sql sql;
    sql.Add("(");
    for (int i = 0; i < parts; ++i) {
      if (i) sql.Add(" " + Keyword(is_and ? "AND" : "OR") + " ");
      sql.Add(ListTerm(column, negated));
    }
    sql.Add(")");
    return sql;
  }

  // column = literal, or with `negated` column <> literal, in one of the
  // ways of writing it.
  Sql ListTerm(const ColumnDef& column, bool negated) {
    const std::string name = Name(column.name);
    const std::string equal = negated ? (Chance(0.5) ? "<>" : "!=") : "=";
    const std::string other = negated ? "=" : "<>";
    Sql sql;
    switch (Uniform(0, column.type == ColumnType::Logical ? 2 : 3)) {
      case 0:
        sql.Add(name + Blank() + equal + Blank());
        sql.Add(Literal(column.type, false));
        break;
      case 1:
        sql.Add(Literal(column.type, false));
        sql.Add(Blank() + equal + Blank() + name);
        break;
      case 2:
        sql.Add(Keyword("NOT") + " " + name + Blank() + other + Blank());
        sql.Add(Literal(column.type, false));
        break;
      default:
        sql.Add(name + " " + (negated ? Keyword("NOT") + " " : "") + Keyword("BETWEEN") + " ");
        sql.Add(Literal(column.type, true));
        sql.Add(" " + Keyword("AND") + " ");
        sql.Add(Literal(column.type, true));
        break;
    }
    return sql;
  }

  static std::string Mirrored(const std::string& op) {
    if (op == "<") return ">";
    if (op == ">") return "<";
    if (op == "<=") return ">=";
    if (op == ">=") return "<=";
    return op;
  }

  Sql Condition(const TableData& table, int depth) {
    if (depth < 3 && Chance(0.1)) return Chain(table);
    if (depth < 3 && Chance(0.1)) return WrittenOutList(table);
    const int kind = depth >= 3 ? 0 : Uniform(0, 5);
    if (kind <= 2) return Atom(table);
    Sql sql;
    if (kind == 3) {
      sql.Add(Keyword("NOT") + " ");
      const bool wrap = Chance(0.7);
      if (wrap) sql.Add("(");
      sql.Add(wrap ? Condition(table, depth + 1) : Atom(table));
      if (wrap) sql.Add(")");
      return sql;
    }
    // AND binds tighter than OR: parts of an AND are wrapped when they are
    // ORs; parts of an OR are wrapped only sometimes.
    const bool is_and = kind == 4;
    const int parts = Uniform(2, 3);
    bool wrapped = false;
    for (int i = 0; i < parts; ++i) {
      // Only a closing parenthesis may touch the keyword: a part may end
      // in a word or a number.
      if (i) sql.Add((wrapped ? Blank() : " ") + Keyword(is_and ? "AND" : "OR") + " ");
      const Sql part = Condition(table, depth + 1);
      wrapped = is_and || Chance(0.5);
      if (wrapped) sql.Add("(");
      sql.Add(part);
      if (wrapped) sql.Add(")");
    }
    return sql;
  }

  std::mt19937_64 random_;
};

std::string CsvField(const std::string& text, bool quote) {
  if (!quote && text.find_first_of(",\"\r\n") == std::string::npos) return text;
  std::string field = "\"";
  for (char c : text) {
    field += c;
    if (c == '"') field += '"';
  }
  return field + "\"";
}

std::string CsvOf(const TableData& table, Generator& generator) {
  std::string csv;
  for (std::size_t i = 0; i < table.columns.size(); ++i) {
    csv += (i ? "," : "") + table.columns[i].name + ":" +
           kelbd48f::ColumnTypeName(table.columns[i].type);
  }
  csv += generator.Chance(0.5) ? "\n" : "\r\n";
  for (const std::vector<Cell>& row : table.rows) {
    // An empty value alone on its line is quoted: blank lines at the end of
    // a file are no rows.
    const bool blank_line = row.size() == 1 && row[0].text.empty();
    for (std::size_t i = 0; i < row.size(); ++i) {
      csv += (i ? "," : "") + CsvField(row[i].text, generator.Chance(0.1) || blank_line);
    }
    csv += generator.Chance(0.5) ? "\n" : "\r\n";
  }
  return csv;
}

class SqliteTable {
 public:
  explicit SqliteTable(const TableData& table) : table_(table) {
    sqlite3_open(":memory:", &db_);
    Exec("PRAGMA case_sensitive_like=ON");
    std::string create = "CREATE TABLE t (";
    std::string insert = "INSERT INTO t VALUES (";
    for (std::size_t i = 0; i < table.columns.size(); ++i) {
      static const char* const kTypes[] = {"TEXT COLLATE BINARY", "NUMERIC", "INTEGER"};
      create += (i ? ", " : "") + table.columns[i].name + " " +
                kTypes[static_cast<int>(table.columns[i].type)];
      insert += i ? ", ?" : "?";
    }
    Exec(create + ")");
    sqlite3_stmt* statement = nullptr;
    sqlite3_prepare_v2(db_, (insert + ")").c_str(), -1, &statement, nullptr);
    for (const std::vector<Cell>& row : table.rows) {
      sqlite3_reset(statement);
      for (std::size_t i = 0; i < row.size(); ++i) {
        const int at = static_cast<int>(i) + 1;
        if (row[i].null) {
          sqlite3_bind_null(statement, at);
        } else if (table.columns[i].type == ColumnType::Text) {
          sqlite3_bind_text(statement, at, row[i].text.data(), static_cast<int>(row[i].text.size()),
                            SQLITE_TRANSIENT);
        } else if (row[i].integer) {
          sqlite3_bind_int64(statement, at, row[i].whole);
        } else {
          sqlite3_bind_double(statement, at, row[i].number);
        }
      }
      sqlite3_step(statement);
    }
    sqlite3_finalize(statement);
  }
  ~SqliteTable() { sqlite3_close(db_); }

  // Rows as "v|v|..." with values as the engine shows them; false with
  // `error` when SQLite refuses the text.
  bool Run(const std::string& sql, const std::vector<ColumnType>& types,
           std::vector<std::string>& rows, std::string& error) {
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &statement, nullptr) != SQLITE_OK) {
      error = sqlite3_errmsg(db_);
      return false;
    }
    while (sqlite3_step(statement) == SQLITE_ROW) {
      std::string line;
      for (int i = 0; i < sqlite3_column_count(statement); ++i) {
        if (i) line += "|";
        if (sqlite3_column_type(statement, i) == SQLITE_NULL) continue;
        switch (types[static_cast<std::size_t>(i)]) {
          case ColumnType::Text:
            line.append(reinterpret_cast<const char*>(sqlite3_column_text(statement, i)),
                        static_cast<std::size_t>(sqlite3_column_bytes(statement, i)));
            break;
          case ColumnType::Number:
            if (sqlite3_column_type(statement, i) == SQLITE_INTEGER) {
              line += std::to_string(sqlite3_column_int64(statement, i));
            } else {
              AppendNumber(line, sqlite3_column_double(statement, i));
            }
            break;
          case ColumnType::Logical:
            line += sqlite3_column_int(statement, i) != 0 ? "true" : "false";
            break;
        }
      }
      rows.push_back(line);
    }
    sqlite3_finalize(statement);
    return true;
  }

 private:
  void Exec(const std::string& sql) { sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, nullptr); }

  const TableData& table_;
  sqlite3* db_ = nullptr;
};

std::uint64_t Seed() {
  const char* text = std::getenv("KELBD48F_DIFF_SEED");
  return text != nullptr && *text != '\0' ? std::strtoull(text, nullptr, 10) : 20261222;
}

TEST(Differential, SameRowsAsSqlite) {
  const std::uint64_t seed = Seed();
  std::cout << "seed " << seed << " (set KELBD48F_DIFF_SEED to change)\n";
  Generator generator(seed);
  TestDatabase db;
  CDatabase_48F base("", "", nullptr);
  base.SetChemin(db.path().c_str());
  int queries = 0;
  int with_rows = 0;
  for (int t = 0; t < kTables; ++t) {
    const TableData table = generator.MakeTable();
    const std::string csv = CsvOf(table, generator);
    db.writeTable("T", csv);
    SqliteTable sqlite(table);
    for (int q = 0; q < kQueriesPerTable; ++q) {
      const Sql sql = generator.MakeQuery(table);
      CTable_48F engine(base, "");
      const int ran = engine.ExecQuery(sql.engine.c_str());
      std::vector<std::string> engine_rows;
      std::vector<ColumnType> types;
      if (ran == 1) {
        for (int i = 0; i < engine.GetColumnCount(); ++i) {
          const std::string type = engine.GetColumnType(i);
          types.push_back(type == "number"    ? ColumnType::Number
                          : type == "logical" ? ColumnType::Logical
                                              : ColumnType::Text);
        }
        engine_rows = ReadRows(engine);
      }
      std::vector<std::string> sqlite_rows;
      std::string sqlite_error;
      const bool sqlite_ran = ran == 1 && sqlite.Run(sql.sqlite, types, sqlite_rows, sqlite_error);
      ++queries;
      if (!engine_rows.empty()) ++with_rows;
      if (ran != 1 || !sqlite_ran || engine_rows != sqlite_rows ||
          engine.GetRecordCount() !=
              (engine_rows.empty() ? -1 : static_cast<int>(engine_rows.size()))) {
        ADD_FAILURE() << "seed " << seed << ", table " << t << ", query " << q << "\ntable:\n"
                      << csv << "engine: " << sql.engine << "\n  -> " << ran << " "
                      << engine.GetErrorText() << "\nsqlite: " << sql.sqlite << "\n  -> "
                      << sqlite_error << "\n"
                      << ::testing::PrintToString(engine_rows) << "\n"
                      << ::testing::PrintToString(sqlite_rows);
        return;
      }
    }
  }
  std::cout << queries << " queries agreed, " << with_rows << " of them with rows\n";
}

}  // namespace
