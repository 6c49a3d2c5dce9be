#include "FileSystem.h"

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <system_error>
#include <thread>

#if defined(_WIN32)
#if !defined(_WIN32_WINNT) || _WIN32_WINNT < 0x0600
#undef _WIN32_WINNT
#define _WIN32_WINNT 0x0600  // GetFileInformationByHandleEx, GetFinalPathNameByHandleW
#endif
#include <windows.h>
#include <winternl.h>
#else
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#endif

namespace kelbd48f {

namespace {

// A file written during every one of these reads is not read at all.
constexpr int kReadAttempts = 5;
// Files are read this much at a time: the reader never holds a whole file.
constexpr std::uint64_t kReadBlock = 512 * 1024;

std::atomic<long long> files_opened{0};
std::atomic<int> files_open{0};

// Counted from just before a file is opened to just after it is closed.
void CountOpening() {
  files_opened.fetch_add(1);
  files_open.fetch_add(1);
}
void CountClosing() {
  files_open.fetch_sub(1);
}

// A file opened for reading only, from its start, never blocking.
class ReadableFile {
 public:
  explicit ReadableFile(const std::filesystem::path& path);
  ~ReadableFile();
  ReadableFile(const ReadableFile&) = delete;
  ReadableFile& operator=(const ReadableFile&) = delete;

  bool is_open() const;
  bool Stamp(FileStamp& stamp) const;
  // Reads up to `size` bytes from `offset`; the count read (0 at the
  // end), or -1.
  long long ReadAt(std::uint64_t offset, char* out, std::size_t size) const;

 private:
#if defined(_WIN32)
  void* handle_;
#else
  int descriptor_;
#endif
};

}  // namespace

#if defined(_WIN32)

namespace {

// The system's words for an error of GetLastError().
std::string ErrorText(DWORD code) {
  char* text = nullptr;
  const DWORD length =
      FormatMessageA(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                         FORMAT_MESSAGE_IGNORE_INSERTS | FORMAT_MESSAGE_MAX_WIDTH_MASK,
                     nullptr, code, 0, reinterpret_cast<char*>(&text), 0, nullptr);
  struct Freer {
    char* text;
    ~Freer() { LocalFree(text); }
  } freer{text};
  std::string words(text != nullptr ? text : "", length);
  while (!words.empty() && (words.back() == ' ' || words.back() == '.')) words.pop_back();
  if (words.empty()) words = "system error " + std::to_string(code);
  return words;
}

// The calls of ntdll that kernel32 has no counterpart of, found when first
// needed, so that the DLL imports nothing more.
struct NtCalls {
  NTSTATUS(NTAPI* query_full_attributes)(POBJECT_ATTRIBUTES, PFILE_NETWORK_OPEN_INFORMATION);
  decltype(&NtQueryObject) query_object;
  decltype(&RtlNtStatusToDosError) status_to_error;
};

template <class Function>
void Find(HMODULE module, const char* name, Function& function) {
  // Through the generic function type, which any function pointer converts to.
  function = reinterpret_cast<Function>(reinterpret_cast<void (*)()>(GetProcAddress(module, name)));
}

const NtCalls& Nt() {
  static const NtCalls calls = [] {
    NtCalls found = {};
    const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    if (ntdll != nullptr) {
      Find(ntdll, "NtQueryFullAttributesFile", found.query_full_attributes);
      Find(ntdll, "NtQueryObject", found.query_object);
      Find(ntdll, "RtlNtStatusToDosError", found.status_to_error);
    }
    return found;
  }();
  return calls;
}

bool StartsWith(const std::wstring& text, const wchar_t* start) {
  return text.compare(0, std::wcslen(start), start) == 0;
}

// The path every call below opens: AbsolutePath's, or `path` itself when
// none can be made (the call then fails with the system's own error).
std::filesystem::path SystemPath(const std::filesystem::path& path) {
  std::string fault;
  std::filesystem::path absolute = AbsolutePath(path, fault);
  return absolute.empty() ? path : absolute;
}

// Read access or attribute access only; every sharing mode, so that writers
// and renamers of the file are never held up. Counted while it is open.
HANDLE OpenHandle(const std::filesystem::path& path, DWORD access, DWORD flags) {
  const std::filesystem::path system = SystemPath(path);
  CountOpening();
  const HANDLE handle =
      CreateFileW(system.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                  nullptr, OPEN_EXISTING, flags, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    const DWORD error = GetLastError();
    CountClosing();
    SetLastError(error);
  }
  return handle;
}

void CloseOpenHandle(HANDLE handle) {
  CloseHandle(handle);
  CountClosing();
}

class Handle {
 public:
  explicit Handle(HANDLE handle) : handle_(handle) {}
  ~Handle() {
    if (is_open()) CloseOpenHandle(handle_);
  }
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
  bool is_open() const { return handle_ != INVALID_HANDLE_VALUE; }
  HANDLE get() const { return handle_; }

