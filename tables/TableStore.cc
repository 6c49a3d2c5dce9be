#include "TableStore.h"

#include <chrono>
#include <cstdint>
#include <cstring>
#include <system_error>

#include "CsvReader.h"
#include "FileSystem.h"

namespace kelbd48f {

namespace fs = std::filesystem;

namespace {

// A file modified this recently may be modified again unseen in the same
// tick of the file clock (1 s covers every common file system but FAT).
const std::int64_t kRacy = kFileClockPerSecond;
// Beyond this size the content is not compared: such files are replaced by
// installers, not rewritten twice within a second.
const std::uint64_t kRacyContentLimit = 1 << 20;
// A file unchanged this long counts as settled ...
const std::int64_t kSettled = 2 * kFileClockPerSecond;
// ... and is checked again after this long.
const std::chrono::milliseconds kRecheck(50);

std::string UpperCase(std::string text) {
  for (char& c : text) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return text;
}

// The table name that a name of the SQL text stands for, or "" when it
// would reach outside the directory.
std::string TableName(const std::string& name, bool quoted) {
  if (name.find_first_of("/\\:") != std::string::npos) return std::string();
  std::string base = name;
  if (quoted) {
    const std::size_t dot = base.rfind('.');
    if (dot != std::string::npos && dot != 0) base.erase(dot);
  }
  if (base.empty() || base == "." || base == "..") return std::string();
  return base;
}

std::uint64_t ContentHash(const std::string& bytes) {
  // FNV-1a over 8-byte words: only to tell two versions of a small file apart.
  std::uint64_t hash = 14695981039346656037ULL ^ bytes.size();
  std::size_t at = 0;
  for (; at + 8 <= bytes.size(); at += 8) {
    std::uint64_t word = 0;
    std::memcpy(&word, bytes.data() + at, 8);
    hash = (hash ^ word) * 1099511628211ULL;
  }
  for (; at < bytes.size(); ++at) {
    hash = (hash ^ static_cast<unsigned char>(bytes[at])) * 1099511628211ULL;
  }
  return hash;
}

}  // namespace

// One table file and its current version.
class TableFile {
 public:
  explicit TableFile(fs::path path) : path_(std::move(path)), text_(PathToText(path_)) {}

  // The current version: true with `table` (or with `table` null and `error`
  // for a file that breaks the format); false when the file is gone.
  bool Current(std::shared_ptr<const Table>& table, std::string& error) {
    std::lock_guard<std::mutex> lock(mutex_);
    const auto now = std::chrono::steady_clock::now();
    if (!loaded_ || !settled_ || now - checked_ >= kRecheck) {
      const FileStamp stamp = StatPath(path_);
      if (!stamp.exists || stamp.directory) {
        loaded_ = false;
        table_.reset();
        return false;
      }
      const std::int64_t age = FileClockNow() - stamp.modified;
      if (!loaded_ || stamp != stamp_ || racy_) Load(stamp, age);
      settled_ = age >= kSettled;
      checked_ = now;
    }
    table = table_;
    if (!table) error = error_;
    return true;
  }

 private:
  void Load(const FileStamp& stamp, std::int64_t age) {
    std::string bytes;
    std::string file_error;
    if (!ReadWholeFile(path_, bytes, file_error)) {
      table_.reset();
      error_ = file_error;
      racy_ = false;
    } else {
      // A racy version is compared once more after its tick has passed.
      const bool small = stamp.size <= kRacyContentLimit;
      const bool compare = small && (age < kRacy || racy_);
      const std::uint64_t hash = compare ? ContentHash(bytes) : 0;
      if (!(loaded_ && racy_ && compare && stamp == stamp_ && hash == hash_)) {
        table_ = ReadCsvTable(bytes, text_, error_);
      }
      racy_ = small && age < kRacy;
      hash_ = hash;
    }
    stamp_ = stamp;
    loaded_ = true;
  }

