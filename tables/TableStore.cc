#include "TableStore.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>
#include <system_error>

#include "CsvReader.h"

namespace kelbd48f {

namespace fs = std::filesystem;

namespace {

// A file or directory unchanged this long counts as settled ...
const std::int64_t kSettled = 2 * kFileClockPerSecond;
// ... and is checked again after this long (CoarseNow, ns).
constexpr std::int64_t kRecheck = 50000000;
// How finely the last use of a table is kept, for choosing what to evict:
// coarse enough that lookups on one table rarely write to it.
constexpr std::int64_t kUseResolution = 10000000;
// Reads of a file written within its tick, until two of them agree.
constexpr int kConfirmingReads = 4;
// The memory budget when neither the application nor the environment
// (VANTOREL_TABLE_CACHE_MB) sets one.
constexpr std::size_t kDefaultBudget = std::size_t{512} << 20;

// kRecheck on the clock of CoarseNow, less how far that clock may lag, so
// that no check comes more than kRecheck after the last one.
std::int64_t RecheckInterval() {
  static const std::int64_t interval = kRecheck > CoarseLag() ? kRecheck - CoarseLag() : 0;
  return interval;
}

std::size_t BudgetFromEnvironment() {
  const char* text = std::getenv("VANTOREL_TABLE_CACHE_MB");
  if (text == nullptr || *text == '\0') return kDefaultBudget;
  std::size_t megabytes = 0;
  for (const char* at = text; *at != '\0'; ++at) {
    if (*at < '0' || *at > '9') return kDefaultBudget;
    if (megabytes > (std::numeric_limits<std::size_t>::max() >> 20) / 10) {
      return std::numeric_limits<std::size_t>::max();
    }
    megabytes = megabytes * 10 + static_cast<std::size_t>(*at - '0');
  }
  if (megabytes > (std::numeric_limits<std::size_t>::max() >> 20)) {
    return std::numeric_limits<std::size_t>::max();
  }
  return megabytes << 20;
}

std::string UpperCase(std::string text) {
  for (char& c : text) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return text;
}

// The table name that a name of the SQL text stands for, or "" when it
// would reach outside the directory.
std::string TableName(const std::string& name, bool quoted) {
  // A byte at a time: a name is short, and find_first_of's search of a
  // set costs several times this at every first query of a handle.
  for (const char c : name) {
    if (c == '/' || c == '\\' || c == ':') return std::string();
  }
  std::string base = name;
  if (quoted) {
    const std::size_t dot = base.rfind('.');
    if (dot != std::string::npos && dot != 0) base.erase(dot);
  }
  if (base.empty() || base == "." || base == "..") return std::string();
  return base;
}

// Tells two reads of a file apart: four lanes of multiply, xor and rotate
// over 8 bytes each at a time (a byte at a time costs more than parsing
// the file), the same whatever pieces the bytes come in.
class ContentHasher : public FileReader {
 public:
  void Begin(std::uint64_t size) override {
    for (std::size_t i = 0; i < kLanes; ++i) lanes_[i] = kOffset ^ (size + i);
    pending_ = 0;
  }
  bool Take(std::string_view bytes) override {
    const char* at = bytes.data();
    std::size_t left = bytes.size();
    if (pending_ != 0) {
      const std::size_t taken = left < kBlock - pending_ ? left : kBlock - pending_;
      std::memcpy(block_ + pending_, at, taken);
      pending_ += taken;
      at += taken;
      left -= taken;
      if (pending_ < kBlock) return true;
      Mix(block_);
      pending_ = 0;
    }
    for (; left >= kBlock; at += kBlock, left -= kBlock) Mix(at);
    std::memcpy(block_, at, left);
    pending_ = left;
    return true;
  }
  std::uint64_t hash() const {
    std::uint64_t hash = kOffset;
    for (const std::uint64_t lane : lanes_) hash = (hash ^ lane) * kPrime;
    for (std::size_t i = 0; i < pending_; ++i) {
      hash = (hash ^ static_cast<unsigned char>(block_[i])) * kPrime;
    }
    return hash;
  }

