// A set-up of the tool's own for the life of one lookup call.
//
//   SetupStandIn setup;
//   if (!database.fromSetup && !setup.Install(database.native, error)) return Usage(err, error);
//   entry.call(database.native, values);   // a private connection reads database.native too
#ifndef VANTOREL_TOOLS_VANTOREL_SETUPSTANDIN_H_
#define VANTOREL_TOOLS_VANTOREL_SETUPSTANDIN_H_

#include <filesystem>
#include <optional>
#include <string>

// While it exists, VANTOREL_SETUP names a set-up file of the tool's own whose
// PathBdDMoteur= is the database directory, so that a lookup that opens a
// private connection on the configured path (the compatibility check) reads
// the same database. The SCHEMNET= entry of the set-up in force is kept.
class SetupStandIn {
 public:
  SetupStandIn() = default;
  SetupStandIn(const SetupStandIn&) = delete;
  SetupStandIn& operator=(const SetupStandIn&) = delete;
  ~SetupStandIn();

  // false, with `error`, when the set-up file cannot be made.
  bool Install(const std::string& directory, std::string& error);
  // Makes VANTOREL_SETUP name this set-up file again, after another
  // stand-in has named its own.
  void Use() const;

 private:
  std::filesystem::path folder_;
  std::filesystem::path file_;
  std::optional<std::string> previous_;
};

#endif  // VANTOREL_TOOLS_VANTOREL_SETUPSTANDIN_H_
