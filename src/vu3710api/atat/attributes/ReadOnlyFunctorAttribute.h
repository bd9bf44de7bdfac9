// A computed read-only attribute together with what it uses: the bound
// function, the getter that calls it on every read, the refusal of writes and
// the registration under (identifier, channel name), "" by default.
#pragma once

#include <cstdint>
#include <string>

#include <boost/function.hpp>

#include "atat/attributes/Attribute.h"
#include "atat/attributes/AttributeRegistration.h"
#include "atat/attributes/AttributeStatusCodes.h"
#include "atat/attributes/FunctorGetter.h"
#include "atat/attributes/NotSettable.h"

namespace atat {

template <typename T>
class ReadOnlyFunctorAttribute {
  public:
    using Function = boost::function<T()>;

    // Builds the attribute (session-wide unless a channel is named, dirty,
    // default T{}, null range) and registers it; a registry error destroys
    // what was built and propagates.
    ReadOnlyFunctorAttribute(int32_t identifier, AttributeRegistry& registry,
                             const Function& function, const char* channelName = nullptr)
        : function_(function),
          getter_(function_),
          setter_(kErrorAttributeNotSettable),
          attribute_(identifier, channelName, true, T{}, nullptr, &getter_, &setter_),
          registration_(registry, attribute_) {}
    ReadOnlyFunctorAttribute(const ReadOnlyFunctorAttribute&) = delete;
    ReadOnlyFunctorAttribute& operator=(const ReadOnlyFunctorAttribute&) = delete;
    // Leaves the registry first, then destroys the attribute and the function.
    ~ReadOnlyFunctorAttribute() = default;

    Attribute<T>& attribute() noexcept { return attribute_; }

  private:
    Function function_;
    FunctorGetter<T, Function> getter_;
    NotSettable<T> setter_;
    Attribute<T> attribute_;
    AttributeRegistration registration_;
};

extern template class ReadOnlyFunctorAttribute<double>;
extern template class ReadOnlyFunctorAttribute<long>;
extern template class ReadOnlyFunctorAttribute<bool>;
extern template class ReadOnlyFunctorAttribute<std::string>;

}  // namespace atat
