// The benchmarks of a road through classes (ClassRoad.h) against the
// classes of VantorelClasses.h, as an application built with another
// compiler calls them: each method converts its strings and lists to the C
// interface's and copies the outputs back into its own.
#include "VantorelClasses.h"

#define VANTOREL_CLASS_ROAD classes_over_c
#include "ClassRoad.h"
