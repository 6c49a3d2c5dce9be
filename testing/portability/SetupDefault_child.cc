// Child program of SetupDefault_test: looks up the key argv[1] in the set-up
// and writes the value to the file argv[2]. Exits with LoadSetupPath's result
// (1 found, 0 not), or 2 on a usage or output error.
#include <cstdio>
#include <string>

#include "Keldial.h"

int main(int argc, char** argv) {
  if (argc != 3) return 2;
  std::string value;
  const int found = LoadSetupPath(argv[1], "default", value);
  std::FILE* out = std::fopen(argv[2], "wb");
  if (out == nullptr) return 2;
  const bool written = std::fwrite(value.data(), 1, value.size(), out) == value.size();
  return std::fclose(out) == 0 && written ? found : 2;
}