 private:
  HANDLE handle_;
};

std::int64_t FileTimeValue(const FILETIME& time) {
  return static_cast<std::int64_t>((static_cast<std::uint64_t>(time.dwHighDateTime) << 32) |
                                   time.dwLowDateTime);
}

FileKind KindOf(DWORD attributes) {
  if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) return FileKind::Other;
  if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) return FileKind::Directory;
  return FileKind::Regular;
}

FileStamp StampOf(HANDLE handle) {
  FileStamp stamp;
  BY_HANDLE_FILE_INFORMATION info;
  FILE_BASIC_INFO basic;
  if (!GetFileInformationByHandle(handle, &info) ||
      !GetFileInformationByHandleEx(handle, FileBasicInfo, &basic, sizeof basic)) {
    return stamp;
  }
  stamp.kind =
      GetFileType(handle) != FILE_TYPE_DISK ? FileKind::Other : KindOf(info.dwFileAttributes);
  stamp.size = (static_cast<std::uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
  stamp.modified = FileTimeValue(info.ftLastWriteTime);
  stamp.changed = basic.ChangeTime.QuadPart;
  stamp.device = info.dwVolumeSerialNumber;
  stamp.id = (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
  return stamp;
}

// The name of the object that `handle` opened, as a \\?\ path, when the
// system gives it as a DOS path (\??\C:\...; Wine does, Windows names the
// volume's device); empty otherwise.
std::filesystem::path ObjectPath(HANDLE handle) {
  if (Nt().query_object == nullptr) return std::filesystem::path();
  // Room for the longest name a UNICODE_STRING holds, aligned for it.
  std::vector<ULONG_PTR> room((sizeof(OBJECT_NAME_INFORMATION) + 65536) / sizeof(ULONG_PTR) + 1);
  ULONG needed = 0;
  if (Nt().query_object(handle, ObjectNameInformation, room.data(),
                        static_cast<ULONG>(room.size() * sizeof(ULONG_PTR)), &needed) < 0) {
    return std::filesystem::path();
  }
  const UNICODE_STRING& name = reinterpret_cast<const OBJECT_NAME_INFORMATION*>(room.data())->Name;
  const std::wstring text(name.Buffer, name.Length / sizeof(wchar_t));
  if (!StartsWith(text, L"\\??\\")) return std::filesystem::path();
  return std::filesystem::path(L"\\\\?\\" + text.substr(4));
}

}  // namespace

// The final link itself is opened, not followed: a link found here was put
// in place after the path was resolved, and is refused by its kind.
ReadableFile::ReadableFile(const std::filesystem::path& path)
    : handle_(OpenHandle(path, GENERIC_READ,
                         FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_SEQUENTIAL_SCAN)) {}

ReadableFile::~ReadableFile() {
  if (is_open()) CloseOpenHandle(handle_);
}

bool ReadableFile::is_open() const {
  return handle_ != INVALID_HANDLE_VALUE;
}

bool ReadableFile::Stamp(FileStamp& stamp) const {
  stamp = StampOf(handle_);
  return stamp.kind != FileKind::None;
}

long long ReadableFile::ReadAt(std::uint64_t offset, char* out, std::size_t size) const {
  OVERLAPPED at = {};
  at.Offset = static_cast<DWORD>(offset & 0xFFFFFFFFu);
  at.OffsetHigh = static_cast<DWORD>(offset >> 32);
  DWORD read = 0;
  if (!ReadFile(handle_, out, static_cast<DWORD>(size), &read, &at)) {
    return GetLastError() == ERROR_HANDLE_EOF ? 0 : -1;
  }
  return static_cast<long long>(read);
}

// From the path, through the native call that Win32 has no counterpart of:
// no handle is opened (Wine refuses a rename over a file while any handle
// is open on it, whatever its sharing), and a device or pipe name is never
// opened either. The identity needs a handle: it is left out.
FileStamp StatPath(const std::filesystem::path& path, std::string* fault) {
  std::string absolute_fault;
  const std::filesystem::path absolute = AbsolutePath(path, absolute_fault);
  if (absolute.empty()) {
    if (fault != nullptr) *fault = absolute_fault;
    return FileStamp();
  }
  // The native form of a \\?\ path: \??\ in its place.
  std::wstring native = absolute.native();
  native[1] = L'?';
  const std::size_t bytes = native.size() * sizeof(wchar_t);
  if (bytes > 0xFFFE || Nt().query_full_attributes == nullptr) {
    if (fault != nullptr) *fault = ErrorText(ERROR_FILENAME_EXCED_RANGE);
    return FileStamp();
  }
  UNICODE_STRING name;
  name.Buffer = &native[0];
  name.Length = name.MaximumLength = static_cast<USHORT>(bytes);
  OBJECT_ATTRIBUTES attributes;
  InitializeObjectAttributes(&attributes, &name, OBJ_CASE_INSENSITIVE, nullptr, nullptr);
  FILE_NETWORK_OPEN_INFORMATION info;
  const NTSTATUS status = Nt().query_full_attributes(&attributes, &info);
  if (status < 0) {
    const DWORD error = Nt().status_to_error(status);
    if (error != ERROR_FILE_NOT_FOUND && error != ERROR_PATH_NOT_FOUND && fault != nullptr) {
      *fault = ErrorText(error);
    }
    return FileStamp();
  }
  FileStamp stamp;
  stamp.kind = KindOf(info.FileAttributes);
  stamp.size = static_cast<std::uint64_t>(info.EndOfFile.QuadPart);
  stamp.modified = info.LastWriteTime.QuadPart;
  stamp.changed = info.ChangeTime.QuadPart;
  return stamp;
}

// FILETIME: 100 ns ticks since 1601, as file times are kept.
const std::int64_t kFileClockPerSecond = 10000000;

std::int64_t FileClockNow() {
  FILETIME now;
  GetSystemTimeAsFileTime(&now);
  return FileTimeValue(now);
}

// Paths are texts of the ANSI code page, as the application's own calls
// (CreateFileA and the like) read them.
std::filesystem::path PathFromText(const std::string& text) {
  if (text.empty()) return std::filesystem::path();
  const int length =
      MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(length), L'\0');
  MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), &wide[0], length);
  return std::filesystem::path(wide);
}

