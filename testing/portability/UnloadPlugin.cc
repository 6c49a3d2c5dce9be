// A plug-in of an application that loads the library on demand: loading
// this module loads Vantorel, KelBD48F and Keldial with it, and unloading it
// unloads them. UnloadCycle_child loads it, runs its lookups and unloads it
// again and again.
#include <cstdint>
#include <string>
#include <thread>

#include "BdD_CodeErreur.h"
#include "KelBD48F.h"
#include "Keldial.h"
#include "Vantorel.h"
#include "VantorelC.h"

#if defined(_WIN32)
#define PLUGIN_EXPORT extern "C" __declspec(dllexport)
#else
#define PLUGIN_EXPORT extern "C" __attribute__((visibility("default")))
#endif

namespace {

// A lookup through the C interface, whose handles' storage the library
// keeps for the next ones.
bool LookupThroughC(const char* directory) {
  vantorel_BdD_Bureau* bureau = vantorel_BdD_Bureau_create();
  const std::string path = directory;
  const char* name = nullptr;
  std::uint32_t size = 0;
  const bool found =
      bureau != nullptr &&
      vantorel_BdD_Bureau_open(bureau, path.data(), static_cast<std::uint32_t>(path.size())) == 1 &&
      vantorel_BdD_Bureau_getVehicule(bureau, "0A", 2, &name, &size) == 1 &&
      std::string(name, size) == "Clio";
  vantorel_BdD_Bureau_destroy(bureau);
  return found;
}

// Reads the set-up, loads the tables of `directory`, runs a lookup and a
// traced one, one whose table the database lacks (its query fails, and the
// engine keeps the thread's error text) and one through the C interface;
// true when each gave what the test database holds.
bool Lookups(const char* directory) {
  std::string value;
  LoadSetupPath("PathBdDMoteur=", "C:\\PELKARO", value);
  BdD_Bureau bureau;
  if (bureau.open(directory) != 1) return false;
  std::string name;
  std::string supplier;
  BdD_Fournisseur fournisseur;
  if (fournisseur.open(directory) != 1) return false;
  BdD_CodeErreur errors;
  std::string phrase;
  if (errors.open(directory) != 1) return false;
  return LookupThroughC(directory) && bureau.getVehicule("0A", name) == 1 && name == "Clio" &&
         fournisseur.getNomFournisseur("F1", supplier) == 1 && supplier == "Valeo" &&
         errors.getPhraseCodeErreur("33", phrase) == 0 && KelBD48F_LastErrorText()[0] != '\0';
}

}  // namespace

// The lookups on the calling thread, whose data the libraries give back when
// they are unloaded, and on a thread of the plug-in's own, which ends before:
// 1 when both found what the test database holds.
PLUGIN_EXPORT int RunLookups(const char* directory) {
  bool other = false;
  std::thread([&] { other = Lookups(directory); }).join();
  return Lookups(directory) && other ? 1 : 0;
}
