// Type codes and representations by name: 3!:0 and 5!:0 to 5!:5.
#pragma once

#include "core/forward.h"

// The type code of any value, as an integer scalar.
[[nodiscard]] Array* type_code_of(Array* y, Array* self);
