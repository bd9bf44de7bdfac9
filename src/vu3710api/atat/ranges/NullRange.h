// The range of an attribute built without one: returns the value unchanged,
// except that the double instance refuses NaN. One shared instance per value
// type exists from load time on.
#pragma once

#include <cstdint>

#include "atat/attributes/AttributeStatusCodes.h"
#include "atat/attributes/ValueTypes.h"
#include "atat/ranges/DefaultComparison.h"
#include "atat/ranges/Range.h"
#include "support/vuapal/NeverDestroyed.h"

namespace atat {

template <typename T, typename Comparison = DefaultComparison<T>>
class NullRange : public Range<T> {
  public:
    explicit constexpr NullRange(int32_t code) noexcept : code_(refusalCode(code)) {}
    ~NullRange() override = default;

    T coerce(const T& value) override { return value; }
    bool equals(const T& a, const T& b) override { return Comparison::equals(a, b); }

    int32_t code() const noexcept { return code_; }

    // Shared by every attribute of this value type built without a range;
    // never destroyed (attributes still in use while the process ends).
    static NullRange& instance;

  private:
    int32_t code_;
};

template <typename T, typename Comparison>
constinit nVUAPAL000::NeverDestroyed<NullRange<T, Comparison>> nullRangeStorage{kErrorNotANumber};
template <typename T, typename Comparison>
constinit NullRange<T, Comparison>& NullRange<T, Comparison>::instance =
    nullRangeStorage<T, Comparison>.get();

// NaN is refused with the range's code, "kUsageTypeInvalidInput" = "NaN" and
// the comment "The input value is not a number.".
template <>
double NullRange<double, DefaultComparison<double>>::coerce(const double& value);

#define VU_DECLARE_NULL_RANGE(T) extern template class NullRange<T, DefaultComparison<T>>;
VU_ATTRIBUTE_VALUE_TYPES(VU_DECLARE_NULL_RANGE)
#undef VU_DECLARE_NULL_RANGE

}  // namespace atat
