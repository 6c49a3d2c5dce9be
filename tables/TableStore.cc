#include "TableStore.h"

#include <system_error>

#include "CsvReader.h"

namespace kelbd48f {

namespace fs = std::filesystem;

namespace {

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

}  // namespace

TableStore& TableStore::Instance() {
  // Never destroyed, so that handles released by other static destructors
  // still find it.
  static TableStore* const store = new TableStore();
  return *store;
}

void TableStore::Clear() {
  std::lock_guard<std::mutex> lock(mutex_);
  listings_.clear();
  slots_.clear();
}

void TableStore::Scan(const fs::path& directory, const FileStamp& stamp, Listing& listing) {
  listing.stamp = stamp;
  listing.files.clear();
  std::error_code error;
  listing.canonical = fs::canonical(directory, error);
  if (error) listing.canonical = directory.lexically_normal();
  for (fs::directory_iterator entry(directory, error), end; !error && entry != end;
       entry.increment(error)) {
    std::error_code kind_error;
    if (!entry->is_regular_file(kind_error)) continue;
    const fs::path file = entry->path().filename();
    const std::string text = PathToText(file);
    if (text.size() <= 4 || UpperCase(text.substr(text.size() - 4)) != ".CSV") continue;
    listing.files[UpperCase(text.substr(0, text.size() - 4))].push_back(file);
  }
}

bool TableStore::Resolve(const Listing& listing, const std::string& name,
                         const std::string& directory, fs::path& file, std::string& error) {
  const auto found = listing.files.find(UpperCase(name));
  if (found == listing.files.end()) {
    error = "no table " + name + " in " + directory;
    return false;
  }
  const std::vector<fs::path>& files = found->second;
  for (const fs::path& candidate : files) {
    if (PathToText(candidate) == name + ".csv") {
      file = candidate;
      return true;
    }
  }
  if (files.size() == 1) {
    file = files.front();
    return true;
  }
  error = "table " + name + " is ambiguous in " + directory + ":";
  for (const fs::path& candidate : files) error += " " + PathToText(candidate);
  return false;
}

std::shared_ptr<TableStore::Slot> TableStore::FindSlot(const std::string& directory,
                                                       const std::string& name, fs::path& file,
                                                       std::string& error) {
  std::error_code path_error;
  fs::path path = PathFromText(directory);
  if (path.is_relative()) path = fs::absolute(path, path_error);
  const FileStamp stamp = StatPath(path);
  if (!stamp.exists || !stamp.directory) {
    error = "database directory " + directory + " does not exist";
    return nullptr;
  }
  std::lock_guard<std::mutex> lock(mutex_);
  Listing& listing = listings_[PathToText(path)];
  bool fresh = false;
  if (listing.stamp != stamp) {
    Scan(path, stamp, listing);
    fresh = true;
  }
  fs::path name_in_directory;
  if (!Resolve(listing, name, directory, name_in_directory, error) ||
      !StatPath(listing.canonical / name_in_directory).exists) {
    // A directory's time may be too coarse to show a change made within
    // the same tick: look again once before giving up.
    if (fresh) return nullptr;
    Scan(path, stamp, listing);
    if (!Resolve(listing, name, directory, name_in_directory, error)) return nullptr;
  }
  file = listing.canonical / name_in_directory;
  std::shared_ptr<Slot>& slot = slots_[PathToText(file)];
  if (!slot) slot = std::make_shared<Slot>();
  return slot;
}

std::shared_ptr<const Table> TableStore::Open(const std::string& directory, const std::string& name,
                                              bool quoted, std::string& error) {
  const std::string table_name = TableName(name, quoted);
  if (table_name.empty()) {
    error = "table name '" + name + "' does not name a file of the database directory";
    return nullptr;
  }
  fs::path file;
  std::shared_ptr<Slot> slot = FindSlot(directory, table_name, file, error);
  if (!slot) return nullptr;

  const FileStamp stamp = StatPath(file);
  std::lock_guard<std::mutex> lock(slot->loading);
  if (!slot->loaded || slot->stamp != stamp) {
    std::string bytes;
    std::string file_error;
    std::shared_ptr<const Table> table;
    const std::string file_text = PathToText(file);
    if (ReadWholeFile(file, bytes, file_error)) {
      table = ReadCsvTable(bytes, file_text, file_error);
    }
    slot->table = std::move(table);
    slot->error = std::move(file_error);
    slot->stamp = stamp;
    slot->loaded = true;
  }
  if (!slot->table) error = slot->error;
  return slot->table;
}

}  // namespace kelbd48f
