// The parser and its rule table.
#include "core/parser.h"

bool assignment_flag = false;

Array* parse_sentence(Array* words) {
    (void)words;
    return nullptr;
}
