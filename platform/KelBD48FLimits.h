// KelBD48FLimits: the engine's limits on a table file, part of its
// interface so that tools checking a database apply the ones the engine
// applies. A file with more columns, a longer field or a longer record (its
// line end included), in bytes of the file, makes its queries fail.
//
//   if (header.size() > KelBD48F_kMaxColumns) { /* no query can read it */ }
#ifndef VANTOREL_PLATFORM_KELBD48FLIMITS_H_
#define VANTOREL_PLATFORM_KELBD48FLIMITS_H_

#include <cstddef>

constexpr std::size_t KelBD48F_kMaxColumns = 1000;
constexpr std::size_t KelBD48F_kMaxFieldBytes = std::size_t{16} << 20;
constexpr std::size_t KelBD48F_kMaxRecordBytes = std::size_t{32} << 20;

#endif  // VANTOREL_PLATFORM_KELBD48FLIMITS_H_
