#include "Hash.h"

#include <chrono>
#include <random>

namespace kelbd48f {

namespace {

// splitmix64's finaliser: folds a source of entropy into a key word.
std::uint64_t Mixed(std::uint64_t x) {
  x ^= x >> 30;
  x *= 0xbf58476d1ce4e5b9ULL;
  x ^= x >> 27;
  x *= 0x94d049bb133111ebULL;
  return x ^ (x >> 31);
}

}  // namespace

// The system's random source, folded with the clock and with where this
// process's code and stack lie: should random_device be weak on a platform
// (older MinGW runtimes gave a fixed sequence), the key still differs from
// one process to the next.
HashKey RandomHashKey() {
  std::uint64_t words[2] = {0, 0};
  try {
    std::random_device device;
    for (std::uint64_t& word : words) {
      word = static_cast<std::uint64_t>(device()) << 32 | device();
    }
  } catch (...) {
    // No random device: the other sources alone.
  }
  const char here = 0;
  const std::uint64_t clock = static_cast<std::uint64_t>(
      std::chrono::high_resolution_clock::now().time_since_epoch().count());
  const std::uint64_t places = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(&here)) ^
                               static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(&Mixed))
                                   << 17;
  return HashKey{Mixed(words[0] ^ clock), Mixed(words[1] ^ places ^ Mixed(clock))};
}

}  // namespace kelbd48f
