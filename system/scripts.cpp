// Scripts. Until the script runner is in place, running one does nothing.
#include "system/scripts.h"

Array* run_script_file(Array* boxed_name, bool display) {
    (void)display;
    return boxed_name;
}
