// The resident memory of a benchmark program, as the system counts it
// (Linux: VmRSS and VmHWM of /proc/self/status): every page in use,
// whether it came from operator new or from a block that the engine maps
// of its own (tables/Memory.h), and none that was only reserved.
//
//   const double before = ResidentBytes();
//   ResetResidentPeak();
//   Work();
//   const double peak = ResidentPeakBytes() - before;
#ifndef VANTOREL_BENCH_RESIDENTMEMORY_H_
#define VANTOREL_BENCH_RESIDENTMEMORY_H_

#include <malloc.h>

#include <cstdlib>
#include <fstream>
#include <string>

// A field of /proc/self/status ("VmRSS", "VmHWM") in bytes; 0 when there
// is none.
inline double StatusBytes(const std::string& field) {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.compare(0, field.size() + 1, field + ":") == 0) {
      return std::atof(line.c_str() + field.size() + 1) * 1024;
    }
  }
  return 0;
}

// Resident memory now, memory that the allocator holds free given back
// first, so that what is in use shows.
inline double ResidentBytes() {
  malloc_trim(0);
  return StatusBytes("VmRSS");
}

// The peak of resident memory since the last ResetResidentPeak.
inline double ResidentPeakBytes() {
  return StatusBytes("VmHWM");
}

// Sets the peak of resident memory back to what is resident now.
inline void ResetResidentPeak() {
  std::ofstream("/proc/self/clear_refs") << "5";
}

#endif  // VANTOREL_BENCH_RESIDENTMEMORY_H_
