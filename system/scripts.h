// Scripts: files and character lists run line by line.
#pragma once

#include "core/forward.h"

// Runs the script file named by a boxed literal list, with or without display; null on error.
Array* run_script_file(Array* boxed_name, bool display);
