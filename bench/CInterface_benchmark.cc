// A lookup through the C interface (VantorelC.h) against the same lookup
// through its exported class, side by side in one run, on the sample
// database (tables of a few rows, where the engine's part is smallest and
// the interface's cost weighs most). Three roads to each lookup:
//   Class    the exported class, as a program of the library's toolchain calls it;
//   C        the C function, its outputs read where the handle keeps them;
//   Classes  the classes of VantorelClasses.h over the C functions, each
//            output copied into the program's own strings and lists.
// The lookups: BdD_Bureau::getVehicule on an object kept open, and on an
// object made, opened, asked once and destroyed per call, from one thread
// and from 8; checkCompatibility (string arrays in); getListePays (a string
// array out). After the runs a summary prints each road's time over the
// class's, the target being at most 1.2.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include "BdD_Bureau.h"
#include "BdD_Compatibilite.h"
#include "BdD_PaysPlt.h"
#include "CInterfaceLookups.h"
#include "RunSummary.h"
#include "VantorelC.h"

#define VANTOREL_CLASS_ROAD exported_classes
#include "ClassRoad.h"

namespace {

constexpr int kThreads = 8;

uint32_t Size(const char* text) {
  return static_cast<uint32_t>(std::strlen(text));
}

void CGetVehiculeKeptOpen(benchmark::State& state) {
  vantorel_BdD_Bureau* bureau = vantorel_BdD_Bureau_create();
  vantorel_BdD_Bureau_open(bureau, SampleDatabase().data(), Size(SampleDatabase().c_str()));
  const char* name = nullptr;
  uint32_t size = 0;
  std::size_t next = 0;
  int wrong = 0;
  for (auto _ : state) {
    wrong += vantorel_BdD_Bureau_getVehicule(bureau, kVehicleCodes[next], Size(kVehicleCodes[next]),
                                             &name, &size) != Found(next);
    next = (next + 1) % kVehicleCount;
  }
  vantorel_BdD_Bureau_destroy(bureau);
  if (wrong != 0) state.SkipWithError("wrong answers");
}

void CGetVehiculeFreshObject(benchmark::State& state) {
  std::size_t next = 0;
  for (auto _ : state) {
    // The name of the call before went with its handle: each call starts from "".
    const char* name = nullptr;
    uint32_t size = 0;
    vantorel_BdD_Bureau* bureau = vantorel_BdD_Bureau_create();
    vantorel_BdD_Bureau_open(bureau, SampleDatabase().data(), Size(SampleDatabase().c_str()));
    benchmark::DoNotOptimize(vantorel_BdD_Bureau_getVehicule(
        bureau, kVehicleCodes[next], Size(kVehicleCodes[next]), &name, &size));
    vantorel_BdD_Bureau_destroy(bureau);
    next = (next + 1) % kVehicleCount;
  }
}

void CCheckCompatibility(benchmark::State& state) {
  vantorel_BdD_Compatibilite* compatibility = vantorel_BdD_Compatibilite_create();
  vantorel_BdD_Compatibilite_open(compatibility, SampleDatabase().data(),
                                  Size(SampleDatabase().c_str()));
  const uint32_t ecuSizes[] = {Size(kCheckEcus[0]), Size(kCheckEcus[1])};
  const uint32_t hardwareSizes[] = {Size(kCheckHardware[0]), Size(kCheckHardware[1])};
  const uint32_t softwareSizes[] = {Size(kCheckSoftware[0]), Size(kCheckSoftware[1])};
  const uint32_t fsavSizes[] = {Size(kCheckFsavs[0]), Size(kCheckFsavs[1])};
  const char* files = nullptr;
  uint32_t filesSize = 0;
  int32_t downloadable = 0;
  for (auto _ : state) {
    vantorel_BdD_Compatibilite_checkCompatibility(
        compatibility, kCheckVehicle, Size(kCheckVehicle), kCheckEcus, ecuSizes, 2, kCheckHardware,
        hardwareSizes, 2, kCheckSoftware, softwareSizes, 2, kCheckFsavs, fsavSizes, 2, &files,
        &filesSize, &downloadable);
  }
  if (std::string(files, filesSize) != kCheckFiles) state.SkipWithError("wrong answer");
  vantorel_BdD_Compatibilite_destroy(compatibility);
}

void CGetListePays(benchmark::State& state) {
  vantorel_BdD_PaysPlt* countries = vantorel_BdD_PaysPlt_create();
  vantorel_BdD_PaysPlt_open(countries, SampleDatabase().data(), Size(SampleDatabase().c_str()));
  const char* const* items = nullptr;
  const uint32_t* sizes = nullptr;
  uint32_t count = 0;
  for (auto _ : state) vantorel_BdD_PaysPlt_getListePays(countries, &items, &sizes, &count);
  if (count != kCountries) state.SkipWithError("wrong answer");
  vantorel_BdD_PaysPlt_destroy(countries);
}

// Each run also keeps its fastest repetition: on a loaded machine the
// median of one road may meet a slow spell that the others missed.
void Roads(benchmark::internal::Benchmark* benchmark) {
  benchmark->ComputeStatistics("min", [](const std::vector<double>& times) {
    return *std::min_element(times.begin(), times.end());
  });
}

void Threaded(benchmark::internal::Benchmark* benchmark) {
  Roads(benchmark->Threads(1)->Threads(kThreads)->UseRealTime());
}

BENCHMARK(exported_classes::GetVehiculeKeptOpen)->Name("Class/getVehicule/KeptOpen")->Apply(Roads);
BENCHMARK(CGetVehiculeKeptOpen)->Name("C/getVehicule/KeptOpen")->Apply(Roads);
BENCHMARK(classes_over_c::GetVehiculeKeptOpen)->Name("Classes/getVehicule/KeptOpen")->Apply(Roads);
BENCHMARK(exported_classes::GetVehiculeFreshObject)
    ->Name("Class/getVehicule/FreshObject")
    ->Apply(Threaded);
BENCHMARK(CGetVehiculeFreshObject)->Name("C/getVehicule/FreshObject")->Apply(Threaded);
BENCHMARK(classes_over_c::GetVehiculeFreshObject)
    ->Name("Classes/getVehicule/FreshObject")
    ->Apply(Threaded);
BENCHMARK(exported_classes::CheckCompatibility)->Name("Class/checkCompatibility")->Apply(Roads);
BENCHMARK(CCheckCompatibility)->Name("C/checkCompatibility")->Apply(Roads);
BENCHMARK(classes_over_c::CheckCompatibility)->Name("Classes/checkCompatibility")->Apply(Roads);
BENCHMARK(exported_classes::GetListePays)->Name("Class/getListePays")->Apply(Roads);
BENCHMARK(CGetListePays)->Name("C/getListePays")->Apply(Roads);
BENCHMARK(classes_over_c::GetListePays)->Name("Classes/getListePays")->Apply(Roads);

// Each road over the class: medians, and in brackets the fastest
// repetitions' (the same as the medians without repetitions).
void PrintSummary(const RunSummary& run) {
  std::printf(
      "\nSummary (times over the class's from this run: median [fastest]; target <= 1.2)\n");
  const std::string fresh = "/getVehicule/FreshObject/real_time/threads:";
  for (const std::string& lookup :
       {std::string("/getVehicule/KeptOpen"), fresh + "1", fresh + std::to_string(kThreads),
        std::string("/checkCompatibility"), std::string("/getListePays")}) {
    const auto fastest = [&](const std::string& road) {
      const double time = run.Time(road + lookup + "_min");
      return time != 0 ? time : run.Time(road + lookup);
    };
    const double byClass = run.Time("Class" + lookup);
    std::printf(
        "%-42s class %6.0f ns [%6.0f]; C / class %4.2f [%4.2f]; classes over C / class %4.2f "
        "[%4.2f]\n",
        lookup.c_str() + 1, byClass, fastest("Class"), run.Time("C" + lookup) / byClass,
        fastest("C") / fastest("Class"), run.Time("Classes" + lookup) / byClass,
        fastest("Classes") / fastest("Class"));
  }
}

}  // namespace

int main(int argc, char** argv) {
  return RunBenchmarks(argc, argv, PrintSummary);
}
