// A consumer of the library: it sees the public headers and nothing else.
// Built once against the build tree and once against an installation.
#include "Vantorel.h"

#if __has_include("SqlText.h") ||                                                \
                  __has_include(                                                 \
                      "QueryObject.h") ||                                        \
                      __has_include(                                             \
                          "NumberText.h") ||                                     \
                          __has_include(                                         \
                              "Trace.h") ||                                      \
                              __has_include(                                     \
                                  "ModuleEntry.h") ||                            \
                                  __has_include(                                 \
                                      "DatabaseSchema.h") ||                     \
                                      __has_include("TableStore.h") ||           \
                                                    __has_include("Parser.h") || \
                                                                  __has_include("TestHarness.h")
#error "a private header of the library is visible to its consumers"
#endif

int main() {
  BdD_Bureau bureau;
  std::string name = "unchanged";
  // Never opened: refused, and the name keeps its value.
  return bureau.getVehicule("0A", name) == 0 && name == "unchanged" ? 0 : 1;
}
