// Writing results: a value shown row by row through the console.
#pragma once

#include "core/forward.h"

// Shows a noun, or an entity in the current display forms; null on error.
Array* display_value(Array* v);
