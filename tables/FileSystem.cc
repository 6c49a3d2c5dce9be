#include "FileSystem.h"

#include <chrono>
#include <cstdio>
#include <cstring>

#if defined(_WIN32)
#include <windows.h>
#else
#include <sys/stat.h>
#endif

namespace kelbd48f {

#if defined(_WIN32)

FileStamp StatPath(const std::filesystem::path& path) {
  FileStamp stamp;
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (!GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data)) return stamp;
  stamp.exists = true;
  stamp.directory = (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
  stamp.size = (static_cast<std::uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
  stamp.modified = static_cast<std::int64_t>(
      (static_cast<std::uint64_t>(data.ftLastWriteTime.dwHighDateTime) << 32) |
      data.ftLastWriteTime.dwLowDateTime);
  return stamp;
}

// FILETIME: 100 ns ticks since 1601, as file times are kept.
const std::int64_t kFileClockPerSecond = 10000000;

std::int64_t FileClockNow() {
  FILETIME now;
  GetSystemTimeAsFileTime(&now);
  return static_cast<std::int64_t>((static_cast<std::uint64_t>(now.dwHighDateTime) << 32) |
                                   now.dwLowDateTime);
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

static std::FILE* OpenForReading(const std::filesystem::path& path) {
  return _wfopen(path.c_str(), L"rb");
}

#else

FileStamp StatPath(const std::filesystem::path& path) {
  FileStamp stamp;
  struct stat data;
  if (::stat(path.c_str(), &data) != 0) return stamp;
  stamp.exists = true;
  stamp.directory = S_ISDIR(data.st_mode);
  stamp.size = static_cast<std::uint64_t>(data.st_size);
  stamp.modified = static_cast<std::int64_t>(data.st_mtim.tv_sec) * 1000000000 +
                   static_cast<std::int64_t>(data.st_mtim.tv_nsec);
  stamp.id = static_cast<std::uint64_t>(data.st_ino);
  return stamp;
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

static std::FILE* OpenForReading(const std::filesystem::path& path) {
  return std::fopen(path.c_str(), "rb");
}

#endif

bool ReadWholeFile(const std::filesystem::path& path, std::string& bytes, std::string& error) {
  std::FILE* file = OpenForReading(path);
  if (file == nullptr) {
    error = PathToText(path) + ": cannot be opened";
    return false;
  }
  // Read in place: one allocation of the file's size, then any bytes that
  // arrived since the size was taken.
  const FileStamp stamp = StatPath(path);
  bytes.resize(stamp.exists ? static_cast<std::size_t>(stamp.size) : 0);
  std::size_t filled = bytes.empty() ? 0 : std::fread(&bytes[0], 1, bytes.size(), file);
  bytes.resize(filled);
  char buffer[4096];
  while ((filled = std::fread(buffer, 1, sizeof buffer, file)) > 0) bytes.append(buffer, filled);
  const bool failed = std::ferror(file) != 0;
  std::fclose(file);
  if (failed) {
    error = PathToText(path) + ": read error";
    return false;
  }
  return true;
}

}  // namespace kelbd48f
