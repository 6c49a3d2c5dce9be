// The lookups of the tool's table (tools/vantorel/LookupTable.h) through the
// C interface (VantorelC.h): for each, the functions it calls and adapters
// that call them with the entry's Values, as the entry calls its method.
//
//   const CLookup* lookup = FindCLookup("BdD_Bureau::getVehicule");
//   std::vector<Value> values(2);
//   values[0].text = "0A";
//   CallOutcome outcome = lookup->call(databaseDirectory, values);
//   // outcome.status: the function's result; values[1].text: the name
//
// A lookup that returns a text (BdD_JDD) gets it in outcome.text, with the
// function's own result (1 when it ran) in outcome.status.
//
// The values are passed as a program passes its own (VantorelCCall.h). When
// one of the program's allocations fails (under an allocation-failure
// sweep), the call ends with the outcome CallerOutOfMemory() recognizes,
// whether the C functions ran or not.
#ifndef VANTOREL_TESTING_CAPI_CLOOKUPTABLE_H_
#define VANTOREL_TESTING_CAPI_CLOOKUPTABLE_H_

#include <string>
#include <vector>

#include "LookupTable.h"
#include "VantorelCCall.h"

// A handle of the C interface, opened and closed through its class's functions.
class CInstance {
 public:
  virtual ~CInstance() = default;
  virtual int open(const std::string& path) = 0;
  virtual int close() = 0;
};

// Puts a fresh handle into the state a call needs, as PrepareInstance does
// an instance of the class; false when it could not.
using PrepareHandle = bool (*)(CInstance& instance, const void* context);

struct CLookup {
  const char* name;                          // the entry's name in the tool's table
  std::vector<std::string> functions;        // the C functions it calls, in order
  std::vector<vantorel_c_call::Kind> kinds;  // their parameters after the handle, in order
  // Makes a handle, opens it on the directory, calls the functions with one
  // Value per parameter of the entry (outputs written back), destroys it.
  CallOutcome (*call)(const std::string& database, std::vector<Value>& values);
  // The same on a handle that `prepare` readied instead of opening it.
  CallOutcome (*callPrepared)(PrepareHandle prepare, const void* context,
                              std::vector<Value>& values);
};

// Whether `outcome` is that of a call whose caller ran out of memory.
bool CallerOutOfMemory(const CallOutcome& outcome);

// One per entry of the tool's table, in its order.
const std::vector<CLookup>& CLookupTable();
// The lookup of that name, or nullptr.
const CLookup* FindCLookup(const std::string& name);

#endif  // VANTOREL_TESTING_CAPI_CLOOKUPTABLE_H_
