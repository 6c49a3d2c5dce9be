// The numbers of NumberText.h as trace messages.
#include "NumberText.h"
#include "Trace.h"

namespace {

// Turns each number form into one NUL-ended message on the stack, through a shared template.
template <class Number>
void TraceNumber(Number number) {
  if (!TraceListened()) return;
  NumberChars text;
  // The returned length is the terminator's index: -5 writes two characters, so data[2].
  text.data[WriteNumber(number, text)] = '\0';
  TraceMessage(text.data);
}

}  // namespace

void TraceMessage(DecimalNumber number) {
  TraceNumber(number);
}

void TraceMessage(IntegerPart number) {
  TraceNumber(number);
}

void TraceMessage(TwoDecimals number) {
  TraceNumber(number);
}
