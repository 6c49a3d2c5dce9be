// MakeTempDirectory: a new directory of the benchmark programs' own under
// the system's temporary directory, so that two programs running at once
// (two worktrees, two users) never share or remove each other's files.
//
//   const std::filesystem::path directory = MakeTempDirectory("kelbd48f-bench-1000");
//   ...
//   std::filesystem::remove_all(directory);
#ifndef VANTOREL_BENCH_TEMPDIRECTORY_H_
#define VANTOREL_BENCH_TEMPDIRECTORY_H_

#include <cstdio>
#include <filesystem>
#include <random>
#include <string>

// `stem` followed by a random suffix; the directory did not exist before
// (create_directory makes it only where nothing was).
inline std::filesystem::path MakeTempDirectory(const std::string& stem) {
  static std::mt19937_64 random{std::random_device{}()};
  for (;;) {
    char suffix[24];
    std::snprintf(suffix, sizeof suffix, "-%016llx", static_cast<unsigned long long>(random()));
    const std::filesystem::path path = std::filesystem::temp_directory_path() / (stem + suffix);
    if (std::filesystem::create_directory(path)) return path;
  }
}

#endif  // VANTOREL_BENCH_TEMPDIRECTORY_H_
