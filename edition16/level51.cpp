// The operators only the older language level has.
#include "edition16/level51.h"

Array* identity_adverb(Array* u, Array*) { return u; }
