// Writing results and display forms.
#include "display/results.h"

Array* display_value(Array* v) { return v; }