 private:
  static constexpr std::size_t kLanes = 4;
  static constexpr std::size_t kBlock = 8 * kLanes;
  static constexpr std::uint64_t kOffset = 14695981039346656037ULL;
  static constexpr std::uint64_t kPrime = 1099511628211ULL;

  void Mix(const char* at) {
    for (std::size_t i = 0; i < kLanes; ++i) {
      std::uint64_t word = 0;
      std::memcpy(&word, at + 8 * i, sizeof word);
      const std::uint64_t mixed = (lanes_[i] ^ word) * kPrime;
      lanes_[i] = mixed << 29 | mixed >> 35;
    }
  }

  std::uint64_t lanes_[kLanes] = {};
  char block_[kBlock] = {};
  std::size_t pending_ = 0;
};

// Loads a table file as it is read, and hashes it on the way.
class TableReader : public FileReader {
 public:
  explicit TableReader(const std::string& file) : file_(file) {}
  void Begin(std::uint64_t size) override {
    stream_.reset(new CsvStream(file_, size));
    hasher_.Begin(size);
  }
  bool Take(std::string_view bytes) override {
    hasher_.Take(bytes);
    return stream_->Take(bytes);
  }
  std::unique_ptr<Table> Finish(std::string& error) { return stream_->Finish(error); }
  std::uint64_t hash() const { return hasher_.hash(); }

 private:
  const std::string& file_;
  std::unique_ptr<CsvStream> stream_;
  ContentHasher hasher_;
};

}  // namespace

// One table file and its current version.
class TableFile : public std::enable_shared_from_this<TableFile> {
 public:
  TableFile(fs::path path, std::string text, fs::path final_directory)
      : path_(std::move(path)),
        text_(std::move(text)),
        final_directory_(std::move(final_directory)) {}

  // The current version: true with `table` (or with `table` null and `error`
  // for a file that is no table or breaks the format) and the number of
  // that version in `version`; false when the file is gone.
  bool Current(std::int64_t now, std::shared_ptr<const Table>& table, std::uint64_t& version,
               std::string& error) {
    Touch(now);
    if (Settled(now)) {
      std::shared_lock<SharedMutex> lock(mutex_);
      if (Settled(now)) return Give(table, version, error);
    }
    bool parsed = false;
    bool refused = false;
    {
      std::unique_lock<SharedMutex> lock(mutex_);
      if (!Settled(now)) {
        std::string fault;
        const FileStamp stamp = StatPath(path_, &fault);
        if (stamp.kind == FileKind::None && fault.empty()) {
          Forget();
          return false;
        }
        if (!fault.empty()) {
          // Tried again at the next check.
          fault = text_ + ": cannot be examined: " + fault;
          Refuse(fault, stamp, true);
        } else if (!loaded_ || stamp != stamp_ || racy_) {
          parsed = Load(stamp);
          refused = !parsed && !table_ && !racy_;
        }
        const bool settled = loaded_ && !racy_ && FileClockNow() - stamp.last_change() >= kSettled;
        checked_.store(now, std::memory_order_relaxed);
        settled_.store(settled, std::memory_order_release);
      }
      Give(table, version, error);
    }
    try {
      if (parsed) TableStore::Instance().Loaded(shared_from_this());
      if (refused) TableStore::Instance().Refused(shared_from_this());
    } catch (const std::bad_alloc&) {
      // Not counted among the cached tables, so not kept: the next query
      // loads it again.
      if (parsed) Drop();
    }
    return true;
  }

  // Whether version `version` is still the current one and due for no
  // check at `now`; takes no lock and writes nothing (but the time of use,
  // at most every kUseResolution).
  bool Unchanged(std::int64_t now, std::uint64_t version) {
    Touch(now);
    return Settled(now) && version_.load(std::memory_order_relaxed) == version;
  }

  std::int64_t last_used() const { return last_used_.load(std::memory_order_relaxed); }
  // The number of its last load (TableStore::CountLoad): of two tables last
  // used in the same kUseResolution, the one loaded later counts as used later.
  long long load_number() const { return load_number_.load(std::memory_order_relaxed); }