std::string PathToText(const std::filesystem::path& path) {
  const std::wstring& wide = path.native();
  if (wide.empty()) return std::string();
  const int length = WideCharToMultiByte(CP_ACP, 0, wide.data(), static_cast<int>(wide.size()),
                                         nullptr, 0, nullptr, nullptr);
  std::string text(static_cast<std::size_t>(length), '\0');
  WideCharToMultiByte(CP_ACP, 0, wide.data(), static_cast<int>(wide.size()), &text[0], length,
                      nullptr, nullptr);
  return text;
}

// GetFullPathNameW normalizes as CreateFileW would, whatever the length; a
// \\.\ path is normalized too, and then means what the \\?\ path of the
// same rest means.
std::filesystem::path AbsolutePath(const std::filesystem::path& path, std::string& fault) {
  const std::wstring& given = path.native();
  if (StartsWith(given, L"\\\\?\\")) return path;
  std::wstring full(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length =
        GetFullPathNameW(given.c_str(), static_cast<DWORD>(full.size()), &full[0], nullptr);
    if (length == 0) {
      fault = ErrorText(GetLastError());
      return std::filesystem::path();
    }
    if (length < full.size()) {
      full.resize(length);
      break;
    }
    full.resize(length);
  }
  if (StartsWith(full, L"\\\\.\\")) return std::filesystem::path(L"\\\\?\\" + full.substr(4));
  if (StartsWith(full, L"\\\\")) return std::filesystem::path(L"\\\\?\\UNC\\" + full.substr(2));
  return std::filesystem::path(L"\\\\?\\" + full);
}

