// What the C interface benchmark (CInterface_benchmark.cc) times on each
// road to a lookup, and the benchmarks of the road through the classes over
// the C interface (VantorelClasses.h), which are compiled in a file of their
// own (CInterfaceClasses.cc): those classes and the exported classes of the
// same names cannot meet in one file.
#ifndef VANTOREL_BENCH_CINTERFACELOOKUPS_H_
#define VANTOREL_BENCH_CINTERFACELOOKUPS_H_

#include <benchmark/benchmark.h>

#include <cstddef>
#include <string>

// The sample database of the source tree.
inline const std::string& SampleDatabase() {
  static const std::string database = VANTOREL_SOURCE_SAMPLE_DATABASE;
  return database;
}

// getVehicule walks these codes, five vehicles and one missing.
constexpr const char* kVehicleCodes[] = {"0A", "1B", "2C", "3D", "4E", "ZZ"};
constexpr std::size_t kVehicleCount = sizeof kVehicleCodes / sizeof kVehicleCodes[0];
// 1 when getVehicule finds kVehicleCodes[i], else 0.
inline int Found(std::size_t i) {
  return i < 5 ? 1 : 0;
}

// checkCompatibility: the sample's first scenario (two files to download).
constexpr const char* kCheckVehicle = "A71";
constexpr const char* kCheckEcus[] = {"INJ", "BSI"};
constexpr const char* kCheckHardware[] = {"9661234580", "9657123480"};
constexpr const char* kCheckSoftware[] = {"0512", "0230"};
constexpr const char* kCheckFsavs[] = {"F71INJ.S05", "F71BSI.S02"};
constexpr const char* kCheckFiles = "INJ_A71_L07.bin|BSI_A71_L04.bin|";

// getListePays: the six countries of the sample.
constexpr std::size_t kCountries = 6;

// The same benchmarks through the classes over the C interface
// (CInterfaceClasses.cc).
namespace classes_over_c {
void GetVehiculeKeptOpen(benchmark::State& state);
void GetVehiculeFreshObject(benchmark::State& state);
void CheckCompatibility(benchmark::State& state);
void GetListePays(benchmark::State& state);
}  // namespace classes_over_c

#endif  // VANTOREL_BENCH_CINTERFACELOOKUPS_H_
