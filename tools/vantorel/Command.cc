/*
 * Holds what the commands share: reporting usage errors, checking the options given and choosing
 * the form of rows. Usage writes a message on the stream and, while a UsageMessages object is
 * attached to that stream, also adds it to the caller's list. The list travels in a private slot
 * of the stream, so functions that are handed only the stream need no further parameter.
 */
#include "Command.h"

namespace {

// Where a stream keeps the list of UsageMessages (std::ios_base::pword).
int UsageSlot() {
  // xalloc hands out a new index at each call, so it must run once for Usage and UsageMessages to
  // meet in the same slot.
  static const int slot = std::ios_base::xalloc();
  return slot;
}

}  // namespace

int Usage(std::ostream& err, const std::string& message) {
  err << "vantorel: " << message << "\n";
  // The slot is null on a stream that has no UsageMessages attached.
  if (void* kept = err.pword(UsageSlot())) {
    static_cast<std::vector<std::string>*>(kept)->push_back(message);
  }
  return kExitUsage;
}

UsageMessages::UsageMessages(std::ostream& err, std::vector<std::string>& messages) : err_(err) {
  err_.pword(UsageSlot()) = &messages;
}

UsageMessages::~UsageMessages() {
  // The slot is cleared, not set back to an earlier list, so a stream takes one such object at a
  // time.
  err_.pword(UsageSlot()) = nullptr;
}

std::string JsonErrors(const std::vector<std::string>& texts) {
  std::string list = "[";
  for (std::size_t i = 0; i < texts.size(); ++i) {
    list += (i ? ", " : "") + std::string("{\"error\": ") + JsonString(texts[i]) + "}";
  }
  return list + "]";
}

bool OptionsFit(const std::string& shownName, const std::vector<const char*>& allowed,
                const Options& options, std::ostream& err) {
  std::string taken;
  for (const char* option : allowed) taken += (taken.empty() ? "" : ", ") + std::string(option);
  for (const std::string& given : options.given) {
    bool fits = false;
    for (const char* option : allowed) fits = fits || given == option;
    if (!fits) {
      Usage(err, given + " does nothing for " + shownName +
                     (taken.empty() ? " (it takes no option)" : " (it takes " + taken + ")"));
      return false;
    }
  }
  // Each bool adds 0 or 1, so --json with --csv gives 2 and is refused.
  const int forms = options.json + options.csv + options.tsv + options.value;
  if (forms > 1) {
    Usage(err, "choose one output form: --json, --csv, --tsv or --value");
    return false;
  }
  if (options.noHeader && options.json) {
    Usage(err, "--no-header does nothing with --json");
    return false;
  }
  if (options.value && (options.trace || options.sql)) {
    Usage(err, "--value prints the values alone; leave out --trace and --sql, or use --json");
    return false;
  }
  return true;
}

RowStyle RowStyleOf(const Options& options) {
  RowStyle style;
  // The order of these tests matters only if several forms are set, which OptionsFit refuses.
  style.form = options.json    ? RowForm::Json
               : options.csv   ? RowForm::Csv
               : options.tsv   ? RowForm::Tsv
               : options.value ? RowForm::Value
                               : RowForm::Aligned;
  style.header = !options.noHeader;
  style.raw = options.raw;
  return style;
}
