/*
 * Copies engine tables into a new SQLite database and puts it in place as the last step.
 * ExportToSqlite first refuses clashing table names and a directory as target, then makes a
 * temporary file and has WriteDatabase fill it. ExportTable handles one table file: a cursor
 * supplies columns and rows, SqliteFile creates the table, and BindCell and InsertRow store the
 * values. One transaction spans all the tables and is committed in SqliteFile::Close after the
 * last. ExportFailure carries the kind of failure and `error` its words.
 */
#include "SqliteExport.h"

#include <sqlite3.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>

#include "CodePage1252.h"
#include "EngineQuery.h"
#include "KelBD48F.h"

namespace {

// A new empty file beside `target`, made by this call (never one that was
// there), for the database to be written under before it is renamed.
bool CreateTemporaryFile(const std::string& target, std::string& path, std::string& error) {
  std::random_device seed;
  // A name already taken leads to another try with a new random number, up to 16; any other error
  // would only repeat, so it ends the loop.
  for (int attempt = 0; attempt < 16; ++attempt) {
    const std::string candidate = target + ".part-" + std::to_string(seed() % 1000000);
    // "x": fails when the name exists.
    if (std::FILE* file = std::fopen(candidate.c_str(), "wbx")) {
      std::fclose(file);
      path = candidate;
      return true;
    }
    if (errno != EEXIST) break;
  }
  error = std::string("cannot create a file in its folder: ") + std::strerror(errno);
  return false;
}

// An SQLite connection and the statements made on it, closed on every path.
class SqliteFile {
 public:
  ~SqliteFile() {
    // The statement goes first: sqlite3_close refuses a connection that still has one. Both calls
    // do nothing on null, so this also suits a file never opened or already closed.
    sqlite3_finalize(insert_);
    sqlite3_close(db_);
  }

  bool Open(const std::string& path, std::string& error) {
    // Without SQLITE_OPEN_CREATE the file must exist. CreateTemporaryFile has made it, and SQLite
    // takes an empty file as an empty database.
    if (sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
      return Failed(error);
    }
    // The file is renamed into place only when complete, so it needs no
    // journal and no sync along the way.
    return Run("PRAGMA journal_mode = OFF; PRAGMA synchronous = OFF; BEGIN", error);
  }

  bool Run(const std::string& sql, std::string& error) {
    return sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK || Failed(error);
  }

  // The statement that inserts one row of `columns` values into `table`.
  bool PrepareInsert(const std::string& table, std::size_t columns, std::string& error) {
    // Drops the statement of the table before. It is set to null at once, so that a failed prepare
    // leaves nothing to finalize twice.
    sqlite3_finalize(insert_);
    insert_ = nullptr;
    std::string sql = Identifier("INSERT INTO \"%w\" VALUES (", table);
    // Two columns give INSERT INTO "T" VALUES (?, ?).
    for (std::size_t c = 0; c < columns; ++c) sql += c ? ", ?" : "?";
    sql += ")";
    return sqlite3_prepare_v2(db_, sql.c_str(), -1, &insert_, nullptr) == SQLITE_OK ||
           Failed(error);
  }
  sqlite3_stmt* insert() const { return insert_; }

  bool InsertRow(std::string& error) {
    const int step = sqlite3_step(insert_);
    // Reset on failure too: a statement that has been stepped takes no new values until it is
    // reset.
    sqlite3_reset(insert_);
    return step == SQLITE_DONE || Failed(error);
  }

  bool Close(std::string& error) {
    // Finalized before the commit and the close, as an open statement would make sqlite3_close
    // fail.
    sqlite3_finalize(insert_);
    insert_ = nullptr;
    if (!Run("COMMIT", error)) return false;
    const int closed = sqlite3_close(db_);
    db_ = nullptr;
    if (closed == SQLITE_OK) return true;
    error = "SQLite: cannot close the file";
    return false;
  }

