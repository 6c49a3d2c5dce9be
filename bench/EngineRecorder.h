// EngineRecorder: what the engine was asked while it exists, through its
// observer: the SQL texts, in order, and the paths that handles were set to.
//
//   EngineRecorder recorder;
//   lookup.run();
//   ReplayInSqlite(recorder.queries);
#ifndef VANTOREL_BENCH_ENGINERECORDER_H_
#define VANTOREL_BENCH_ENGINERECORDER_H_

#include <string>
#include <vector>

#include "KelBD48F.h"

class EngineRecorder {
 public:
  EngineRecorder() { KelBD48F_SetObserver(Receive, this); }
  ~EngineRecorder() { KelBD48F_SetObserver(nullptr, nullptr); }
  EngineRecorder(const EngineRecorder&) = delete;
  EngineRecorder& operator=(const EngineRecorder&) = delete;
  std::vector<std::string> queries;
  std::vector<std::string> paths;

 private:
  static void Receive(KelEvent event, const char* text, void* context) {
    auto* recorder = static_cast<EngineRecorder*>(context);
    if (event == KelEvent::ExecQuery) recorder->queries.push_back(text);
    if (event == KelEvent::SetChemin || event == KelEvent::SetCheminPrive) {
      recorder->paths.push_back(text);
    }
  }
};

#endif  // VANTOREL_BENCH_ENGINERECORDER_H_
