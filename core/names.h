// Names, symbol tables and namespaces.
#pragma once

// The base namespace, the namespace directory and the current global table; false on failure.
bool init_symbol_tables();
