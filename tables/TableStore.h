// TableStore: the process-wide cache of loaded tables.
//
//   std::shared_ptr<DatabaseDirectory> directory =
//       TableStore::Instance().Directory("/data/engine-db");
//   std::string error;
//   std::shared_ptr<const Table> table = directory->Open("bur_veh", false, error);
//
// A table name finds NAME.csv in the directory without regard to case (an
// exact spelling wins when several files differ only by case). Only regular
// files whose every link leads inside the directory are tables. A file is
// known by the final path of its directory (FinalPath: links resolved, on
// Windows the letter case the file system keeps), so every spelling of a
// directory and every link to it lead to the same file. Each file is
// loaded once per version into an immutable Table shared by every caller; a
// changed file is loaded again, while results of the old version stay valid.
// Tables stay loaded when no handle is left, until their file changes or the
// memory budget makes the least recently used ones go. Safe to call from any
// thread; a lookup on a table at rest takes shared locks only, one through a
// TableHolder that holds the table takes none and writes nothing shared, and
// different tables load in parallel.
//
// How a change is noticed (a file's version is its stamp: size, times,
// identity; see FileSystem.h):
// - a file is read from one descriptor, its stamp taken before and after the
//   read; a file written meanwhile is read again, so a table never mixes two
//   versions;
// - a file changed within the last 2 seconds is checked at every use; a
//   version read within the same tick of the file clock as its last change
//   (RacyInterval) is read again and compared by content at every check
//   until that tick has passed, since a rewrite in the same tick leaves the
//   stamp as it was;
// - a file unchanged for longer is checked again at most every 50 ms, so
//   that a lookup costs no system call: a change to it shows within 50 ms.
// The directory itself follows the same rules: its stamp tells when names
// come and go (a missing table is remembered until then), and a directory
// named through a link that is switched to another directory is seen within
// the same 50 ms.
#ifndef VANTOREL_TABLES_TABLESTORE_H_
#define VANTOREL_TABLES_TABLESTORE_H_

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <memory>
#include <mutex>
#include <shared_mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "FileSystem.h"
#include "Hash.h"
#include "Limits.h"
#include "SharedMutex.h"
#include "Table.h"

namespace kelbd48f {

class TableFile;

// Names of tables, files and directories come from outside the application
// (a directory's listing, SQL texts): their maps hash them with the keyed
// hash, so that no set of names can be made to collide.
template <class Value>
using NameMap = std::unordered_map<std::string, Value, TextHasher>;

// The table that a directory entry named `file` holds: NAME for NAME.csv
// (the extension in any case), "" for any other name.
std::string TableNameOf(const std::string& file);

// Why what `path` leads to (`seen` being its stamp) is no table of the
// directory whose FinalPath is `final_directory`: "not a regular file" (a
// FIFO, a device, a directory, nothing), "leads outside the database
// directory", "its final path cannot be found: " and the system's words;
// "" when it is a table, `final` then holding its FinalPath. Reads nothing,
// so never blocks.
std::string TableFileFault(const std::filesystem::path& path, const FileStamp& seen,
                           const std::filesystem::path& final_directory,
                           std::filesystem::path& final);

// A table as one database handle keeps it between its queries, with the
// versions of the directory listing and of the file that it was found
// with. A query on a table at rest then writes nothing that other threads
// read: the store checks these versions (and the same freshness rules as
// any lookup) and lends the table from here.
struct HeldTable {
  std::string name;  // as the SQL text wrote it
  bool quoted = false;
  std::shared_ptr<TableFile> file;
  std::uint64_t listing_version = 0;
  std::uint64_t file_version = 0;
  std::shared_ptr<const Table> table;
  // `table` again, held through a count of this handle's own: a query
  // object keeps this one for the tables it read, and a result points to
  // the table through it, so that they stay readable after the table
  // changes while only this handle's queries write the count.
  std::shared_ptr<const std::shared_ptr<const Table>> own;
  // Taken over from a destroyed handle and not used by this one yet.
  bool inherited = false;
};

// The tables a handle used last. One query at a time uses it.
struct TableHolder {
  static constexpr std::size_t kTables = 4;
  void Clear() {
    for (HeldTable& held : tables) held = HeldTable();
  }
  // Lets go of the tables taken over from a destroyed handle and not used
  // since: a table to find, perhaps to load, takes their room.
  void ClearInherited() {
    for (HeldTable& held : tables) {
      if (held.inherited) held = HeldTable();
    }
  }
  // The tables kept for a new handle: inherited until it uses them.
  void Bequeath() {
    for (HeldTable& held : tables) held.inherited = held.file != nullptr;
  }
  HeldTable tables[kTables];
  std::size_t next = 0;  // taken by the next table found
};

// The tables of one directory, as the application names it.
class DatabaseDirectory {
 public:
  // `path`: AbsolutePath's. `fault`: why no query can use it, "" when
  // they can.
  DatabaseDirectory(std::string text, std::filesystem::path path, std::string fault = "");

