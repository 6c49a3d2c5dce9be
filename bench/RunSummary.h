// RunSummary: the console reporter of the benchmark programs, keeping each
// run's time and counters so that a program can print its ratios after the
// runs.
//
//   RunSummary summary;
//   benchmark::RunSpecifiedBenchmarks(&summary);
//   std::printf("%.2f\n", summary.Time("SqliteFresh/OneKey/1000") /
//                             summary.Time("Engine/OneKey/1000"));
#ifndef VANTOREL_BENCH_RUNSUMMARY_H_
#define VANTOREL_BENCH_RUNSUMMARY_H_

#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

class RunSummary : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      times_[run.benchmark_name()] = run.GetAdjustedRealTime() * NanosecondsPer(run.time_unit);
      for (const auto& [name, counter] : run.counters) {
        counters_[run.benchmark_name() + ":" + name] = counter.value;
      }
    }
    ConsoleReporter::ReportRuns(runs);
  }

  // Nanoseconds per iteration of the run `name` (the median of repeated
  // runs where there are repetitions); 0 for a run that did not happen.
  double Time(const std::string& name) const {
    auto found = times_.find(name + "_median");
    if (found == times_.end()) found = times_.find(name);
    return found == times_.end() ? 0 : found->second;
  }

  // Counter `counter` of the run `name`, the median where there is one.
  double Counter(const std::string& name, const std::string& counter) const {
    auto found = counters_.find(name + "_median:" + counter);
    if (found == counters_.end()) found = counters_.find(name + ":" + counter);
    return found == counters_.end() ? 0 : found->second;
  }

 private:
  static double NanosecondsPer(benchmark::TimeUnit unit) {
    switch (unit) {
      case benchmark::kSecond:
        return 1e9;
      case benchmark::kMillisecond:
        return 1e6;
      case benchmark::kMicrosecond:
        return 1e3;
      default:
        return 1;
    }
  }

  std::map<std::string, double> times_;
  std::map<std::string, double> counters_;
};

// The main function of a benchmark program: runs the benchmarks that the
// command line selects, then `summarize` with their figures. 1 for an
// unknown argument.
inline int RunBenchmarks(int argc, char** argv, void (*summarize)(const RunSummary& run)) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  RunSummary summary;
  benchmark::RunSpecifiedBenchmarks(&summary);
  summarize(summary);
  benchmark::Shutdown();
  return 0;
}

#endif  // VANTOREL_BENCH_RUNSUMMARY_H_