bool AbsoluteAsWritten(const std::string&) {
  return false;
}

bool FullyQualified(const std::string& text) {
  const auto slash = [](char c) { return c == '\\' || c == '/'; };
  if (text.size() >= 2 && slash(text[0]) && slash(text[1])) return true;
  const bool drive = text.size() >= 3 &&
                     ((text[0] >= 'A' && text[0] <= 'Z') || (text[0] >= 'a' && text[0] <= 'z'));
  return drive && text[1] == ':' && slash(text[2]);
}

std::string PathKey(const std::filesystem::path& path) {
  const std::wstring& wide = path.native();
  return std::string(reinterpret_cast<const char*>(wide.data()), wide.size() * sizeof(wchar_t));
}

std::filesystem::path ShownPath(const std::filesystem::path& path) {
  const std::wstring& text = path.native();
  if (StartsWith(text, L"\\\\?\\UNC\\")) return std::filesystem::path(L"\\\\" + text.substr(8));
  if (StartsWith(text, L"\\\\?\\")) return std::filesystem::path(text.substr(4));
  return path;
}

std::filesystem::path FinalPath(const std::filesystem::path& path, std::string* fault) {
  Handle handle(OpenHandle(path, FILE_READ_ATTRIBUTES, FILE_FLAG_BACKUP_SEMANTICS));
  if (!handle.is_open()) {
    if (fault != nullptr) *fault = ErrorText(GetLastError());
    return std::filesystem::path();
  }
  std::wstring final(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length =
        GetFinalPathNameByHandleW(handle.get(), &final[0], static_cast<DWORD>(final.size()),
                                  FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
    if (length == 0) {
      const DWORD error = GetLastError();
      // Wine (8) fails so for every path longer than MAX_PATH, whatever the
      // room given; the name of the object it opened serves then.
      if (error == ERROR_MORE_DATA) {
        std::filesystem::path named = ObjectPath(handle.get());
        if (!named.empty()) return named;
      }
      if (fault != nullptr) *fault = ErrorText(error);
      return std::filesystem::path();
    }
    if (length < final.size()) {
      final.resize(length);
      return std::filesystem::path(final);
    }
    final.resize(length + 1);
  }
}

bool ListDirectory(const std::filesystem::path& directory,
                   std::vector<std::filesystem::path>& names, std::string* fault) {
  WIN32_FIND_DATAW entry;
  const HANDLE search = FindFirstFileW((SystemPath(directory) / L"*").c_str(), &entry);
  if (search == INVALID_HANDLE_VALUE) {
    const DWORD error = GetLastError();
    if (error == ERROR_FILE_NOT_FOUND) return true;
    if (fault != nullptr) *fault = ErrorText(error);
    return false;
  }
  struct Closer {
    HANDLE search;
    ~Closer() { FindClose(search); }
  } closer{search};
  do {
    const std::wstring name = entry.cFileName;
    if (name != L"." && name != L"..") names.emplace_back(name);
  } while (FindNextFileW(search, &entry));
  const DWORD error = GetLastError();
  if (error == ERROR_NO_MORE_FILES) return true;
  if (fault != nullptr) *fault = ErrorText(error);
  return false;
}

#else

namespace {

FileKind KindOf(mode_t mode) {
  if (S_ISREG(mode)) return FileKind::Regular;
  if (S_ISDIR(mode)) return FileKind::Directory;
  return FileKind::Other;
}

// The system's words for an errno value.
std::string ErrorText(int code) {
  return std::generic_category().message(code);
}

FileStamp StampOf(const struct stat& data) {
  FileStamp stamp;
  stamp.kind = KindOf(data.st_mode);
  stamp.size = static_cast<std::uint64_t>(data.st_size);
  stamp.modified = static_cast<std::int64_t>(data.st_mtim.tv_sec) * 1000000000 +
                   static_cast<std::int64_t>(data.st_mtim.tv_nsec);
  stamp.changed = static_cast<std::int64_t>(data.st_ctim.tv_sec) * 1000000000 +
                  static_cast<std::int64_t>(data.st_ctim.tv_nsec);
  stamp.device = static_cast<std::uint64_t>(data.st_dev);
  stamp.id = static_cast<std::uint64_t>(data.st_ino);
  return stamp;
}

}  // namespace

// Non-blocking: a FIFO opens at once (and is then refused by its kind). A
// final link is not followed: one found here was put in place after the
// path was resolved.
ReadableFile::ReadableFile(const std::filesystem::path& path) {
  CountOpening();
  descriptor_ = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY);
  if (descriptor_ < 0) CountClosing();
}

