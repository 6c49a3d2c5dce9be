// FileSystem: the few file operations of the table store, the only place
// where Windows and POSIX differ.
//
//   FileStamp stamp = StatPath(PathFromText("/data/engine-db/BUR_VEH.csv"));
//   if (stamp.exists && !stamp.directory) { /* stamp.size, stamp.modified */ }
//
// Texts are paths as the application passes them: bytes of the system's
// code page (1252 on the shipping target), never transcoded by hand.
#ifndef VANTOREL_TABLES_FILESYSTEM_H_
#define VANTOREL_TABLES_FILESYSTEM_H_

#include <cstdint>
#include <filesystem>
#include <string>

namespace kelbd48f {

struct FileStamp {
  bool exists = false;
  bool directory = false;
  std::uint64_t size = 0;
  std::int64_t modified = 0;  // on the file clock (FileClockNow)
  std::uint64_t id = 0;       // the file's identity where the system gives it cheaply, else 0
  bool operator==(const FileStamp& other) const {
    return exists == other.exists && directory == other.directory && size == other.size &&
           modified == other.modified && id == other.id;
  }
  bool operator!=(const FileStamp& other) const { return !(*this == other); }
};

// One system call: whether the path exists, and its kind, size and time.
FileStamp StatPath(const std::filesystem::path& path);

// The time now on the clock of file modification times, without a system
// call; and that clock's ticks per second.
std::int64_t FileClockNow();
extern const std::int64_t kFileClockPerSecond;

// A path from the application's text, and back.
std::filesystem::path PathFromText(const std::string& text);
std::string PathToText(const std::filesystem::path& path);

// The whole file. False with `error` set when it cannot be read.
bool ReadWholeFile(const std::filesystem::path& path, std::string& bytes, std::string& error);

}  // namespace kelbd48f

#endif  // VANTOREL_TABLES_FILESYSTEM_H_
