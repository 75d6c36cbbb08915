// Default format of nouns. Until the formatter is in place, nothing can be formatted.
#include "display/format.h"

#include "core/errors.h"

Array* format_noun(Array* y) {
    (void)y;
    return fail_with(ERR_NONCE);
}
