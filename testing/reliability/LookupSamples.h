// Inputs for every lookup of the tool's table (tools/vantorel/LookupTable.h):
// for a lookup listed in LookupSamples.cc, arguments that find a row on the
// sample database (sample/engine-db), written as on the tool's command line;
// for any other, "X" for each text, 1 for each number and { "X" } for each
// list, so that a lookup added to the table is covered before its sample is
// written.
//
//   for (const LookupEntry& entry : LookupTable()) {
//     std::vector<Value> values;
//     ASSERT_TRUE(SampleInputs(entry, values, error)) << error;
//     entry.call(SampleDatabase(), values);
//   }
#ifndef VANTOREL_TESTING_RELIABILITY_LOOKUPSAMPLES_H_
#define VANTOREL_TESTING_RELIABILITY_LOOKUPSAMPLES_H_

#include <string>
#include <vector>

#include "LookupTable.h"

// The sample database of the source tree.
std::string SampleDatabase();

// One Value per parameter of `entry`, the inputs set as above, the outputs
// as the tool starts them. false, with `error` saying why, when the sample
// arguments do not bind to the lookup's parameters.
bool SampleInputs(const LookupEntry& entry, std::vector<Value>& values, std::string& error);

// Whether LookupSamples.cc has arguments for the lookup of that name.
bool HasSample(const std::string& name);

#endif  // VANTOREL_TESTING_RELIABILITY_LOOKUPSAMPLES_H_
