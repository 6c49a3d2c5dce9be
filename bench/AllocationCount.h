// Every allocation of a benchmark program counted, through a replaced global
// operator new (AllocationCount.cc, linked into the program), so that
// nothing the code measured does escapes the count.
//
//   const std::size_t before = LiveBytes();
//   ResetPeakBytes();
//   Work();
//   const std::size_t peak = PeakBytes() - before;
#ifndef VANTOREL_BENCH_ALLOCATIONCOUNT_H_
#define VANTOREL_BENCH_ALLOCATIONCOUNT_H_

#include <cstddef>

// Bytes allocated and not yet freed (as malloc_usable_size counts them).
std::size_t LiveBytes();
// The most that LiveBytes() has been since the last ResetPeakBytes().
std::size_t PeakBytes();
// Starts a new peak from LiveBytes().
void ResetPeakBytes();

#endif  // VANTOREL_BENCH_ALLOCATIONCOUNT_H_
