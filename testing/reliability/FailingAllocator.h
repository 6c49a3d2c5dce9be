// A replacement of the global operator new and new[] (throwing and nothrow
// forms) for the program that links it: counts the blocks alive and their
// bytes, and fails, on demand, exactly one allocation, the N-th from the
// moment it is armed, or every allocation that would make the bytes alive
// more than a limit (a process whose address space is nearly full). A
// failing throwing form throws std::bad_alloc, a failing nothrow form
// returns nullptr.
//
//   const long before = LiveAllocations();
//   FailNthAllocation(3);
//   RunSomething();                        // its third allocation fails
//   const bool hit = StopFailingAllocations();  // false: fewer than three
//
// The replacement reaches the shared libraries of the program where symbols
// are resolved process-wide (ELF platforms); on Windows each DLL keeps its
// own operator new, see AllocationReachesLibraries().
#ifndef VANTOREL_TESTING_RELIABILITY_FAILINGALLOCATOR_H_
#define VANTOREL_TESTING_RELIABILITY_FAILINGALLOCATOR_H_

// Blocks from operator new / new[] not yet deleted.
long LiveAllocations();
// Allocations made since the program started.
long AllocationCount();
// The `n`-th allocation from now (1 for the next one) fails.
void FailNthAllocation(long n);
// Stops failing; true when the armed allocation was reached (and failed).
bool StopFailingAllocations();
// Bytes of the blocks alive, and the most there were since the last
// ResetPeakBytes.
long long LiveBytes();
long long PeakBytes();
void ResetPeakBytes();
// Allocations that would make LiveBytes() more than `bytes` fail, until
// the limit is set again; 0: no limit.
void LimitLiveBytes(long long bytes);
// Whether the replacement serves the allocations that the shared libraries
// make.
constexpr bool AllocationReachesLibraries() {
#if defined(_WIN32)
  return false;
#else
  return true;
#endif
}

#endif  // VANTOREL_TESTING_RELIABILITY_FAILINGALLOCATOR_H_
