/*
 * Appends entries to an array that reset sizes, and scans it backwards.
 */
#include "measDependencyMap.h"

#include <new>

void measDependencyMap::reset(uint32_t capacity, baseMeas* defaultObject) {
    nodes_.reset();
    count_ = 0;
    capacity_ = 0;
    default_ = defaultObject;
    if (capacity == 0) return;
    nodes_.reset(new (std::nothrow) Node[capacity]);
    if (nodes_) capacity_ = capacity;
}

int32_t measDependencyMap::insert(int32_t key, baseMeas* object) {
    // Without an array both are 0, so a null nodes_ is never indexed.
    if (count_ == capacity_) return 1;
    nodes_[count_++] = Node{key, object};
    return 0;
}

baseMeas* measDependencyMap::lookup(int32_t key) const {
    // Testing i before decrementing ends an empty scan without wrapping.
    for (uint32_t i = count_; i-- > 0;) {
        if (nodes_[i].key == key) return nodes_[i].object;
    }
    return default_;
}