  // `format` with one "%w": the name quoted as an SQLite identifier.
  static std::string Identifier(const char* format, const std::string& name) {
    // %w doubles each double quote, so we"ird becomes we""ird inside the quotes of `format`. The
    // result is "" when memory runs out.
    char* text = sqlite3_mprintf(format, name.c_str());
    std::string sql = text ? text : "";
    sqlite3_free(text);
    return sql;
  }

 private:
  // Returns false in every case, so that callers can write `|| Failed(error)`. It must run before
  // another call on the connection replaces the message.
  bool Failed(std::string& error) const {
    error = std::string("SQLite: ") + (db_ ? sqlite3_errmsg(db_) : "out of memory");
    return false;
  }

  sqlite3* db_ = nullptr;
  sqlite3_stmt* insert_ = nullptr;
};

// A number as the engine reads it as text: an integer when it is a whole
// number within 64 bits, else a real.
void BindNumber(sqlite3_stmt* statement, int index, const std::string& text) {
  const bool whole = text.find_first_not_of("-0123456789") == std::string::npos;
  // strtoll sets errno on overflow but never clears it, so an old value would look like one.
  // 9223372036854775808 is one too large, sets ERANGE and is bound as a real below.
  errno = 0;
  char* end = nullptr;
  if (whole) {
    const long long number = std::strtoll(text.c_str(), &end, 10);
    if (errno == 0 && *end == '\0') {
      sqlite3_bind_int64(statement, index, static_cast<sqlite3_int64>(number));
      return;
    }
  }
  sqlite3_bind_double(statement, index, std::strtod(text.c_str(), nullptr));
}

void BindCell(sqlite3_stmt* statement, int index, const QueryColumn& column, const QueryCell& cell,
              bool utf8) {
  if (cell.null) {
    sqlite3_bind_null(statement, index);
  } else if (column.type == "number") {
    BindNumber(statement, index, cell.text);
  } else if (column.type == "logical") {
    sqlite3_bind_int(statement, index, cell.text == "true" ? 1 : 0);
  } else {
    const std::string text = utf8 ? Utf8FromCp1252(cell.text) : cell.text;
    // `text` ends with this block, so SQLITE_TRANSIENT makes SQLite take its own copy. The length
    // is passed, so a NUL byte does not cut the value short.
    sqlite3_bind_text64(statement, index, text.data(), text.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
  }
}

// SQLite ends an SQL text at a NUL byte, so a name cannot hold one.
bool NameFits(const std::string& name, const std::string& what, std::string& error) {
  if (name.find('\0') == std::string::npos) return true;
  error = what + " holds a NUL byte, which an SQLite name cannot hold";
  return false;
}

// Whether the table could not be read, or the file written, when a step
// fails.
struct ExportFailure {
  ExportOutcome outcome = ExportOutcome::Written;
  // Returns false so that a step can record its outcome and fail in one statement. WriteDatabase
  // reads `outcome` only after such a failure.
  bool Fail(ExportOutcome why) {
    outcome = why;
    return false;
  }
};

bool ExportTable(SqliteFile& sqlite, const std::string& directory, const std::string& file,
                 bool utf8, ExportSummary& summary, ExportFailure& failure, std::string& error) {
  EngineCursor cursor;
  if (!cursor.Open(directory, WholeTableSql(file), error)) {
    return failure.Fail(ExportOutcome::TablesUnreadable);
  }
  const auto name = [&](const std::string& text) { return utf8 ? Utf8FromCp1252(text) : text; };
  // Takes off the four characters of ".csv": BUR_VEH.csv becomes BUR_VEH. Callers must pass names
  // with that ending.
  const std::string table = name(file.substr(0, file.size() - 4));
  if (!NameFits(table, "the name of " + file, error)) {
    return failure.Fail(ExportOutcome::TablesUnreadable);
  }
  std::string create = SqliteFile::Identifier("CREATE TABLE \"%w\" (", table);
  const std::vector<QueryColumn>& columns = cursor.columns();
  for (std::size_t c = 0; c < columns.size(); ++c) {
    const std::string column = name(columns[c].name);
    if (!NameFits(column, "a column name of " + file, error)) {
      return failure.Fail(ExportOutcome::TablesUnreadable);
    }
    // The name is quoted and the type added as it stands, giving for example "AMOUNT" number.
    create += (c ? ", " : "") + SqliteFile::Identifier("\"%w\" ", column) + columns[c].type;
  }
  create += ")";
  // The order matters: SQLite can prepare the insert only once the table exists.
  if (!sqlite.Run(create, error) || !sqlite.PrepareInsert(table, columns.size(), error)) {
    error = file + ": " + error;
    return failure.Fail(ExportOutcome::FileUnwritable);
  }
  for (std::vector<QueryCell> cells; cursor.Next(cells);) {
    for (std::size_t c = 0; c < columns.size(); ++c) {
      // SQLite counts parameters from 1, the columns here from 0. Every parameter is bound anew
      // for each row, since a reset keeps the old values.
      BindCell(sqlite.insert(), static_cast<int>(c + 1), columns[c], cells[c], utf8);
    }
    if (!sqlite.InsertRow(error)) {
      error = file + ": " + error;
      return failure.Fail(ExportOutcome::FileUnwritable);
    }
    ++summary.rows;
  }
  ++summary.tables;
  return true;
}

ExportOutcome WriteDatabase(const std::string& directory, const std::vector<std::string>& files,
                            const std::string& path, bool utf8, ExportSummary& summary,
                            std::string& error) {
  // Destroyed on return, so the connection is closed on a failure too before the caller removes
  // the file.
  SqliteFile sqlite;
  ExportFailure failure;
  if (!sqlite.Open(path, error)) return ExportOutcome::FileUnwritable;
  for (const std::string& file : files) {
    if (!ExportTable(sqlite, directory, file, utf8, summary, failure, error)) {
      return failure.outcome;
    }
  }
  return sqlite.Close(error) ? ExportOutcome::Written : ExportOutcome::FileUnwritable;
}

}  // namespace

ExportOutcome ExportToSqlite(const std::string& directory, const std::vector<std::string>& files,
                             const std::string& target, bool utf8, ExportSummary& summary,
                             std::string& error) {
  // SQLite names, like the engine's, match without regard to ASCII case.
  for (std::size_t i = 0; i < files.size(); ++i) {
    // Each pair is compared once, before any file is made, so a clash costs no export.
    for (std::size_t j = 0; j < i; ++j) {
      if (KelBD48F_SameName(files[i].c_str(), files[j].c_str())) {
        error = files[i] + " and " + files[j] + " name one table; keep one file per table";
        return ExportOutcome::TablesUnreadable;
      }
    }
  }
  std::error_code failure;
  if (std::filesystem::is_directory(target, failure)) {
    error = "it is a directory; name the SQLite file to write";
    return ExportOutcome::FileUnwritable;
  }
  std::string path;
  if (!CreateTemporaryFile(target, path, error)) return ExportOutcome::FileUnwritable;
  // Cleared only here: the refusals above leave the caller's counts alone, and a later failure can
  // leave partial ones.
  summary = ExportSummary();
  ExportOutcome outcome = WriteDatabase(directory, files, path, utf8, summary, error);
  if (outcome == ExportOutcome::Written) {
    // Replaces a file already at `target`. Both names are in one folder, so no copy between file
    // systems is needed.
    std::filesystem::rename(path, target, failure);
    if (failure) {
      error = "cannot put the file in place: " + failure.message();
      outcome = ExportOutcome::FileUnwritable;
    }
  }
  // A failure to remove is not reported, so `error` keeps the first cause.
  if (outcome != ExportOutcome::Written) std::filesystem::remove(path, failure);
  return outcome;
}
