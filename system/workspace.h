// Workspace files: the named values of the session's global table, one transfer record per name
// behind a fixed head, followed by the names, a directory and an end record. The 2!:n verbs.
#pragma once

#include "core/forward.h"

// 2!:0: per boxed name of x, its class in the file y (2 noun, 3 verb, 4 adverb, 5 conjunction),
// 0 for a valid name not in it, _1 for an ill-formed one.
[[nodiscard]] Array* ws_name_classes(Array* x, Array* y, Array* self);
// 2!:1: the file's names, sorted.
[[nodiscard]] Array* ws_list_names(Array* y, Array* self);
// 2!:2: every global name saved to a new file y (1); the dyad saves the names x into an existing
// workspace y (per name 1 saved, 0 not defined).
[[nodiscard]] Array* ws_save_all(Array* y, Array* self);
[[nodiscard]] Array* ws_save_named(Array* x, Array* y, Array* self);
// 2!:3: reserved, "nonce error" (the dyad after checking its arguments and the file).
[[nodiscard]] Array* ws_reserved(Array* y, Array* self);
[[nodiscard]] Array* ws_reserved_dyad(Array* x, Array* y, Array* self);
// 2!:4: every name of the file copied into the session (1); the dyad copies the names x (per name
// 1 copied, 0 not in the file). Protected names already defined are left alone.
[[nodiscard]] Array* ws_copy(Array* y, Array* self);
[[nodiscard]] Array* ws_copy_named(Array* x, Array* y, Array* self);
// 2!:5: as 2!:4, but only names the session does not define.
[[nodiscard]] Array* ws_copy_unset(Array* y, Array* self);
[[nodiscard]] Array* ws_copy_named_unset(Array* x, Array* y, Array* self);
// 2!:55: the names x erased from the file y (per name 1 erased or absent and valid, 0 ill-formed).
[[nodiscard]] Array* ws_erase_names(Array* x, Array* y, Array* self);

// 2!:2 and 2!:4 on a file named by a NUL-terminated path, for callers in C++: 1, or null with
// the error pending.
[[nodiscard]] Array* save_workspace_file(const char* path);
[[nodiscard]] Array* copy_workspace_file(const char* path);
