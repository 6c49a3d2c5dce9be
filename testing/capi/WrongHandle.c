// A handle of one class passed where another class's is expected: the
// handle types are distinct, so a compiler refuses it (as C with
// -pedantic-errors, as C++ always) unless it is cast (WITH_CAST).
#include "VantorelC.h"

int main(void) {
  vantorel_BdD_Bureau* bureau = vantorel_BdD_Bureau_create();
#if defined(WITH_CAST)
  const int32_t open = vantorel_BdD_JDD_isOpen((vantorel_BdD_JDD*)bureau);
#else
  const int32_t open = vantorel_BdD_JDD_isOpen(bureau);
#endif
  vantorel_BdD_Bureau_destroy(bureau);
  return open;
}
