// TableStore: the process-wide cache of loaded tables.
//
//   std::string error;
//   std::shared_ptr<const Table> table =
//       TableStore::Instance().Open("/data/engine-db", "bur_veh", false, error);
//
// A table name finds NAME.csv in the directory without regard to case (an
// exact spelling wins when several files differ only by case). Each file is
// loaded once per version (its canonical path, size and modification time)
// into an immutable Table shared by every caller; a changed file is loaded
// again on its next use, while results of the old version stay valid. Safe to
// call from any thread; different tables load in parallel.
#ifndef VANTOREL_TABLES_TABLESTORE_H_
#define VANTOREL_TABLES_TABLESTORE_H_

#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "FileSystem.h"
#include "Table.h"

namespace kelbd48f {

class TableStore {
 public:
  static TableStore& Instance();

  // The table, or nullptr with `error` set. `quoted`: the name was written
  // as a file name ('FINDIDX.DB'), whose extension is ignored. A name with a
  // path separator, a drive, "." or ".." finds nothing.
  std::shared_ptr<const Table> Open(const std::string& directory, const std::string& name,
                                    bool quoted, std::string& error);

  // Forgets every table (results keep theirs alive until they go).
  void Clear();

 private:
  struct Listing {
    FileStamp stamp;
    std::filesystem::path canonical;
    // upper-case table name -> file names (NAME.csv) of that name
    std::unordered_map<std::string, std::vector<std::filesystem::path>> files;
  };
  struct Slot {
    std::mutex loading;
    bool loaded = false;
    FileStamp stamp;
    std::shared_ptr<const Table> table;
    std::string error;
  };

  TableStore() = default;
  static void Scan(const std::filesystem::path& directory, const FileStamp& stamp,
                   Listing& listing);
  // The file of table `name` in `listing`; false with `error` set.
  static bool Resolve(const Listing& listing, const std::string& name, const std::string& directory,
                      std::filesystem::path& file, std::string& error);
  std::shared_ptr<Slot> FindSlot(const std::string& directory, const std::string& name,
                                 std::filesystem::path& file, std::string& error);

  std::mutex mutex_;  // guards listings_ and slots_
  std::unordered_map<std::string, Listing> listings_;
  std::unordered_map<std::string, std::shared_ptr<Slot>> slots_;
};

}  // namespace kelbd48f

#endif  // VANTOREL_TABLES_TABLESTORE_H_
