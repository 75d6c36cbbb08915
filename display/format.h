// Default format of nouns: any noun as the literal array that shows it.
#pragma once

#include "core/forward.h"

// The monad of ":, for every noun type; null on error.
[[nodiscard]] Array* format_noun(Array* y);