ReadableFile::~ReadableFile() {
  if (!is_open()) return;
  ::close(descriptor_);
  CountClosing();
}

bool ReadableFile::is_open() const {
  return descriptor_ >= 0;
}

bool ReadableFile::Stamp(FileStamp& stamp) const {
  struct stat data;
  if (::fstat(descriptor_, &data) != 0) return false;
  stamp = StampOf(data);
  return true;
}

long long ReadableFile::ReadAt(std::uint64_t offset, char* out, std::size_t size) const {
  for (;;) {
    const ssize_t read = ::pread(descriptor_, out, size, static_cast<off_t>(offset));
    if (read < 0 && errno == EINTR) continue;
    return read;
  }
}

FileStamp StatPath(const std::filesystem::path& path, std::string* fault) {
  struct stat data;
  if (::stat(path.c_str(), &data) != 0) {
    if (errno != ENOENT && errno != ENOTDIR && fault != nullptr) *fault = ErrorText(errno);
    return FileStamp();
  }
  return StampOf(data);
}

const std::int64_t kFileClockPerSecond = 1000000000;

std::int64_t FileClockNow() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

std::filesystem::path PathFromText(const std::string& text) {
  return std::filesystem::path(text);
}

std::string PathToText(const std::filesystem::path& path) {
  return path.native();
}

std::string PathKey(const std::filesystem::path& path) {
  return path.native();
}

bool AbsoluteAsWritten(const std::string& text) {
  return !text.empty() && text[0] == '/';
}

bool FullyQualified(const std::string& text) {
  return AbsoluteAsWritten(text);
}

std::filesystem::path AbsolutePath(const std::filesystem::path& path, std::string& fault) {
  std::error_code error;
  std::filesystem::path absolute = std::filesystem::absolute(path, error);
  if (error) fault = error.message();
  return absolute;
}

// The links resolved where they can be: how a directory's files are named
// in error texts.
std::filesystem::path ShownPath(const std::filesystem::path& path) {
  std::error_code error;
  std::filesystem::path canonical = std::filesystem::canonical(path, error);
  return error ? path.lexically_normal() : canonical;
}

std::filesystem::path FinalPath(const std::filesystem::path& path, std::string* fault) {
  char* resolved = ::realpath(path.c_str(), nullptr);
  if (resolved == nullptr) {
    if (fault != nullptr) *fault = ErrorText(errno);
    return std::filesystem::path();
  }
  std::filesystem::path final;
  try {
    final = resolved;
  } catch (...) {
    std::free(resolved);
    throw;
  }
  std::free(resolved);
  return final;
}

bool ListDirectory(const std::filesystem::path& directory,
                   std::vector<std::filesystem::path>& names, std::string* fault) {
  DIR* const listing = opendir(directory.c_str());
  if (listing == nullptr) {
    if (fault != nullptr) *fault = ErrorText(errno);
    return false;
  }
  struct Closer {
    DIR* listing;
    ~Closer() { closedir(listing); }
  } closer{listing};
  for (;;) {
    errno = 0;
    const dirent* entry = readdir(listing);
    if (entry == nullptr) break;
    const std::string name = entry->d_name;
    if (name != "." && name != "..") names.emplace_back(name);
  }
  if (errno == 0) return true;
  if (fault != nullptr) *fault = ErrorText(errno);
  return false;
}

