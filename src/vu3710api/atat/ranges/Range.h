// Range policy of an attribute: turns a desired value into the value stored as
// coerced value (or refuses it by throwing) and tells whether two values are equal.
#pragma once

#include <boost/noncopyable.hpp>

namespace atat {

template <typename T>
class Range : private boost::noncopyable {
  public:
    virtual ~Range() = default;
    virtual T coerce(const T& value) = 0;
    virtual bool equals(const T& a, const T& b) = 0;
};

}  // namespace atat
