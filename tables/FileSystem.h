// FileSystem: the few file operations of the table store, the only place
// where Windows and POSIX differ.
//
//   FileStamp stamp = StatPath(PathFromText("/data/engine-db/BUR_VEH.csv"));
//   std::string bytes, error;
//   if (stamp.kind == FileKind::Regular && ReadStableFile(path, "BUR_VEH.csv", bytes, stamp,
//   error)) {
//     /* bytes: one version of the file, the one `stamp` describes */
//   }
//
// Texts are paths as the application passes them: bytes of the system's
// code page (1252 on the shipping target), never transcoded by hand.
#ifndef VANTOREL_TABLES_FILESYSTEM_H_
#define VANTOREL_TABLES_FILESYSTEM_H_

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace kelbd48f {

enum class FileKind : std::uint8_t { None, Regular, Directory, Other };

// What changes on every write of a file: its size, its modification and
// change times (the change time moves too when the modification time is set
// back, as `cp -p` or `touch -r` do, and when the file is renamed) and its
// identity (a file put in place by rename is another file). Times are on
// the file clock (FileClockNow). On Windows a stamp taken from the path
// alone has no identity (device and id 0), which only an open handle
// gives: two stamps compare their identities when both have one.
struct FileStamp {
  FileKind kind = FileKind::None;
  std::uint64_t size = 0;
  std::int64_t modified = 0;
  std::int64_t changed = 0;
  std::uint64_t device = 0;
  std::uint64_t id = 0;

  // The later of the two times.
  std::int64_t last_change() const { return modified > changed ? modified : changed; }
  bool has_identity() const { return device != 0 || id != 0; }
  bool operator==(const FileStamp& other) const {
    return kind == other.kind && size == other.size && modified == other.modified &&
           changed == other.changed &&
           (!has_identity() || !other.has_identity() || (device == other.device && id == other.id));
  }
  bool operator!=(const FileStamp& other) const { return !(*this == other); }
};

// The stamp of what `path` leads to (links followed); kind None when there
// is nothing there, or when the system could not tell (`fault`, when given,
// then receives its words; it stays as it was when nothing is there). Opens
// nothing: on Windows a handle open on a file makes a rename over it fail,
// so the stamp is taken from the path.
FileStamp StatPath(const std::filesystem::path& path, std::string* fault = nullptr);

// How long after its last change a file may still change again without its
// stamp showing it: a write in the same tick of the file clock leaves the
// times as they were. Files whose times have no fraction of a second live on
// a file system with coarse times (FAT keeps 2 seconds).
std::int64_t RacyInterval(const FileStamp& stamp);

// The time now on the clock of file times, without a system call; and that
// clock's ticks per second.
std::int64_t FileClockNow();
extern const std::int64_t kFileClockPerSecond;

// A monotonic time in nanoseconds that costs less to read than the exact
// one (on Linux the clock of the last timer tick, which a lookup reads
// without the exact clock's cost), and how far it may lag behind the exact
// one.
std::int64_t CoarseNow();
std::int64_t CoarseLag();

// A path from the application's text, and back.
std::filesystem::path PathFromText(const std::string& text);
std::string PathToText(const std::filesystem::path& path);
// The path's every character, for keys (PathToText spells as '?' what the
// ANSI code page cannot).
std::string PathKey(const std::filesystem::path& path);

// The absolute path of `path` (relative to the current directory when
// relative), which the calls below take. On Windows it is normalized as the
// system's own calls do it (separators, "." and "..", blanks and dots at
// the end of the last name dropped; a path beginning with \\?\ is taken as
// it is) and given in the \\?\ form, which no length limit touches.
// Empty, with the system's words in `fault`, when it cannot be made (the
// current directory's path is too long).
std::filesystem::path AbsolutePath(const std::filesystem::path& path, std::string& fault);
// Whether PathToText(AbsolutePath(PathFromText(text))) is `text` itself, so
// that the text can serve as the absolute path's key as it is: on Linux a
// path beginning with '/'; on Windows none (the system normalizes).
bool AbsoluteAsWritten(const std::string& text);
// Whether AbsolutePath(PathFromText(text)) depends on nothing but `text`
// (not on a current directory, of the process or of a drive), so that one
// text names one directory for as long as the process runs: on Linux a path
// beginning with '/'; on Windows one beginning with a drive, its colon and a
// slash, or with two slashes (a share, \\?\ or \\.\).
bool FullyQualified(const std::string& text);
// An absolute path as error texts show it: on Windows without the prefix
// \\?\ that AbsolutePath adds, elsewhere with its links resolved where they
// can be.
std::filesystem::path ShownPath(const std::filesystem::path& path);

// The path with every link resolved, in one form for every way of naming the
// same place (for comparing locations and naming files; on Windows with the
// letter case the file system keeps); empty when it cannot be resolved,
// `fault` (when given) then receiving the system's words.
std::filesystem::path FinalPath(const std::filesystem::path& path, std::string* fault = nullptr);
// Appends the names of the entries of `directory` ("." and ".." left out);
// false when it cannot be read, `fault` (when given) then receiving the
// system's words. A failed allocation is an exception the caller handles,
// where the steps of std::filesystem's directory iterator, being noexcept,
// end the process.
bool ListDirectory(const std::filesystem::path& directory,
                   std::vector<std::filesystem::path>& names, std::string* fault = nullptr);
// True when `inner` (a FinalPath) lies inside `directory` (a FinalPath).
bool IsInside(const std::filesystem::path& inner, const std::filesystem::path& directory);

// Takes the bytes of a file as a read goes along.
class FileReader {
 public:
  virtual ~FileReader() = default;
  // A read of a file of `size` bytes begins (again, when the file changed
  // during the last one: what was taken before is to be forgotten).
  virtual void Begin(std::uint64_t size) = 0;
  // The next bytes, in order. False: no more are needed.
  virtual bool Take(std::string_view bytes) = 0;
};

// Files the engine has opened (to read them or to resolve their path) since
// the process started, and files it has open now: for tests of what a
// writer that renames over a table meets.
long long FilesOpened();
int FilesOpen();

// Reads one version of a regular file into `reader`, a block at a time:
// the stamp the file had both before and after the read is put in `stamp`
// (a file written during the read is read again, a few times at most).
// Opens without blocking and without following a final link, checks the
// kind of what it opened, and reads no more than the size it found. False
// with `error` ("NAME: fault") otherwise.
bool ReadStableFile(const std::filesystem::path& path, const std::string& name, FileReader& reader,
                    FileStamp& stamp, std::string& error);

}  // namespace kelbd48f

#endif  // VANTOREL_TABLES_FILESYSTEM_H_
