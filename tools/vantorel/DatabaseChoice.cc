/*
 * Settles the one database directory a command works on and proves that it can be listed before
 * the command goes on. CommandDirectory reduces the command line to at most one given directory
 * and hands it to ResolveDatabase, which fills a Database from the first source that applies. The
 * source text recorded there is quoted in the error message and also decides its closing advice.
 * The Database then turns paths, alone or inside engine texts, into displayable form.
 */
#include "DatabaseChoice.h"

#include <cstdlib>
#include <filesystem>
#include <vector>

#include "Console.h"
#include "Keldial.h"
#include "Output.h"

// The extern declarations in the header give these constants external linkage; a const at
// namespace scope would otherwise be local to this source.
const char kSetupVariable[] = "VANTOREL_SETUP";
const char kPathKey[] = "PathBdDMoteur=";

namespace {

// Where the sample database is: installed beside the program, else in the
// source tree the program was built from.
std::optional<std::string> SampleDatabase() {
  std::vector<std::string> candidates;
  const std::string program = ProgramDirectory();
  std::string installed;
  // The program directory is joined as one that already ends in a separator: "/opt/bin/" leads to
  // "/opt/bin/../share/vantorel/engine-db".
  if (!program.empty() && NativePath(program + ".." + kPathSeparator + "share" + kPathSeparator +
                                         "vantorel" + kPathSeparator + "engine-db",
                                     installed)) {
    candidates.push_back(installed);
  }
  candidates.push_back(VANTOREL_SOURCE_SAMPLE_DATABASE);
  for (const std::string& candidate : candidates) {
    std::vector<std::string> names;
    std::string reason;
    // Being listable is the whole test, and the order of the candidates decides: the installed
    // copy wins over the source tree.
    if (ListDirectory(candidate, names, reason)) return candidate;
  }
  return std::nullopt;
}

// false, with `error`, when VANTOREL_SETUP names no set-up file: the tool
// would otherwise answer silently from another database.
bool SetupVariableFits(std::string& error) {
  const char* named = std::getenv(kSetupVariable);
  // An empty variable counts as unset.
  if (named == nullptr || *named == '\0') return true;
  std::error_code failure;
  const std::filesystem::file_status status = std::filesystem::status(named, failure);
  if (std::filesystem::is_regular_file(status)) return true;
  error = std::string(kSetupVariable) + " names " + DisplayPath(named) + ", which " +
          (std::filesystem::exists(status) ? "is not a file" : "does not exist") +
          "; name the set-up file, or unset it";
  return false;
}

}  // namespace

std::string Database::shown() const {
  return DisplayPath(native);
}

std::string Database::ShownText(const std::string& text, bool raw) const {
  std::vector<std::string> forms = {native};
  std::error_code failure;
  const std::string absolute = std::filesystem::absolute(native, failure).string();
  // The absolute form goes first because a relative one can be part of it: with "db" searched
  // first, "/data/db/T.csv" would be split after "/data/".
  if (!failure && absolute != native) forms.insert(forms.begin(), absolute);
  for (const std::string& form : forms) {
    // An empty form is skipped, since it would be found at 0 in any text and the recursion below
    // would never shorten the rest.
    const std::size_t at = form.empty() ? std::string::npos : text.find(form);
    if (at != std::string::npos) {
      return DisplayedMessage(text.substr(0, at), raw) + DisplayPath(form) +
             ShownText(text.substr(at + form.size()), raw);
    }
  }
  return DisplayedMessage(text, raw);
}

bool ResolveDatabase(const std::optional<std::string>& given, const char* givenBy,
                     Database& database, std::ostream& err, std::string& error) {
  // Comes before `given` is looked at, so a variable that names no file stops the command even
  // when a directory was given.
  if (!SetupVariableFits(error)) return false;
  if (given) {
    database.source = givenBy;
    if (!NativePath(*given, database.native)) {
      error = "the directory " + *given + " cannot be written in the system's code page";
      return false;
    }
  } else if (std::string configured; LoadSetupPath(kPathKey, "", configured) == 1) {
    // Once the set-up has an entry, the sample is no longer considered: an entry that cannot be
    // listed fails below.
    database.native = configured;
    database.source = "the set-up's PathBdDMoteur= entry";
    database.fromSetup = true;
  } else if (std::optional<std::string> sample = SampleDatabase()) {
    database.native = *sample;
    database.source = "the sample database";
    err << "vantorel: no --db and no PathBdDMoteur= in the set-up: using the sample database "
        << database.shown() << "\n";
  } else {
    error =
        "no database directory: the set-up has no PathBdDMoteur= entry and the sample database "
        "is not installed; pass --db DIR";
    return false;
  }
  std::vector<std::string> names;
  std::string reason;
  if (!ListDirectory(database.native, names, reason)) {
    // The advice depends on the exact text "given by --db", which CommandDirectory passes too;
    // change it in both places, or a bad --db directory gets the advice meant for a positional
    // one.
    error = "cannot read the database directory " + database.shown() + " (" + database.source +
            "): " + reason +
            (database.fromSetup                            ? "; correct the set-up or pass --db DIR"
             : given && database.source != "given by --db" ? "; give an engine database directory"
                                                           : "; pass --db DIR with an engine "
                                                             "database directory");
    return false;
  }
  return true;
}

bool CommandDirectory(const CommandLine& line, const char* command, Database& database,
                      std::ostream& err, std::string& error) {
  // The first word is the command itself, so two words mean one directory.
  if (line.words.size() > 2) {
    error = std::string(command) + " takes one directory: vantorel " + command + " DIR";
    return false;
  }
  const bool positional = line.words.size() == 2;
  if (positional && line.options.database) {
    error = std::string("give the directory once: vantorel ") + command +
            " DIR, or vantorel --db DIR " + command;
    return false;
  }
  // Kept in a named string so that the pointer from c_str() stays valid during the call;
  // ResolveDatabase copies the text into database.source.
  const std::string givenTo = std::string("given to ") + command;
  return ResolveDatabase(
      positional ? std::optional<std::string>(line.words[1]) : line.options.database,
      positional ? givenTo.c_str() : "given by --db", database, err, error);
}
