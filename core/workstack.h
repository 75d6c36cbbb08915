// A stack of array addresses for the walks over nested values (retain, release, push), so that
// deeply nested boxes never run the machine stack out. It is not a value and is not counted.
#pragma once

#include <cstdlib>
#include <cstring>

#include "core/forward.h"

class WorkStack {
public:
    WorkStack() = default;
    WorkStack(const WorkStack&) = delete;
    WorkStack& operator=(const WorkStack&) = delete;
    ~WorkStack() {
        if (items_ != inline_) std::free(items_);
    }

    bool empty() const { return count_ == 0; }
    Array* pop() { return items_[--count_]; }
    void push(Array* a) {
        if (count_ == capacity_) grow();
        items_[count_++] = a;
    }

private:
    void grow() {
        size_t capacity = capacity_ * 2;
        auto* items = static_cast<Array**>(std::malloc(capacity * sizeof(Array*)));
        if (!items) std::abort();
        std::memcpy(items, items_, count_ * sizeof(Array*));
        if (items_ != inline_) std::free(items_);
        items_ = items;
        capacity_ = capacity;
    }

    Array* inline_[128];
    Array** items_ = inline_;
    size_t count_ = 0;
    size_t capacity_ = 128;
};
