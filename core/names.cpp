// Names, symbol tables and namespaces.
#include "core/names.h"

bool init_symbol_tables() { return true; }
