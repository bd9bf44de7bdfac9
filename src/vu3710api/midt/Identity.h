// The identity function object given to unary function builders that only
// pass a value on.
#pragma once

namespace midt::internal {

template <typename T>
struct id {
    T operator()(const T& value) const { return value; }
};

}  // namespace midt::internal