  // Bytes held by the table kept, its indexes included; the figure of the
  // last load when the table is busy.
  std::size_t Bytes() {
    std::shared_lock<SharedMutex> lock(mutex_, std::try_to_lock);
    if (!lock.owns_lock()) return bytes_;
    return table_ ? table_->MemoryUsed() + table_->IndexMemoryUsed() : 0;
  }

  // Whether the store counts it among the files holding a table, and
  // among those it keeps for their refusal; guarded by the store's lock.
  bool cached = false;
  bool refused = false;

  // Lets the table go (results keep theirs); false when the file is busy.
  bool Drop() {
    std::unique_lock<SharedMutex> lock(mutex_, std::try_to_lock);
    if (!lock.owns_lock()) return false;
    Forget();
    return true;
  }

 private:
  bool Settled(std::int64_t now) const {
    return settled_.load(std::memory_order_acquire) &&
           now - checked_.load(std::memory_order_relaxed) < RecheckInterval();
  }

  void Touch(std::int64_t now) {
    if (now - last_used_.load(std::memory_order_relaxed) >= kUseResolution) {
      last_used_.store(now, std::memory_order_relaxed);
    }
  }

  bool Give(std::shared_ptr<const Table>& table, std::uint64_t& version, std::string& error) const {
    table = table_;
    version = version_.load(std::memory_order_relaxed);
    if (!table) error = error_;
    return true;
  }

  void Forget() {
    settled_.store(false, std::memory_order_release);
    version_.fetch_add(1, std::memory_order_relaxed);
    loaded_ = false;
    LetGo();
    bytes_ = 0;
  }

  // The table held goes (but where queries and handles still hold it).
  void LetGo() {
    if (!table_) return;
    table_.reset();
    TableStore::Instance().CountTableLetGo();
  }

  // A version that is no table: kept with its stamp until the file changes.
  // `transient`: the reading failed, tried again at the next check.
  void Refuse(std::string& error, const FileStamp& stamp, bool transient) {
    error_.swap(error);
    LetGo();
    version_.fetch_add(1, std::memory_order_relaxed);
    bytes_ = 0;
    stamp_ = stamp;
    racy_ = transient;
    loaded_ = true;
  }

  // Reads the file's version; true when its bytes were parsed.
  bool Load(const FileStamp& seen) {
    std::string error;
    fs::path final;
    const std::string fault = TableFileFault(path_, seen, final_directory_, final);
    if (!fault.empty()) {
      error = text_ + ": " + fault;
      // A link that could not be followed may be followed at the next check.
      Refuse(error, seen, seen.kind == FileKind::Regular && final.empty());
      return false;
    }
    if (loaded_ && table_ && racy_ && seen == stamp_) {
      // The version held was read in the tick of its last change: read
      // again to be sure of it, and when it is the same, nothing to parse.
      ContentHasher hasher;
      FileStamp stamp;
      if (ReadStableFile(final, text_, hasher, stamp, error) && stamp == stamp_ &&
          hasher.hash() == hash_) {
        racy_ = FileClockNow() - stamp.last_change() < RacyInterval(stamp);
        return false;
      }
    }
    // Reading and loading may run out of memory that other tables hold:
    // they are let go of and the file read once more before the load
    // fails, and the failure is then kept like a refusal until the file
    // changes, so that lookups do not read it again and again.
    for (int attempt = 0; attempt < 2; ++attempt) {
      try {
        return Read(seen, final, error);
      } catch (const std::bad_alloc&) {
      }
      TableStore::Instance().Evict(this, true);
    }
    error = text_ + ": out of memory loading the table (a file of " + std::to_string(seen.size) +
            " bytes)";
    Refuse(error, seen, false);
    return false;
  }

