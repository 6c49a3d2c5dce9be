// TableStore: the process-wide cache of loaded tables.
//
//   std::string error;
//   std::shared_ptr<DatabaseDirectory> directory =
//       TableStore::Instance().Directory("/data/engine-db", error);
//   std::shared_ptr<const Table> table = directory->Open("bur_veh", false, error);
//
// A table name finds NAME.csv in the directory without regard to case (an
// exact spelling wins when several files differ only by case). Each file is
// loaded once per version into an immutable Table shared by every caller; a
// changed file is loaded again, while results of the old version stay valid.
// Safe to call from any thread; different tables load in parallel.
//
// How a change is noticed (a file's version is its size, time and identity):
// - a file modified within the last 2 seconds is checked at every use, and,
//   within 1 second of its modification and up to 1 MB, by content too,
//   since a rewrite of the same size in the same tick of the file clock
//   leaves size and time as they were;
// - a file unchanged for longer is checked again at most every 50 ms, so
//   that a lookup costs no system call: a change to it shows within 50 ms.
#ifndef VANTOREL_TABLES_TABLESTORE_H_
#define VANTOREL_TABLES_TABLESTORE_H_

#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "Table.h"

namespace kelbd48f {

class TableFile;

// The tables of one directory, as the application names it.
class DatabaseDirectory {
 public:
  DatabaseDirectory(std::string text, std::filesystem::path path);

  // The table, or nullptr with `error` set. `quoted`: the name was written
  // as a file name ('FINDIDX.DB'), whose extension is ignored. A name with a
  // path separator, a drive, "." or ".." finds nothing.
  std::shared_ptr<const Table> Open(const std::string& name, bool quoted, std::string& error);

 private:
  void Scan();
  // The file of table `name`; nullptr with `error` set.
  std::shared_ptr<TableFile> Resolve(const std::string& name, std::string& error);
  std::shared_ptr<TableFile> Find(const std::string& name, bool look_again, std::string& error);

  const std::string text_;  // as the application gave it, for error texts
  const std::filesystem::path path_;
  std::mutex mutex_;  // guards what follows
  std::filesystem::path canonical_;
  bool scanned_ = false;
  // upper-case table name -> file names (NAME.csv) of that name
  std::unordered_map<std::string, std::vector<std::filesystem::path>> listing_;
  // table name as written in SQL -> its file
  std::unordered_map<std::string, std::shared_ptr<TableFile>> resolved_;
};

class TableStore {
 public:
  static TableStore& Instance();

  // The directory named `path` (relative to the current directory when
  // relative); nullptr with `error` set when it is no directory.
  std::shared_ptr<DatabaseDirectory> Directory(const std::string& path, std::string& error);

  // The one TableFile of a file, by its canonical path.
  std::shared_ptr<TableFile> File(const std::filesystem::path& path);

  // Forgets every directory and table (results keep theirs alive).
  void Clear();

 private:
  TableStore() = default;

  std::mutex mutex_;
  std::unordered_map<std::string, std::shared_ptr<DatabaseDirectory>> directories_;
  std::unordered_map<std::string, std::shared_ptr<TableFile>> files_;
};

}  // namespace kelbd48f

#endif  // VANTOREL_TABLES_TABLESTORE_H_
