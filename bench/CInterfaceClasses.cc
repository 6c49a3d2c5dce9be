// The benchmarks of CInterfaceLookups.h through the classes of
// VantorelClasses.h, as an application built with another compiler calls
// them: each method converts its strings and lists to the C interface's and
// copies the outputs back into its own.
#include "VantorelClasses.h"

#include <iterator>

#include "CInterfaceLookups.h"

void ClassesGetVehiculeKeptOpen(benchmark::State& state) {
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

void ClassesGetVehiculeFreshObject(benchmark::State& state) {
  std::string name;
  std::size_t next = 0;
  for (auto _ : state) {
    BdD_Bureau bureau;
    bureau.open(SampleDatabase());
    benchmark::DoNotOptimize(bureau.getVehicule(kVehicleCodes[next], name));
    next = (next + 1) % kVehicleCount;
  }
}

void ClassesCheckCompatibility(benchmark::State& state) {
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

void ClassesGetListePays(benchmark::State& state) {
  BdD_PaysPlt countries;
  countries.open(SampleDatabase());
  StringArray list;
  for (auto _ : state) countries.getListePays(list);
  if (list.size() != kCountries) state.SkipWithError("wrong answer");
}