  // Reads and loads the version `seen` of the file, whose FinalPath is
  // `final`; true when its bytes were parsed.
  bool Read(const FileStamp& seen, const fs::path& final, std::string& error) {
    std::unique_ptr<TableReader> reader;
    FileStamp stamp;
    bool racy = false;
    // A version written in the tick it was read in may have been read in
    // the middle of a write that left its stamp as it was: read again until
    // two reads agree.
    for (int read = 0;; ++read) {
      if (read == kConfirmingReads) {
        error = text_ + ": changed while it was read";
        Refuse(error, seen, true);
        return false;
      }
      reader.reset(new TableReader(text_));
      if (!ReadStableFile(final, text_, *reader, stamp, error)) {
        Refuse(error, seen, true);
        return false;
      }
      racy = FileClockNow() - stamp.last_change() < RacyInterval(stamp);
      if (!racy) break;
      ContentHasher again;
      FileStamp again_stamp;
      if (!ReadStableFile(final, text_, again, again_stamp, error)) {
        Refuse(error, seen, true);
        return false;
      }
      if (again_stamp == stamp && again.hash() == reader->hash()) break;
    }
    const std::uint64_t hash = reader->hash();
    std::shared_ptr<const Table> table = reader->Finish(error);
    load_number_.store(TableStore::Instance().CountLoad(), std::memory_order_relaxed);
    table_.swap(table);
    if (table) TableStore::Instance().CountTableLetGo();  // the version before
    version_.fetch_add(1, std::memory_order_relaxed);
    error_.swap(error);
    bytes_ = table_ ? table_->MemoryUsed() : 0;
    stamp_ = stamp;
    racy_ = racy;
    hash_ = hash;
    loaded_ = true;
    return true;
  }

