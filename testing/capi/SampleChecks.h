// SampleChecks: lookups of every subsystem through the C interface on the
// sample database (sample/engine-db), each answer compared with the one
// sample/README.md gives: strings and numbers in and out, string arrays in
// and out, the compatibility check, the two steps of a flag, outputs passed
// back as inputs, a closed handle, a misused call and the trace sink.
//
//   int failures = RunSampleChecks(directory, size, PrintFailure, NULL);
//
// Written in C without the C library, so that a program linked with nothing
// but the C interface and kernel32 runs it as a program built with any
// compiler would.
#ifndef VANTOREL_TESTING_CAPI_SAMPLECHECKS_H_
#define VANTOREL_TESTING_CAPI_SAMPLECHECKS_H_

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

// Called with the name of each check that failed.
typedef void (*SampleFailure)(const char* check, void* context);

// Runs every check on the database `directory` (`size` bytes); the number
// of checks that failed, 0 when all passed.
int RunSampleChecks(const char* directory, uint32_t size, SampleFailure failure, void* context);

#ifdef __cplusplus
}  // extern "C"
#endif

#endif  // VANTOREL_TESTING_CAPI_SAMPLECHECKS_H_
