#include "CallCapture.h"

#include "Output.h"

CallCapture::CallCapture(const Options& options, std::ostream& err) : options_(options), err_(err) {
  if (options.trace) Vantorel_SetTraceSink(&CallCapture::OnTrace, this);
  KelBD48F_SetObserver(&CallCapture::OnEngine, this);
}

CallCapture::~CallCapture() {
  if (options_.trace) Vantorel_SetTraceSink(nullptr, nullptr);
  KelBD48F_SetObserver(nullptr, nullptr);
}

void CallCapture::Finish() {
  if (!pending_.empty()) Line(pending_);
  pending_.clear();
  TakeOutcome();
}

void CallCapture::OnTrace(const char* message, void* context) {
  auto* self = static_cast<CallCapture*>(context);
  self->pending_ += message;
  for (std::size_t end; (end = self->pending_.find('\n')) != std::string::npos;) {
    std::string line = self->pending_.substr(0, end);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    self->Line(line);
    self->pending_.erase(0, end + 1);
  }
}

void CallCapture::Line(const std::string& line) {
  traceLines.push_back(line);
  if (!options_.json) err_ << DisplayedMessage(line, options_.raw) << "\n";
}

// The engine tells of a call before making it, so a query's outcome is
// known at the engine's next event (the query object's destruction at the
// latest) or at the end of the call.
void CallCapture::OnEngine(KelEvent event, const char* text, void* context) {
  auto* self = static_cast<CallCapture*>(context);
  self->TakeOutcome();
  if (event != KelEvent::ExecQuery) return;
  self->running_ = text;
  self->awaiting_ = true;
  self->queries.push_back(text);
  if (self->options_.sql && !self->options_.json) {
    self->err_ << "SQL: " << Displayed(text, self->options_.raw) << "\n";
  }
}

void CallCapture::TakeOutcome() {
  if (!awaiting_) return;
  awaiting_ = false;
  const std::string error = KelBD48F_LastErrorText();
  if (!error.empty()) failures.push_back({running_, error});
}
