#include "Command.h"

int Usage(std::ostream& err, const std::string& message) {
  err << "vantorel: " << message << "\n";
  return kExitUsage;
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
  style.form = options.json  ? RowForm::Json
               : options.csv ? RowForm::Csv
               : options.tsv ? RowForm::Tsv
                             : RowForm::Aligned;
  style.header = !options.noHeader;
  style.raw = options.raw;
  return style;
}
