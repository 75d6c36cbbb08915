// The linear representation: one line of the language's text that rebuilds a value when it is
// executed.
#pragma once

#include <cstdint>
#include <string_view>

#include "core/forward.h"

// The text of any noun or entity, a literal list.
[[nodiscard]] Array* linear_rep(Array* v);
// The text of a noun.
[[nodiscard]] Array* linear_rep_noun(Array* y);

// Whether a text would not stay one unit as the left part of a larger text.
[[nodiscard]] bool needs_parentheses(std::string_view t);