  // The table, or nullptr with `error` set. `quoted`: the name was written
  // as a file name ('FINDIDX.DB'), whose extension is ignored. A name with a
  // path separator, a drive, "." or ".." finds nothing.
  std::shared_ptr<const Table> Open(const std::string& name, bool quoted, std::string& error);
  // The same, through the tables that `holder` keeps: found there when
  // neither the listing nor the file changed since, otherwise taken into it.
  const HeldTable* Open(const std::string& name, bool quoted, TableHolder& holder,
                        std::string& error);

  // Names remembered now (found tables, in each spelling asked, and
  // missing ones): at most kMaxRememberedNames.
  std::size_t remembered_names();
  // When a table of it was last asked for (CoarseNow, ns, kept coarsely
  // so that lookups rarely write it), and a use at `now`.
  std::int64_t last_used() const { return last_used_.load(std::memory_order_relaxed); }
  void Touch(std::int64_t now);
  // Whether the store still has it for its path: a handle set to the same
  // fully qualified text later gets this one from the store.
  bool remembered() const { return remembered_.load(std::memory_order_acquire); }
  void set_remembered(bool remembered) { remembered_.store(remembered, std::memory_order_release); }

 private:
  // A name's file; nullptr: no such table. `last_used` chooses what is
  // forgotten first when there are too many.
  struct Resolved {
    std::shared_ptr<TableFile> file;
    std::atomic<std::int64_t> last_used{0};
  };

  // The file of table `name`, nullptr with `error` set. `look_again`: the
  // file found before has gone, the listing is made again. `listing`: the
  // version of the listing it was found in.
  std::shared_ptr<TableFile> Find(const std::string& name, bool look_again, std::uint64_t& listing,
                                  std::string& error);
  // Whether the listing is `version` and due for no check at `now`.
  bool Unchanged(std::int64_t now, std::uint64_t version) const;
  // Takes the directory's stamp when it is due; forgets the listing when
  // the stamp changed. False with `error` when the directory is gone.
  bool Refresh(std::int64_t now, std::string& error);
  void Scan();
  std::shared_ptr<TableFile> Resolve(const std::string& name, std::string& error);
  // Keeps what `name` resolved to, forgetting the least recently used
  // names when there are more than kMaxRememberedNames.
  void Remember(const std::string& name, std::shared_ptr<TableFile> file, std::int64_t now);

  const std::string text_;  // as the application gave it, for error texts
  const std::filesystem::path path_;
  const std::string fault_;
  // When the stamp was last taken (CoarseNow, ns), and whether the
  // directory is settled (checked only every 50 ms).
  std::atomic<std::int64_t> checked_{0};
  std::atomic<bool> settled_{false};
  // Counts the listings forgotten, so that a table found in one is known
  // to be found the same way while it stays.
  std::atomic<std::uint64_t> listing_version_{0};
  std::atomic<std::int64_t> last_used_{0};
  std::atomic<bool> remembered_{false};
  SharedMutex mutex_;  // guards what follows
  bool exists_ = false;
  FileStamp stamp_;
  bool scanned_ = false;
  bool listing_racy_ = false;    // made in the tick of the last change: a name may be missing
  std::filesystem::path shown_;  // ShownPath, for the names of table files in error texts
  std::filesystem::path final_;  // FinalPath, for reading the files and telling inside from outside
  std::string scan_fault_;       // why the last listing could not be made
  // upper-case table name -> file names (NAME.csv) of that name
  NameMap<std::vector<std::filesystem::path>> listing_;
  // table name as written in SQL -> its file
  NameMap<Resolved> resolved_;
};

// Everything the store remembers is bounded: at most
// kMaxRememberedDirectories directories (each spelling of a path its own
// entry), each with at most kMaxRememberedNames names, the least recently
// used forgotten first (a forgotten name is looked up again in the
// directory's listing, a forgotten directory listed again); and the files
// it keeps are those a table is loaded from, that a remembered name leads
// to, or whose refusal it keeps (Refused): an entry with none of these goes. Evicting costs the
// tables cached, whatever the number of files ever seen.
class TableStore {
 public:
  static TableStore& Instance();
  // Lets the store and every table it keeps go, when the library is
  // unloaded from a process that goes on; Instance() must not be called
  // afterwards.
  static void Release();

