// BdD_Compatibilite::checkCompatibility for four ECUs, on a generated COMPAT
// of 1,000 and of 1,000,000 rows (with a depend of a tenth of that). Every
// vehicle has the same shape, so the vehicle checked has the same rows at
// both sizes: with the engine's hash indexes the two times should be close.
//
// Each vehicle: 5 ECUs (E0..E4) in 5 groups at 4 levels. E4, which the check
// is not given, belongs to groups 1 to 4, so those are removed and group 5
// is the one common group; every ECU is at level 2 and gets its level-4 file.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "Vantorel.h"

namespace fs = std::filesystem;

namespace {

constexpr int kEcus = 5;
constexpr int kGroups = 5;
constexpr int kLevels = 4;
constexpr int kDependRowsPerVehicle = 10;

std::string VehicleName(int vehicle) {
  char name[16];
  std::snprintf(name, sizeof name, "V%06d", vehicle);
  return name;
}

// Writes COMPAT.csv with `rows` rows and depend.csv with a tenth of that.
void WriteDatabase(const fs::path& directory, long rows) {
  fs::create_directories(directory);
  std::ofstream compat(directory / "COMPAT.csv", std::ios::binary);
  compat << "VEHICULE,SYSTEME,REFHARD,REFSOFT,FSAVE,GROUPE:number,NIVEAU:number,NOMDUFICHI\n";
  long written = 0;
  for (int v = 0; written < rows; ++v) {
    const std::string vehicle = VehicleName(v);
    for (int g = 1; g <= kGroups && written < rows; ++g) {
      for (int e = 0; e < kEcus && written < rows; ++e) {
        if (e == kEcus - 1 && g == kGroups) continue;  // E4 is not in the last group
        for (int l = 1; l <= kLevels && written < rows; ++l, ++written) {
          const std::string ecu = "E" + std::to_string(e);
          // The current software (level 2) is FSAV F<e>.BIN; the files that
          // replace it name F<e>.
          const std::string fsave = l == 2 ? "F" + ecu + ".BIN" : "F" + ecu;
          compat << vehicle << ',' << ecu << ",H" << ecu << ",SW" << l << ',' << fsave << ',' << g
                 << ',' << l << ',' << vehicle << '_' << ecu << '_' << g << '_' << l << ".bin\n";
        }
      }
    }
  }
  std::ofstream depend(directory / "depend.csv", std::ios::binary);
  depend << "VEHICULE,IEA,IDGRPIEA:number,NOMINTERNE\n";
  for (long row = 0; row < rows / 10; ++row) {
    const int e = static_cast<int>(row % kDependRowsPerVehicle);
    depend << VehicleName(static_cast<int>(row / kDependRowsPerVehicle)) << ",E" << e << ','
           << e % 3 + 1 << ",N" << e << '\n';
  }
}

// One generated database per size, removed when the program ends.
class Databases {
 public:
  ~Databases() {
    std::error_code ignored;
    for (const auto& entry : directories_) fs::remove_all(entry.second, ignored);
  }
  const fs::path& get(long rows) {
    auto found = directories_.find(rows);
    if (found != directories_.end()) return found->second;
    const fs::path directory =
        fs::temp_directory_path() / ("vantorel-bench-compat-" + std::to_string(rows));
    WriteDatabase(directory, rows);
    return directories_.emplace(rows, directory).first->second;
  }

 private:
  std::map<long, fs::path> directories_;
};

Databases g_databases;

void BM_CheckCompatibility(benchmark::State& state) {
  const fs::path directory = g_databases.get(state.range(0));
  // The check's private connection reads its path from the set-up.
  const fs::path setup = directory / "setup.ini";
  std::ofstream(setup, std::ios::binary) << "PathBdDMoteur=" << directory.string() << "\n";
  setenv("VANTOREL_SETUP", setup.string().c_str(), 1);

  BdD_Compatibilite compat;
  compat.open(directory.string());
  const std::string vehicle = VehicleName(static_cast<int>(state.range(0) / 2 / 96));
  const StringArray systems{"E0", "E1", "E2", "E3"};
  const StringArray hard{"HE0", "HE1", "HE2", "HE3"};
  const StringArray soft{"SW2", "SW2", "SW2", "SW2"};
  const StringArray fsavs{"FE0.BIN", "FE1.BIN", "FE2.BIN", "FE3.BIN"};
  std::string files;
  int downloadable = 0;
  // The first call loads the tables and builds the indexes.
  compat.checkCompatibility(vehicle, systems, hard, soft, fsavs, files, downloadable);
  if (downloadable != 1) state.SkipWithError(("unexpected verdict: " + files).c_str());
  for (auto _ : state) {
    compat.checkCompatibility(vehicle, systems, hard, soft, fsavs, files, downloadable);
    benchmark::DoNotOptimize(files);
  }
}
BENCHMARK(BM_CheckCompatibility)->Arg(1000)->Arg(1000000)->Unit(benchmark::kMicrosecond);

}  // namespace
