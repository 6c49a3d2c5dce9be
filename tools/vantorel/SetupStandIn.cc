#include "SetupStandIn.h"

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <random>

#include "Console.h"
#include "DatabaseChoice.h"
#include "Keldial.h"

namespace {

// The other set-up entry that lookups read; kept when the tool stands in
// its own set-up for --db.
const char kSchematicsKey[] = "SCHEMNET=";

}  // namespace

SetupStandIn::~SetupStandIn() {
  if (folder_.empty()) return;
  SetProcessEnvironment(kSetupVariable, previous_ ? previous_->c_str() : nullptr);
  std::error_code ignored;
  std::filesystem::remove_all(folder_, ignored);
}

bool SetupStandIn::Install(const std::string& directory, std::string& error) {
  if (directory.find_first_of("\r\n") != std::string::npos) {
    error = "the database directory's name holds a line break, which a set-up cannot hold";
    return false;
  }
  std::string content = kPathKey + directory + "\n";
  std::string schematics;
  if (LoadSetupPath(kSchematicsKey, "", schematics) == 1) {
    content += kSchematicsKey + schematics + "\n";
  }
  // Taken first: the destructor puts it back as soon as folder_ is set.
  if (const char* previous = std::getenv(kSetupVariable)) previous_ = previous;
  std::error_code failure;
  const std::filesystem::path temporary = std::filesystem::temp_directory_path(failure);
  // The file goes into a folder that this call creates itself, for its
  // user only (creation fails when the name exists), so nothing another
  // user prepared in the shared temporary directory can stand in for it.
  std::random_device seed;
  const auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
  std::filesystem::path folder;
  for (int attempt = 0; !failure && attempt < 16 && folder.empty(); ++attempt) {
    const std::filesystem::path candidate =
        temporary / ("vantorel-setup-" + std::to_string(stamp) + "-" + std::to_string(seed()));
    if (MakePrivateDirectory(candidate.string())) folder = candidate;
  }
  if (folder.empty()) {
    error = "cannot make a set-up folder in the temporary directory " + temporary.string();
    return false;
  }
  folder_ = folder;
  const std::filesystem::path file = folder / "setup.ini";
  std::ofstream out(file, std::ios::binary);
  out << content;
  out.close();
  if (!out) {
    error = "cannot write a set-up file in the temporary directory " + temporary.string();
    return false;
  }
  file_ = file;
  Use();
  return true;
}

void SetupStandIn::Use() const {
  SetProcessEnvironment(kSetupVariable, file_.string().c_str());
}