  // The directory named `path` (relative to the current directory when
  // relative). Whether it exists shows when a table is opened.
  std::shared_ptr<DatabaseDirectory> Directory(const std::string& path);

  // The one TableFile of a file, by its path. `text`: how error texts name
  // it. `final_directory`: where the file must lie.
  std::shared_ptr<TableFile> File(const std::filesystem::path& path, const std::string& text,
                                  const std::filesystem::path& final_directory);

  // Bytes that loaded tables may keep; at least the most recently used one
  // stays whatever its size.
  void SetBudget(std::size_t bytes);
  std::size_t budget() const { return budget_; }
  // Bytes held now by the tables kept (rows and indexes).
  std::size_t CachedBytes();
  // Keeps `file`, whose table was just loaded, among the cached ones, then
  // makes the least recently used others go until the budget holds.
  void Loaded(const std::shared_ptr<TableFile>& file);
  // Keeps `file`, whose version was just refused (a file that breaks the
  // rules, a load out of memory), so that the refusal outlives the names
  // that led to it (a directory lists its files again whenever it
  // changes): the file is not read again until it changes. At most
  // kMaxRememberedRefusals, the oldest let go of first.
  void Refused(const std::shared_ptr<TableFile>& file);
  // Makes the least recently used tables go until the budget holds;
  // `keep` stays. With `all`, every table but `keep` goes (room for a load
  // that ran out of memory).
  void Evict(const TableFile* keep, bool all = false);

  // Tables read from their files since the process started.
  long long loads() const { return loads_; }
  // Counts a load; its number.
  long long CountLoad() { return ++loads_; }
  // Tables that a file let go of (evicted, changed, gone, refused) since
  // the process started.
  std::uint64_t tables_let_go() const { return tables_let_go_.load(); }
  // Whom a file that lets go of a table tells at once: holders of tables
  // outside the queries (the kept states of destroyed handles) let theirs
  // go, so that they keep no table that the cache does not. It is called
  // with the file's lock held, and the store's while evicting: it takes no
  // lock.
  void SetTableLetGo(void (*let_go)()) { table_let_go_.store(let_go); }
  void CountTableLetGo() {
    tables_let_go_.fetch_add(1);
    if (void (*let_go)() = table_let_go_.load()) let_go();
  }
  // Listings of directories made since the process started.
  long long scans() const { return scans_; }
  void CountScan() { ++scans_; }

  // What the store remembers now, for tests that it stays bounded: the
  // directories, their names together, the files, the files holding a
  // table and those kept for their refusal.
  struct Remembered {
    std::size_t directories = 0;
    std::size_t names = 0;
    std::size_t files = 0;
    std::size_t cached = 0;
    std::size_t refused = 0;
  };
  Remembered remembered();

 private:
  TableStore();
  // The directory known under the key `key`, used at `now`; nullptr when
  // none is.
  std::shared_ptr<DatabaseDirectory> KnownDirectory(const std::string& key, std::int64_t now);
  // Forgets the least recently used directories, those no handle holds
  // first, down to three quarters of the limit.
  void ForgetDirectories();
  // Lets go of the entries of files that nothing holds any more, once
  // there are twice as many entries as at the last sweep.
  void SweepFiles();
  static TableStore*& Pointer();

  std::atomic<std::size_t> budget_;
  std::atomic<long long> loads_{0};
  std::atomic<std::uint64_t> tables_let_go_{0};
  std::atomic<void (*)()> table_let_go_{nullptr};
  std::atomic<long long> scans_{0};
  SharedMutex mutex_;  // guards what follows; eviction holds it exclusively
  NameMap<std::shared_ptr<DatabaseDirectory>> directories_;
  // Every file by place; held by the directories that found it, by the
  // handles that use it and, while it holds a table, by cached_.
  NameMap<std::weak_ptr<TableFile>> files_;
  std::size_t sweep_at_ = 64;
  std::vector<std::shared_ptr<TableFile>> cached_;
  std::deque<std::shared_ptr<TableFile>> refused_;
};

}  // namespace kelbd48f

#endif  // VANTOREL_TABLES_TABLESTORE_H_
