// The range of the scope session's standard attributes: returns every value
// unchanged, NaN included. One shared, stateless instance per value type.
#pragma once

#include "atat/attributes/ValueTypes.h"
#include "atat/ranges/DefaultComparison.h"
#include "atat/ranges/Range.h"
#include "support/vuapal/NeverDestroyed.h"

namespace vusdo {

template <typename T, typename Comparison = atat::DefaultComparison<T>>
class ActuallyNullRange : public atat::Range<T> {
  public:
    constexpr ActuallyNullRange() noexcept = default;
    ~ActuallyNullRange() override = default;

    T coerce(const T& value) override { return value; }
    bool equals(const T& a, const T& b) override { return Comparison::equals(a, b); }

    // Never destroyed: attributes still in use while the process ends keep it.
    static ActuallyNullRange& instance;
};

template <typename T, typename Comparison>
constinit nVUAPAL000::NeverDestroyed<ActuallyNullRange<T, Comparison>> actuallyNullRangeStorage{};
template <typename T, typename Comparison>
constinit ActuallyNullRange<T, Comparison>& ActuallyNullRange<T, Comparison>::instance =
    actuallyNullRangeStorage<T, Comparison>.get();

#define VU_DECLARE_ACTUALLY_NULL_RANGE(T) \
    extern template class ActuallyNullRange<T, atat::DefaultComparison<T>>;
VU_ACTUALLY_NULL_RANGE_TYPES(VU_DECLARE_ACTUALLY_NULL_RANGE)
#undef VU_DECLARE_ACTUALLY_NULL_RANGE

}  // namespace vusdo
