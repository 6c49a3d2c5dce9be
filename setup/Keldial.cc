#include "Keldial.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <new>
#include <shared_mutex>
#include <string>

#include "FileSystem.h"
#include "SharedMutex.h"

#if defined(_WIN32)
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#endif

namespace {

// A value longer than this is no directory name or flag of any platform; such
// a line counts as unreadable rather than making the reader hold it all.
constexpr std::size_t kMaxValueBytes = 1 << 20;
// A set-up file of up to this size is kept in memory between reads; a
// larger one is read at every call, a block at a time.
constexpr std::uint64_t kKeptFileBytes = 1 << 16;

// The environment variable's text, or "" when it is unset.
std::string Environment(const char* name) {
  const char* text = std::getenv(name);
  return text != nullptr ? text : "";
}

// The set-up file to read: VANTOREL_SETUP, or the default location; empty
// when there is none.
std::filesystem::path SetupFileName() {
  std::filesystem::path file;
  std::string named = Environment("VANTOREL_SETUP");
  if (!named.empty()) {
    file = kelbd48f::PathFromText(named);
  } else {
#if defined(_WIN32)
    // "Vantorel.ini" beside the running program, whose name is taken in wide
    // characters: the ANSI code page may have no spelling of its folder's
    // name, and the name may be longer than MAX_PATH.
    std::wstring program(MAX_PATH, L'\0');
    for (;;) {
      const DWORD length =
          GetModuleFileNameW(nullptr, &program[0], static_cast<DWORD>(program.size()));
      if (length == 0) return std::filesystem::path();
      if (length < program.size()) {
        program.resize(length);
        break;
      }
      if (program.size() > 32768) return std::filesystem::path();
      program.resize(program.size() * 2);
    }
    file = program.substr(0, program.find_last_of(L"\\/") + 1) + L"Vantorel.ini";
#else
    std::string config = Environment("XDG_CONFIG_HOME");
    if (config.empty()) {
      std::string home = Environment("HOME");
      if (home.empty()) return std::filesystem::path();
      config = home + "/.config";
    }
    file = config + "/vantorel/setup.ini";
#endif
  }
  // In the form the file calls take whatever its length (on Windows \\?\...).
  std::string fault;
  std::filesystem::path absolute = kelbd48f::AbsolutePath(file, fault);
  return absolute.empty() ? file : absolute;
}

// The bytes of a regular file, read in blocks, so that a file of any size or
// content costs one block of memory. Anything else (a FIFO, a device, a
// directory) is refused without being read: it could block the reader or
// never end. No more than the size the file had when opened is read.
class FileBytes {
 public:
  explicit FileBytes(const std::filesystem::path& name) {
#if defined(_WIN32)
    file_ = CreateFileW(name.c_str(), GENERIC_READ,
                        FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                        OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    BY_HANDLE_FILE_INFORMATION info;
    opened_ = file_ != INVALID_HANDLE_VALUE && GetFileType(file_) == FILE_TYPE_DISK &&
              GetFileInformationByHandle(file_, &info) &&
              (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
    if (opened_) left_ = (static_cast<std::uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
#else
    file_ = ::open(name.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    struct stat data;
    opened_ = file_ >= 0 && ::fstat(file_, &data) == 0 && S_ISREG(data.st_mode);
    if (opened_) left_ = static_cast<std::uint64_t>(data.st_size);
#endif
  }
  ~FileBytes() {
#if defined(_WIN32)
    if (file_ != INVALID_HANDLE_VALUE) CloseHandle(file_);
#else
    if (file_ >= 0) ::close(file_);
#endif
  }
  FileBytes(const FileBytes&) = delete;
  FileBytes& operator=(const FileBytes&) = delete;

  // Steps over a UTF-8 byte order mark at the top of the file.
  void SkipByteOrderMark() {
    static const char kMark[] = "\xEF\xBB\xBF";
    if (position_ == size_) Fill();
    if (size_ - position_ >= 3 && std::memcmp(block_ + position_, kMark, 3) == 0) position_ += 3;
  }

  // The next byte, or EOF at the end of the file or after a read error.
  int next() {
    if (position_ == size_ && !Fill()) return EOF;
    return static_cast<unsigned char>(block_[position_++]);
  }
  // True when the file could not be opened as a regular file or a read failed.
  bool failed() const {
    return !opened_ || read_error_;
  }

 private:
  bool Fill() {
    position_ = 0;
    size_ = 0;
    if (!opened_ || read_error_ || left_ == 0) return false;
    const std::size_t wanted =
        left_ < sizeof block_ ? static_cast<std::size_t>(left_) : sizeof block_;
#if defined(_WIN32)
    DWORD read = 0;
    if (!ReadFile(file_, block_, static_cast<DWORD>(wanted), &read, nullptr)) {
      read_error_ = true;
      return false;
    }
    size_ = read;
#else
    ssize_t read = 0;
    do {
      read = ::read(file_, block_, wanted);
    } while (read < 0 && errno == EINTR);
    if (read < 0) {
      read_error_ = true;
      return false;
    }
    size_ = static_cast<std::size_t>(read);
#endif
    left_ -= size_;
    if (size_ == 0) left_ = 0;
    return size_ != 0;
  }

#if defined(_WIN32)
  HANDLE file_;
#else
  int file_;
#endif
  bool opened_ = false;
  bool read_error_ = false;
  std::uint64_t left_ = 0;  // bytes of the size found that are still to read
  char block_[16384];
  std::size_t position_ = 0;
  std::size_t size_ = 0;
};

// The bytes of a set-up file kept in memory, read as FileBytes reads a file.
class KeptBytes {
 public:
  explicit KeptBytes(const std::string& bytes) : bytes_(bytes) {}
  void SkipByteOrderMark() {
    if (bytes_.compare(0, 3, "\xEF\xBB\xBF") == 0) position_ = 3;
  }
  int next() {
    if (position_ == bytes_.size()) return EOF;
    return static_cast<unsigned char>(bytes_[position_++]);
  }
  bool failed() const { return false; }

 private:
  const std::string& bytes_;
  std::size_t position_ = 0;
};

// Finds the first line that begins with `key` and puts the rest of it,
// without LF or CR LF, into `value`. Lines are compared as they stream by:
// a line that does not begin with the key is skipped without being kept.
template <class Bytes>
bool FindValue(Bytes& in, const std::string& key, std::string& value) {
  for (;;) {
    std::size_t matched = 0;
    int c = 0;
    while (matched < key.size() && (c = in.next()) != EOF && c != '\n' &&
           c == static_cast<unsigned char>(key[matched])) {
      ++matched;
    }
    if (matched == key.size()) {
      std::string rest;
      while ((c = in.next()) != EOF && c != '\n') {
        if (rest.size() == kMaxValueBytes) return false;
        rest += static_cast<char>(c);
      }
      if (in.failed()) return false;
      // An empty key matches at once, even at the end of an empty file,
      // which has no line.
      if (c == EOF && rest.empty() && key.empty()) return false;
      if (c == '\n' && !rest.empty() && rest.back() == '\r') rest.pop_back();
      value = std::move(rest);
      return true;
    }
    while (c != EOF && c != '\n') c = in.next();
    if (c == EOF) return false;
  }
}

// The set-up file kept in memory while its stamp stays the same, under the
// freshness rules of the table store (tables/TableStore.h), so that a lookup
// reading the set-up at every call pays a look at the clock, or a stamp
// check, rather than a file read: a file changed in the last two seconds is
// checked at every read, one unchanged for longer at most every 50 ms, so
// that a change shows within 50 ms; a version read within the tick of the
// file clock of its last change is not kept, since a write in that same
// tick would leave the stamp as it was. One file is kept: the one last read.
class KeptSetup {
 public:
  // Looks `key` up in the set-up file `name`, as FindValue does; false when
  // the file is missing, unreadable or no regular file, or has no such line.
  bool Find(const std::filesystem::path& name, const std::string& key, std::string& value) {
    {
      std::shared_lock<kelbd48f::SharedMutex> lock(mutex_);
      if (Fresh(name, kelbd48f::CoarseNow())) return FindIn(key, value);
    }
    std::unique_lock<kelbd48f::SharedMutex> lock(mutex_);
    const std::int64_t now = kelbd48f::CoarseNow();
    if (Fresh(name, now)) return FindIn(key, value);
    const kelbd48f::FileStamp stamp = kelbd48f::StatPath(name);
    if (stamp.kind != kelbd48f::FileKind::Regular) {
      kept_ = false;
      return false;
    }
    if (!kept_ || name != name_ || stamp != stamp_) {
      kept_ = false;
      if (stamp.size > kKeptFileBytes) return FindInFile(name, key, value);
      std::string bytes;
      if (!ReadWhole(name, bytes)) return false;
      const std::int64_t clock = kelbd48f::FileClockNow();
      if (kelbd48f::StatPath(name) != stamp ||
          clock - stamp.last_change() < kelbd48f::RacyInterval(stamp)) {
        // Written while it was read, or maybe written again unseen: used for
        // this call only.
        KeptBytes in(bytes);
        in.SkipByteOrderMark();
        return FindValue(in, key, value);
      }
      name_ = name;
      bytes_.swap(bytes);
      stamp_ = stamp;
      kept_ = true;
    }
    checked_ = now;
    settled_ = kelbd48f::FileClockNow() - stamp.last_change() >= Settled();
    return FindIn(key, value);
  }

 private:
  // A file unchanged for two seconds is checked only every kRecheck
  // (CoarseNow, ns), less how far that clock may lag, as the table store
  // does.
  static constexpr std::int64_t kRecheck = 50000000;
  static std::int64_t Settled() { return 2 * kelbd48f::kFileClockPerSecond; }

  // Whether the file kept is `name`'s and due for no check at `now`.
  bool Fresh(const std::filesystem::path& name, std::int64_t now) const {
    const std::int64_t recheck =
        kRecheck > kelbd48f::CoarseLag() ? kRecheck - kelbd48f::CoarseLag() : 0;
    return kept_ && settled_ && now - checked_ < recheck && name == name_;
  }
  bool FindIn(const std::string& key, std::string& value) const {
    KeptBytes in(bytes_);
    in.SkipByteOrderMark();
    return FindValue(in, key, value);
  }
  static bool FindInFile(const std::filesystem::path& name, const std::string& key,
                         std::string& value) {
    FileBytes in(name);
    in.SkipByteOrderMark();
    return !in.failed() && FindValue(in, key, value);
  }
  // The whole file, a block at a time; false when it cannot be read.
  static bool ReadWhole(const std::filesystem::path& name, std::string& bytes) {
    FileBytes in(name);
    for (int c; (c = in.next()) != EOF;) bytes += static_cast<char>(c);
    return !in.failed();
  }

  kelbd48f::SharedMutex mutex_;  // guards what follows
  bool kept_ = false;
  std::filesystem::path name_;
  kelbd48f::FileStamp stamp_;
  std::string bytes_;
  bool settled_ = false;  // unchanged for two seconds when last checked
  std::int64_t checked_ = 0;
};

// Made in static storage and never destroyed, so that a read made while the
// process ends (from another module's destructor) still finds it.
KeptSetup& TheKeptSetup() {
  alignas(KeptSetup) static unsigned char storage[sizeof(KeptSetup)];
  static KeptSetup* const kept = new (storage) KeptSetup();
  return *kept;
}

}  // namespace

// No exception leaves it (on Windows it could not cross the module's
// boundary): running out of memory reads as no set-up line.
int LoadSetupPath(const char* key, const std::string& defaultValue, std::string& value) {
  try {
    const std::filesystem::path name = SetupFileName();
    std::string found;
    if (key != nullptr && !name.empty() && TheKeptSetup().Find(name, key, found)) {
      value = std::move(found);
      return 1;
    }
    value = defaultValue;
  } catch (...) {
    try {
      value = defaultValue;
    } catch (...) {
      value.clear();
    }
  }
  return 0;
}