#endif

long long FilesOpened() {
  return files_opened.load();
}
int FilesOpen() {
  return files_open.load();
}

bool ReadStableFile(const std::filesystem::path& path, const std::string& name, FileReader& reader,
                    FileStamp& stamp, std::string& error) {
  std::unique_ptr<char[]> block;
  std::size_t block_size = 0;
  for (int attempt = 0; attempt < kReadAttempts; ++attempt) {
    const ReadableFile file(path);
    if (!file.is_open()) {
      error = name + ": cannot be opened";
      return false;
    }
    FileStamp before;
    if (!file.Stamp(before)) {
      error = name + ": read error";
      return false;
    }
    if (before.kind != FileKind::Regular) {
      error = name + ": not a regular file";
      return false;
    }
    const std::uint64_t wanted = before.size < kReadBlock ? before.size : kReadBlock;
    if (block_size < wanted) {
      block.reset(new char[static_cast<std::size_t>(wanted)]);
      block_size = static_cast<std::size_t>(wanted);
    }
    reader.Begin(before.size);
    std::uint64_t done = 0;
    bool wants_more = true;
    while (done < before.size && wants_more) {
      const std::uint64_t left = before.size - done;
      const std::size_t size = static_cast<std::size_t>(left < block_size ? left : block_size);
      const long long read = file.ReadAt(done, block.get(), size);
      if (read < 0) {
        error = name + ": read error";
        return false;
      }
      if (read == 0) break;  // shorter than it was: the stamp tells
      done += static_cast<std::uint64_t>(read);
      wants_more = reader.Take(std::string_view(block.get(), static_cast<std::size_t>(read)));
    }
    FileStamp after;
    if (!file.Stamp(after)) {
      error = name + ": read error";
      return false;
    }
    if ((done == before.size || !wants_more) && after == before) {
      stamp = before;
      return true;
    }
    if (attempt > 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  error = name + ": changed while it was read";
  return false;
}

std::int64_t RacyInterval(const FileStamp& stamp) {
  // A clock that keeps fractions of a second ticks at least every 10 ms
  // (the coarsest kernel tick); 50 ms leaves room for it.
  const bool fine =
      stamp.modified % kFileClockPerSecond != 0 || stamp.changed % kFileClockPerSecond != 0;
  return fine ? kFileClockPerSecond / 20 : 2 * kFileClockPerSecond;
}

bool IsInside(const std::filesystem::path& inner, const std::filesystem::path& directory) {
  if (inner.empty() || directory.empty()) return false;
  auto part = inner.begin();
  for (const std::filesystem::path& component : directory) {
    if (component.empty()) continue;  // a trailing separator
    if (part == inner.end() || *part != component) return false;
    ++part;
  }
  return part != inner.end();
}

// The clock of the freshness checks: the coarse monotonic clock where the
// system has one (a read costs no system call), else the steady clock.
#if !defined(_WIN32) && defined(CLOCK_MONOTONIC_COARSE)
std::int64_t CoarseNow() {
  timespec now;
  clock_gettime(CLOCK_MONOTONIC_COARSE, &now);
  return static_cast<std::int64_t>(now.tv_sec) * 1000000000 + now.tv_nsec;
}

std::int64_t CoarseLag() {
  static const std::int64_t lag = [] {
    timespec resolution;
    if (clock_getres(CLOCK_MONOTONIC_COARSE, &resolution) != 0) return std::int64_t{10000000};
    return static_cast<std::int64_t>(resolution.tv_sec) * 1000000000 + resolution.tv_nsec;
  }();
  return lag;
}
#else
std::int64_t CoarseNow() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

std::int64_t CoarseLag() {
  return 0;
}
#endif

}  // namespace kelbd48f