  const fs::path path_;
  const std::string text_;
  const fs::path final_directory_;
  std::atomic<std::int64_t> last_used_{0};
  std::atomic<long long> load_number_{0};
  // When the stamp was last taken (CoarseNow, ns), and whether the file
  // is settled: unchanged long enough to be checked only every 50 ms.
  std::atomic<std::int64_t> checked_{0};
  std::atomic<bool> settled_{false};
  // Counts the versions given out (tables and refusals), so that a holder
  // of one knows it is still current. Written under the exclusive lock,
  // before settled_ is set (release), so that a reader that finds the file
  // settled (acquire) reads the count of what it was settled with.
  std::atomic<std::uint64_t> version_{0};
  std::atomic<std::size_t> bytes_{0};
  SharedMutex mutex_;  // guards what follows; held exclusively while loading
  bool loaded_ = false;
  FileStamp stamp_;
  bool racy_ = false;  // read again at every check
  std::uint64_t hash_ = 0;
  std::shared_ptr<const Table> table_;
  std::string error_;
};

std::string TableNameOf(const std::string& file) {
  if (file.size() <= 4 || UpperCase(file.substr(file.size() - 4)) != ".CSV") return "";
  return file.substr(0, file.size() - 4);
}

std::string TableFileFault(const fs::path& path, const FileStamp& seen,
                           const fs::path& final_directory, fs::path& final) {
  final.clear();
  if (seen.kind != FileKind::Regular) return "not a regular file";
  std::string fault;
  final = FinalPath(path, &fault);
  if (final.empty()) return "its final path cannot be found: " + fault;
  if (!IsInside(final, final_directory)) return "leads outside the database directory";
  return "";
}

DatabaseDirectory::DatabaseDirectory(std::string text, fs::path path, std::string fault)
    : text_(std::move(text)), path_(std::move(path)), fault_(std::move(fault)) {}

bool DatabaseDirectory::Refresh(std::int64_t now, std::string& error) {
  if (!fault_.empty()) {
    error = "database directory " + text_ + ": " + fault_;
    return false;
  }
  std::string fault;
  if (!(settled_.load(std::memory_order_relaxed) &&
        now - checked_.load(std::memory_order_relaxed) < RecheckInterval())) {
    const FileStamp stamp = StatPath(path_, &fault);
    const std::int64_t clock = FileClockNow();
    // A listing made in the tick of the directory's last change may lack a
    // name added in that same tick: it is made again once the tick is over.
    const bool tick_over = clock - stamp.last_change() >= RacyInterval(stamp);
    if (stamp != stamp_ || (listing_racy_ && tick_over)) {
      scanned_ = false;
      listing_racy_ = false;
      listing_.clear();
      resolved_.clear();
      listing_version_.fetch_add(1, std::memory_order_relaxed);
      stamp_ = stamp;
    }
    exists_ = stamp.kind == FileKind::Directory;
    checked_.store(now, std::memory_order_relaxed);
    settled_.store(exists_ && clock - stamp.last_change() >= kSettled, std::memory_order_release);
  }
  if (!fault.empty()) {
    error = "database directory " + text_ + ": cannot be examined: " + fault;
    return false;
  }
  if (!exists_) {
    error = "database directory " + text_ + " does not exist";
    return false;
  }
  return true;
}

void DatabaseDirectory::Scan() {
  TableStore::Instance().CountScan();
  const std::int64_t started = FileClockNow();
  fs::path shown = ShownPath(path_);
  std::string fault;
  fs::path final = FinalPath(path_, &fault);
  if (final.empty()) fault = "its final path cannot be found: " + fault;
  // Every NAME.csv whatever its kind: one that is no regular file is named
  // as such when it is queried, and the listing costs no call per name.
  NameMap<std::vector<fs::path>> listing;
  std::vector<fs::path> names;
  std::string listing_fault;
  if (fault.empty() && !ListDirectory(path_, names, &listing_fault)) {
    fault = "cannot be listed: " + listing_fault;
  }
  for (fs::path& file : names) {
    const std::string table = TableNameOf(PathToText(file));
    if (!table.empty()) listing[UpperCase(table)].push_back(std::move(file));
  }
  listing_.swap(listing);
  resolved_.clear();
  listing_version_.fetch_add(1, std::memory_order_relaxed);
  shown_.swap(shown);
  final_.swap(final);
  scan_fault_.swap(fault);
  // A listing that failed is made again by the next query.
  scanned_ = scan_fault_.empty();
  listing_racy_ = started - stamp_.last_change() < RacyInterval(stamp_);
}

std::shared_ptr<TableFile> DatabaseDirectory::Resolve(const std::string& name, std::string& error) {
  if (!scan_fault_.empty()) {
    error = "database directory " + text_ + ": " + scan_fault_;
    return nullptr;
  }
  const auto found = listing_.find(UpperCase(name));
  if (found == listing_.end()) {
    Remember(name, nullptr, CoarseNow());
    error = "no table " + name + " in " + text_;
    return nullptr;
  }
  const std::vector<fs::path>& files = found->second;
  const fs::path* file = nullptr;
  for (const fs::path& candidate : files) {
    if (PathToText(candidate) == name + ".csv") file = &candidate;
  }
  if (file == nullptr && files.size() == 1) file = &files.front();
  if (file == nullptr) {
    error = "table " + name + " is ambiguous in " + text_ + ":";
    for (const fs::path& candidate : files) error += " " + PathToText(candidate);
    return nullptr;
  }
  // Read where the directory's final path leads, so that every spelling of
  // the directory, and every link to it, comes to the same file.
  std::shared_ptr<TableFile> table_file =
      TableStore::Instance().File(final_ / *file, PathToText(shown_ / *file), final_);
  Remember(name, table_file, CoarseNow());
  return table_file;
}

void DatabaseDirectory::Remember(const std::string& name, std::shared_ptr<TableFile> file,
                                 std::int64_t now) {
  Resolved& entry = resolved_[name];
  entry.file = std::move(file);
  entry.last_used.store(now, std::memory_order_relaxed);
  if (resolved_.size() <= kMaxRememberedNames) return;
  // The least recently used quarter goes: forgetting costs the names
  // remembered once every so many new ones.
  using Entry = NameMap<Resolved>::iterator;
  std::vector<std::pair<std::int64_t, Entry>> ages;
  ages.reserve(resolved_.size());
  for (Entry at = resolved_.begin(); at != resolved_.end(); ++at) {
    if (&at->second != &entry) ages.emplace_back(at->second.last_used.load(), at);
  }
  const std::size_t forgotten = resolved_.size() - kMaxRememberedNames * 3 / 4;
  std::nth_element(ages.begin(), ages.begin() + static_cast<std::ptrdiff_t>(forgotten - 1),
                   ages.end(),
                   [](const std::pair<std::int64_t, Entry>& a,
                      const std::pair<std::int64_t, Entry>& b) { return a.first < b.first; });
  for (std::size_t i = 0; i < forgotten; ++i) resolved_.erase(ages[i].second);
}

std::size_t DatabaseDirectory::remembered_names() {
  std::shared_lock<SharedMutex> lock(mutex_);
  return resolved_.size();
}

void DatabaseDirectory::Touch(std::int64_t now) {
  if (now - last_used_.load(std::memory_order_relaxed) >= kUseResolution) {
    last_used_.store(now, std::memory_order_relaxed);
  }
}

bool DatabaseDirectory::Unchanged(std::int64_t now, std::uint64_t version) const {
  return settled_.load(std::memory_order_acquire) &&
         now - checked_.load(std::memory_order_relaxed) < RecheckInterval() &&
         listing_version_.load(std::memory_order_relaxed) == version;
}

std::shared_ptr<TableFile> DatabaseDirectory::Find(const std::string& name, bool look_again,
                                                   std::uint64_t& listing, std::string& error) {
  const std::int64_t now = CoarseNow();
  // A name found before, or known to be missing from a listing that is
  // sure; a listing made in the tick of a change is made again instead.
  const auto known = [&](std::shared_ptr<TableFile>& file) {
    const auto found = resolved_.find(name);
    if (found == resolved_.end() || (!found->second.file && listing_racy_)) return false;
    std::atomic<std::int64_t>& last_used = found->second.last_used;
    if (now - last_used.load(std::memory_order_relaxed) >= kUseResolution) {
      last_used.store(now, std::memory_order_relaxed);
    }
    file = found->second.file;
    if (!file) error = "no table " + name + " in " + text_;
    return true;
  };
  std::shared_ptr<TableFile> file;
  if (!look_again && settled_.load(std::memory_order_acquire) &&
      now - checked_.load(std::memory_order_relaxed) < RecheckInterval()) {
    std::shared_lock<SharedMutex> lock(mutex_);
    listing = listing_version_.load(std::memory_order_relaxed);
    if (known(file)) return file;
  }
  std::unique_lock<SharedMutex> lock(mutex_);
  if (!Refresh(now, error)) return nullptr;
  if (!look_again && known(file)) {
    listing = listing_version_.load(std::memory_order_relaxed);
    return file;
  }
  if (!scanned_ || look_again || listing_racy_) Scan();
  listing = listing_version_.load(std::memory_order_relaxed);
  return Resolve(name, error);
}

std::shared_ptr<const Table> DatabaseDirectory::Open(const std::string& name, bool quoted,
                                                     std::string& error) {
  TableHolder holder;
  const HeldTable* held = Open(name, quoted, holder, error);
  return held != nullptr ? held->table : nullptr;
}

const HeldTable* DatabaseDirectory::Open(const std::string& name, bool quoted, TableHolder& holder,
                                         std::string& error) {
  const std::int64_t now = CoarseNow();
  Touch(now);
  HeldTable* slot = nullptr;
  for (HeldTable& held : holder.tables) {
    if (held.file && held.quoted == quoted && held.name == name) {
      if (Unchanged(now, held.listing_version) && held.file->Unchanged(now, held.file_version)) {
        held.inherited = false;
        return &held;
      }
      slot = &held;
      break;
    }
  }
  holder.ClearInherited();
  const std::string table_name = TableName(name, quoted);
  if (table_name.empty()) {
    error = "table name '" + name + "' does not name a file of the database directory";
    return nullptr;
  }
  if (slot == nullptr) {
    slot = &holder.tables[holder.next];
    holder.next = (holder.next + 1) % TableHolder::kTables;
  }
  bool gone = true;  // the file found was gone both times
  for (const bool look_again : {false, true}) {
    std::uint64_t listing = 0;
    std::shared_ptr<TableFile> file = Find(table_name, look_again, listing, error);
    if (!file) {
      gone = false;
      break;
    }
    std::shared_ptr<const Table> table;
    std::uint64_t version = 0;
    if (!file->Current(CoarseNow(), table, version, error)) continue;
    if (!table) {
      gone = false;
      break;
    }
    if (table != slot->table)
      slot->own = std::make_shared<const std::shared_ptr<const Table>>(table);
    slot->name = name;
    slot->quoted = quoted;
    slot->file = std::move(file);
    slot->listing_version = listing;
    slot->file_version = version;
    slot->table = std::move(table);
    return slot;
  }
  *slot = HeldTable();
  if (gone) error = "no table " + table_name + " in " + text_;
  return nullptr;
}

TableStore::TableStore() : budget_(BudgetFromEnvironment()) {}

// Never destroyed at exit, so that handles released by other static
// destructors still find it; only an unload of the library lets it go.
TableStore*& TableStore::Pointer() {
  static TableStore* store = new TableStore();
  return store;
}

TableStore& TableStore::Instance() {
  return *Pointer();
}

void TableStore::Release() {
  delete Pointer();
  Pointer() = nullptr;
}

std::shared_ptr<DatabaseDirectory> TableStore::KnownDirectory(const std::string& key,
                                                              std::int64_t now) {
  std::shared_lock<SharedMutex> lock(mutex_);
  const auto found = directories_.find(key);
  if (found == directories_.end() || !found->second) return nullptr;
  found->second->Touch(now);
  return found->second;
}

std::shared_ptr<DatabaseDirectory> TableStore::Directory(const std::string& path) {
  const std::int64_t now = CoarseNow();
  // A text that is its own absolute path finds a known directory without a
  // path made of it, as every new handle on it does.
  if (AbsoluteAsWritten(path)) {
    if (std::shared_ptr<DatabaseDirectory> known = KnownDirectory(path, now)) return known;
  }
  std::string fault;
  const fs::path directory = AbsolutePath(PathFromText(path), fault);
  // A directory whose absolute path cannot be made (the current directory's
  // is too long) is kept by no one: a query on it says why it fails.
  if (directory.empty()) {
    return std::make_shared<DatabaseDirectory>(path, directory, "no absolute path: " + fault);
  }
  const std::string key = PathToText(directory);
  if (std::shared_ptr<DatabaseDirectory> known = KnownDirectory(key, now)) return known;
  std::unique_lock<SharedMutex> lock(mutex_);
  std::shared_ptr<DatabaseDirectory>& entry = directories_[key];
  if (!entry) {
    entry = std::make_shared<DatabaseDirectory>(path, directory);
    entry->set_remembered(true);
  }
  entry->Touch(now);
  std::shared_ptr<DatabaseDirectory> found = entry;
  if (directories_.size() > kMaxRememberedDirectories) ForgetDirectories();
  return found;
}

void TableStore::ForgetDirectories() {
  // By whether a handle holds it (those no handle holds go first), then by
  // the time of their last use.
  using Entry = NameMap<std::shared_ptr<DatabaseDirectory>>::iterator;
  struct Age {
    bool held;
    std::int64_t last_used;
    Entry entry;
  };
  std::vector<Age> ages;
  ages.reserve(directories_.size());
  for (Entry at = directories_.begin(); at != directories_.end(); ++at) {
    ages.push_back(Age{at->second.use_count() > 1, at->second->last_used(), at});
  }
  std::sort(ages.begin(), ages.end(), [](const Age& a, const Age& b) {
    return a.held != b.held ? !a.held : a.last_used < b.last_used;
  });
  const std::size_t forgotten = directories_.size() - kMaxRememberedDirectories * 3 / 4;
  for (std::size_t i = 0; i < forgotten; ++i) {
    ages[i].entry->second->set_remembered(false);
    directories_.erase(ages[i].entry);
  }
}

std::shared_ptr<TableFile> TableStore::File(const fs::path& path, const std::string& text,
                                            const fs::path& final_directory) {
  std::unique_lock<SharedMutex> lock(mutex_);
  // One entry per file: `path` lies in the final path of its directory.
  std::weak_ptr<TableFile>& entry = files_[PathKey(path)];
  std::shared_ptr<TableFile> file = entry.lock();
  if (!file) {
    file = std::make_shared<TableFile>(path, text, final_directory);
    entry = file;
    SweepFiles();
  }
  return file;
}

void TableStore::SweepFiles() {
  if (files_.size() < sweep_at_) return;
  for (auto at = files_.begin(); at != files_.end();) {
    at = at->second.expired() ? files_.erase(at) : std::next(at);
  }
  sweep_at_ = std::max<std::size_t>(64, 2 * files_.size());
}

void TableStore::SetBudget(std::size_t bytes) {
  budget_ = bytes;
  Evict(nullptr);
}

std::size_t TableStore::CachedBytes() {
  std::shared_lock<SharedMutex> lock(mutex_);
  std::size_t total = 0;
  for (const std::shared_ptr<TableFile>& file : cached_) total += file->Bytes();
  return total;
}

void TableStore::Loaded(const std::shared_ptr<TableFile>& file) {
  {
    std::unique_lock<SharedMutex> lock(mutex_);
    if (!file->cached) {
      cached_.push_back(file);
      file->cached = true;
    }
  }
  Evict(file.get());
}

void TableStore::Evict(const TableFile* keep, bool all) {
  std::unique_lock<SharedMutex> lock(mutex_);
  // What is let go of leaves the list, and so does a file whose table went
  // otherwise (changed, gone, refused). Nothing here allocates: it also
  // makes room for a load that ran out of memory.
  std::size_t total = 0;
  const auto keep_if = [&](auto holds) {
    std::size_t kept = 0;
    for (std::size_t i = 0; i < cached_.size(); ++i) {
      if (!holds(*cached_[i])) {
        cached_[i]->cached = false;
      } else if (kept++ != i) {
        cached_[kept - 1] = std::move(cached_[i]);
      }
    }
    cached_.resize(kept);
  };
  keep_if([&](TableFile& file) {
    std::size_t bytes = file.Bytes();
    if (all && &file != keep && bytes != 0 && file.Drop()) bytes = 0;
    total += bytes;
    return bytes != 0;
  });
  if (all || total <= budget_) return;
  struct Candidate {
    TableFile* file;
    std::int64_t last_used;
    long long load_number;
    std::size_t bytes;
  };
  std::vector<Candidate> candidates;
  candidates.reserve(cached_.size());
  for (const std::shared_ptr<TableFile>& file : cached_) {
    candidates.push_back(
        Candidate{file.get(), file->last_used(), file->load_number(), file->Bytes()});
  }
  std::sort(candidates.begin(), candidates.end(), [](const Candidate& a, const Candidate& b) {
    return a.last_used != b.last_used ? a.last_used < b.last_used : a.load_number < b.load_number;
  });
  for (const Candidate& candidate : candidates) {
    if (total <= budget_) break;
    if (candidate.file == keep) continue;
    if (candidate.file->Drop()) total -= candidate.bytes;
  }
  keep_if([](TableFile& file) { return file.Bytes() != 0; });
}

void TableStore::Refused(const std::shared_ptr<TableFile>& file) {
  std::unique_lock<SharedMutex> lock(mutex_);
  if (file->refused) return;
  refused_.push_back(file);
  file->refused = true;
  if (refused_.size() > kMaxRememberedRefusals) {
    refused_.front()->refused = false;
    refused_.pop_front();
  }
}

TableStore::Remembered TableStore::remembered() {
  Remembered remembered;
  std::vector<std::shared_ptr<DatabaseDirectory>> directories;
  {
    std::shared_lock<SharedMutex> lock(mutex_);
    remembered.directories = directories_.size();
    remembered.cached = cached_.size();
    remembered.refused = refused_.size();
    for (const auto& entry : files_) remembered.files += entry.second.expired() ? 0 : 1;
    for (const auto& entry : directories_) directories.push_back(entry.second);
  }
  // Each directory's lock is taken outside the store's, as a directory
  // takes the store's inside its own.
  for (const std::shared_ptr<DatabaseDirectory>& directory : directories) {
    remembered.names += directory->remembered_names();
  }
  return remembered;
}

}  // namespace kelbd48f