  const fs::path path_;
  const std::string text_;
  std::mutex mutex_;  // guards what follows; held while loading
  bool loaded_ = false;
  FileStamp stamp_;
  bool racy_ = false;  // compared by content at every check
  std::uint64_t hash_ = 0;
  bool settled_ = false;  // unchanged long enough to be checked only now and then
  std::chrono::steady_clock::time_point checked_;
  std::shared_ptr<const Table> table_;
  std::string error_;
};

DatabaseDirectory::DatabaseDirectory(std::string text, fs::path path)
    : text_(std::move(text)), path_(std::move(path)) {}

void DatabaseDirectory::Scan() {
  listing_.clear();
  resolved_.clear();
  scanned_ = true;
  std::error_code error;
  canonical_ = fs::canonical(path_, error);
  if (error) canonical_ = path_.lexically_normal();
  for (fs::directory_iterator entry(path_, error), end; !error && entry != end;
       entry.increment(error)) {
    std::error_code kind_error;
    if (!entry->is_regular_file(kind_error)) continue;
    const fs::path file = entry->path().filename();
    const std::string text = PathToText(file);
    if (text.size() <= 4 || UpperCase(text.substr(text.size() - 4)) != ".CSV") continue;
    listing_[UpperCase(text.substr(0, text.size() - 4))].push_back(file);
  }
}

std::shared_ptr<TableFile> DatabaseDirectory::Resolve(const std::string& name, std::string& error) {
  const auto found = listing_.find(UpperCase(name));
  if (found == listing_.end()) {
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
  std::shared_ptr<TableFile> table_file = TableStore::Instance().File(canonical_ / *file);
  resolved_[name] = table_file;
  return table_file;
}

std::shared_ptr<TableFile> DatabaseDirectory::Find(const std::string& name, bool look_again,
                                                   std::string& error) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (look_again || !scanned_) {
    Scan();
  } else {
    const auto found = resolved_.find(name);
    if (found != resolved_.end()) return found->second;
  }
  std::shared_ptr<TableFile> file = Resolve(name, error);
  if (file || look_again) return file;
  // Not listed: the file may be new since the listing was made.
  Scan();
  return Resolve(name, error);
}

std::shared_ptr<const Table> DatabaseDirectory::Open(const std::string& name, bool quoted,
                                                     std::string& error) {
  const std::string table_name = TableName(name, quoted);
  if (table_name.empty()) {
    error = "table name '" + name + "' does not name a file of the database directory";
    return nullptr;
  }
  std::shared_ptr<const Table> table;
  for (const bool look_again : {false, true}) {
    std::shared_ptr<TableFile> file = Find(table_name, look_again, error);
    if (!file) return nullptr;
    if (file->Current(table, error)) return table;
  }
  error = "no table " + table_name + " in " + text_;
  return nullptr;
}

TableStore& TableStore::Instance() {
  // Never destroyed, so that handles released by other static destructors
  // still find it.
  static TableStore* const store = new TableStore();
  return *store;
}

std::shared_ptr<DatabaseDirectory> TableStore::Directory(const std::string& path,
                                                         std::string& error) {
  std::error_code path_error;
  fs::path directory = PathFromText(path);
  if (directory.is_relative()) directory = fs::absolute(directory, path_error);
  const FileStamp stamp = StatPath(directory);
  if (!stamp.exists || !stamp.directory) {
    error = "database directory " + path + " does not exist";
    return nullptr;
  }
  std::lock_guard<std::mutex> lock(mutex_);
  std::shared_ptr<DatabaseDirectory>& entry = directories_[PathToText(directory)];
  if (!entry) entry = std::make_shared<DatabaseDirectory>(path, directory);
  return entry;
}

std::shared_ptr<TableFile> TableStore::File(const fs::path& path) {
  std::lock_guard<std::mutex> lock(mutex_);
  std::shared_ptr<TableFile>& file = files_[PathToText(path)];
  if (!file) file = std::make_shared<TableFile>(path);
  return file;
}

void TableStore::Clear() {
  std::lock_guard<std::mutex> lock(mutex_);
  directories_.clear();
  files_.clear();
}

}  // namespace kelbd48f
