// Word formation. Until the state table is in place no line forms words, and nothing runs.
#include "core/words.h"

Array* tokenize(Array* line) {
    (void)line;
    return nullptr;
}
