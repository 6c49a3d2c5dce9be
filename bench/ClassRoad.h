// The benchmarks of a road through classes (CInterfaceLookups.h), one
// source for both: compiled once against the exported classes and once
// against the classes over the C interface (VantorelClasses.h), each time
// into the namespace that VANTOREL_CLASS_ROAD names.
//
//   #define VANTOREL_CLASS_ROAD exported_classes
//   #include "ClassRoad.h"    // exported_classes::GetVehiculeKeptOpen, ...
#ifndef VANTOREL_BENCH_CLASSROAD_H_
#define VANTOREL_BENCH_CLASSROAD_H_

#include <iterator>
#include <string>

#include "CInterfaceLookups.h"

namespace VANTOREL_CLASS_ROAD {

void GetVehiculeKeptOpen(benchmark::State& state) {
  BdD_Bureau bureau;
  bureau.open(SampleDatabase());
  std::string name;
  std::size_t next = 0;
  int wrong = 0;
  for (auto _ : state) {
    wrong += bureau.getVehicule(kVehicleCodes[next], name) != Found(next);
    next = (next + 1) % kVehicleCount;
  }
  if (wrong != 0) state.SkipWithError("wrong answers");
}

void GetVehiculeFreshObject(benchmark::State& state) {
  std::string name;
  std::size_t next = 0;
  for (auto _ : state) {
    BdD_Bureau bureau;
    bureau.open(SampleDatabase());
    benchmark::DoNotOptimize(bureau.getVehicule(kVehicleCodes[next], name));
    next = (next + 1) % kVehicleCount;
  }
}

void CheckCompatibility(benchmark::State& state) {
  BdD_Compatibilite compatibility;
  compatibility.open(SampleDatabase());
  const StringArray ecus(std::begin(kCheckEcus), std::end(kCheckEcus));
  const StringArray hardware(std::begin(kCheckHardware), std::end(kCheckHardware));
  const StringArray software(std::begin(kCheckSoftware), std::end(kCheckSoftware));
  const StringArray fsavs(std::begin(kCheckFsavs), std::end(kCheckFsavs));
  std::string files;
  int downloadable = 0;
  for (auto _ : state) {
    compatibility.checkCompatibility(kCheckVehicle, ecus, hardware, software, fsavs, files,
                                     downloadable);
  }
  if (files != kCheckFiles) state.SkipWithError("wrong answer");
}

void GetListePays(benchmark::State& state) {
  BdD_PaysPlt countries;
  countries.open(SampleDatabase());
  StringArray list;
  for (auto _ : state) countries.getListePays(list);
  if (list.size() != kCountries) state.SkipWithError("wrong answer");
}

}  // namespace VANTOREL_CLASS_ROAD

#endif  // VANTOREL_BENCH_CLASSROAD_H_
