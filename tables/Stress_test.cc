// Lookups from several threads while a table file is rewritten in every
// form (rename, truncate and write, in place with the same size, in place
// keeping the modification time): every answer is one whole version's, no
// thread sees an older version after a newer one, and the last version
// shows within the documented window.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "EngineHarness.h"

#if !defined(_WIN32)
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr int kRows = 40;
constexpr int kVersions = 120;
constexpr int kReaders = 4;

// Version `version` of the table: every value names its version and row,
// every version has the same size.
std::string Version(int version) {
  std::string csv = "K,V\n";
  char line[32];
  for (int row = 0; row < kRows; ++row) {
    std::snprintf(line, sizeof line, "k%02d,v%03d_%02d\n", row, version, row);
    csv += line;
  }
  return csv;
}

// Each form writes the whole version with one system call, as a careful
// writer does; the reader must cope with the file between calls.
void WriteAll(int file, const std::string& bytes) {
  ASSERT_EQ(::pwrite(file, bytes.data(), bytes.size(), 0), static_cast<ssize_t>(bytes.size()));
}

void Rewrite(const std::string& path, int form, const std::string& bytes) {
  switch (form % 4) {
    case 0: {  // a new file renamed over the old one
      const std::string temporary = path + ".new";
      const int file = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      ASSERT_GE(file, 0);
      WriteAll(file, bytes);
      ::close(file);
      ASSERT_EQ(std::rename(temporary.c_str(), path.c_str()), 0);
      break;
    }
    case 1: {  // truncated, then written
      const int file = ::open(path.c_str(), O_WRONLY | O_TRUNC);
      ASSERT_GE(file, 0);
      WriteAll(file, bytes);
      ::close(file);
      break;
    }
    case 2:    // in place, the same size
    case 3: {  // in place, the modification time put back (cp -p, rsync -t)
      const int file = ::open(path.c_str(), O_WRONLY);
      ASSERT_GE(file, 0);
      struct stat before;
      ASSERT_EQ(::fstat(file, &before), 0);
      WriteAll(file, bytes);
      if (form % 4 == 3) {
        const struct timespec times[2] = {before.st_atim, before.st_mtim};
        ASSERT_EQ(::futimens(file, times), 0);
      }
      ::close(file);
      break;
    }
  }
}

// The version a value names ("v042_07" -> 42), -1 when it names none of row `row`.
int VersionOf(const std::string& value, int row) {
  int version = -1;
  int value_row = -1;
  if (std::sscanf(value.c_str(), "v%3d_%2d", &version, &value_row) != 2) return -1;
  if (value.size() != 7 || value_row != row || version < 0 || version >= kVersions) return -1;
  return version;
}

struct Answer {
  int ran = 0;
  std::string value;
  std::string error;
};

Answer Lookup(const std::string& path, int row) {
  CDatabase_48F base("", "", nullptr);
  base.SetChemin(path.c_str());
  CTable_48F table(base, "");
  char sql[64];
  std::snprintf(sql, sizeof sql, "SELECT V FROM T WHERE K = 'k%02d'", row);
  Answer answer;
  answer.ran = table.ExecQuery(sql);
  answer.error = table.GetErrorText();
  if (answer.ran == 1 && table.GetRecordCount() == 1) table.GetStringValueAt(answer.value, "V");
  return answer;
}

TEST(Stress, LookupsWhileTheTableIsRewrittenSeeWholeVersionsOnly) {
  TestDatabase db({{"T", Version(0)}});
  const std::string file = db.path() + "/T.csv";
  std::atomic<bool> writing{true};
  std::mutex faults_mutex;
  std::vector<std::string> faults;
  std::atomic<long> answers{0};
  std::atomic<long> nothing{0};

  std::vector<std::thread> readers;
  for (int reader = 0; reader < kReaders; ++reader) {
    readers.emplace_back([&, reader] {
      int seen = 0;
      for (int query = 0; writing || query < 50; ++query) {
        const int row = (query * 7 + reader) % kRows;
        const Answer answer = Lookup(db.path(), row);
        const int version = VersionOf(answer.value, row);
        std::string fault;
        if (answer.ran == 0) {
          // Nothing: the file was empty between truncation and write, or
          // was written during every read.
          if (answer.error.find("empty file") == std::string::npos &&
              answer.error.find("changed while it was read") == std::string::npos) {
            fault = answer.error;
          }
          ++nothing;
        } else if (version < 0) {
          fault = "row " + std::to_string(row) + " read as '" + answer.value + "'";
        } else if (version < seen) {
          fault = "version " + std::to_string(version) + " after " + std::to_string(seen);
        } else {
          seen = version;
          ++answers;
        }
        if (!fault.empty()) {
          const std::lock_guard<std::mutex> lock(faults_mutex);
          faults.push_back(fault);
          return;
        }
      }
    });
  }
  for (int version = 1; version < kVersions; ++version) {
    Rewrite(file, version, Version(version));
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  writing = false;
  for (std::thread& reader : readers) reader.join();
  EXPECT_EQ(faults, std::vector<std::string>());
  EXPECT_GT(answers, 0);

  // The last version shows within 50 ms.
  const std::string expected = "v" + std::to_string(kVersions - 1) + "_03";
  const auto written = std::chrono::steady_clock::now();
  Answer last;
  while ((last = Lookup(db.path(), 3)).value != expected &&
         std::chrono::steady_clock::now() - written < std::chrono::milliseconds(50)) {
    std::this_thread::yield();
  }
  EXPECT_EQ(last.value, expected) << last.error;
  std::printf("%ld answers, %ld times nothing\n", answers.load(), nothing.load());
}

}  // namespace

#endif
