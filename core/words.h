// Word formation: a sentence cut into its words.
#pragma once

#include "core/forward.h"

// The token list of a sentence (a literal list): its words with marks around them; null on error.
[[nodiscard]] Array* tokenize(Array* line);
