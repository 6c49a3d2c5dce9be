// A plug-in of an application that loads the library on demand: loading
// this module loads Vantorel, KelBD48F and Keldial with it, and unloading it
// unloads them. UnloadCycle_child loads it, runs its lookups and unloads it
// again and again.
#include <string>

#include "Keldial.h"
#include "Vantorel.h"

#if defined(_WIN32)
#define PLUGIN_EXPORT extern "C" __declspec(dllexport)
#else
#define PLUGIN_EXPORT extern "C" __attribute__((visibility("default")))
#endif

// Reads the set-up, loads the tables of `directory`, runs a lookup and a
// traced one; 1 when both found what the test database holds.
PLUGIN_EXPORT int RunLookups(const char* directory) {
  std::string value;
  LoadSetupPath("PathBdDMoteur=", "C:\\PELKARO", value);
  BdD_Bureau bureau;
  if (bureau.open(directory) != 1) return 0;
  std::string name;
  std::string supplier;
  BdD_Fournisseur fournisseur;
  if (fournisseur.open(directory) != 1) return 0;
  return bureau.getVehicule("0A", name) == 1 && name == "Clio" &&
                 fournisseur.getNomFournisseur("F1", supplier) == 1 && supplier == "Valeo"
             ? 1
             : 0;
}
