// Type codes and representations by name.
#include "system/reps.h"

#include "core/make.h"

Array* type_code_of(Array* y, Array*) {
    return y ? make_integer_scalar(int32_t(y->type)) : nullptr;
}
