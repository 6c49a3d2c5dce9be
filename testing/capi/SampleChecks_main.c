// The sample checks (SampleChecks.h) as a C program of the platform's C
// compiler: `c_sample_checks DATABASE`, exit status 0 when all passed.
#include <stdio.h>
#include <string.h>

#include "SampleChecks.h"

static void PrintFailure(const char* check, void* context) {
  (void)context;
  fprintf(stderr, "failed: %s\n", check);
}

int main(int argc, char** argv) {
  int failed;
  if (argc != 2) {
    fprintf(stderr, "usage: %s DATABASE\n", argv[0]);
    return 2;
  }
  failed = RunSampleChecks(argv[1], (uint32_t)strlen(argv[1]), PrintFailure, NULL);
  if (failed != 0) {
    fprintf(stderr, "%d sample checks failed\n", failed);
    return 1;
  }
  return 0;
}
