// Watches one lookup call or query: its trace, cut into lines (the messages
// of a line joined), the SQL texts sent to the engine, and the queries that
// did not run.
//
//   {
//     CallCapture capture(options, err);
//     outcome = entry.call(database.native, values);
//     capture.Finish();
//     failures = capture.failures;
//   }
#ifndef VANTOREL_TOOLS_VANTOREL_CALLCAPTURE_H_
#define VANTOREL_TOOLS_VANTOREL_CALLCAPTURE_H_

#include <ostream>
#include <string>
#include <vector>

#include "CommandLine.h"
#include "KelBD48F.h"
#include "VantorelApi.h"

// A query of a lookup that did not run.
struct FailedQuery {
  std::string sql;
  std::string error;
};

// While it exists, it is the trace sink (with options.trace) and the engine's
// observer. Trace lines and SQL texts (with options.sql) are written on
// `err` as they come unless they are wanted in the JSON output (options.json).
class CallCapture {
 public:
  CallCapture(const Options& options, std::ostream& err);
  ~CallCapture();
  CallCapture(const CallCapture&) = delete;
  CallCapture& operator=(const CallCapture&) = delete;

  // After the call: the last trace line, even without its line end, and
  // the outcome of the last query.
  void Finish();

  StringArray traceLines;
  StringArray queries;  // every SQL text sent to the engine, in order
  std::vector<FailedQuery> failures;

 private:
  static void OnTrace(const char* message, void* context);
  void Line(const std::string& line);
  static void OnEngine(KelEvent event, const char* text, void* context);
  void TakeOutcome();

  const Options options_;
  std::ostream& err_;
  std::string pending_;
  std::string running_;
  bool awaiting_ = false;
};

#endif  // VANTOREL_TOOLS_VANTOREL_CALLCAPTURE_H_
