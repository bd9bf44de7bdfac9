// A check builder that pins an attribute to its default value: a desired value
// other than the default (by the value type's default comparison) is rejected
// with the configured status code (a code of 0, which would read as success,
// refuses with the internal error 0xBFFA4001 instead). It writes nothing.
#pragma once

#include <cstdint>
#include <type_traits>

#include "atat/attributes/AttributeStatusCodes.h"
#include "atat/ranges/DefaultComparison.h"
#include "midt/AttributeDesiredReaderAccessor.h"
#include "midt/BuilderBase.h"
#include "vusdo/builders/CoercionError.h"

namespace midt {

template <typename T>
class DefaultEnforcerBuilder : public BuilderBase {
  public:
    DefaultEnforcerBuilder(Dependency& root, DesiredReaderAttributeRecruiterInterface<T>& attribute,
                           int32_t errorCode)
        : BuilderBase(root, "DefaultEnforcerBuilder"),
          desiredInput(self, attribute),
          errorCode(atat::refusalCode(errorCode)) {}

    void resolve() override {
        iattr::AttributeInterface<T>& attribute = desiredInput.errorInfo();
        const T defaultValue = attribute.getDefault();
        const T desired = desiredInput.getDesired();
        if (atat::DefaultComparison<T>::equals(defaultValue, desired)) return;

        const auto enumId = static_cast<uint32_t>(
            static_cast<const iattr::AttributeInfoBaseInterface&>(attribute).getId());
        vusdo::raiseCoercionError(errorCode,
                                  vusdo::coercionContext("midt/builders/DefaultEnforcer",
                                                         std::is_enum_v<T> ? 40 : 24,
                                                         vucodes::kConfiguredCodeConstant),
                                  [&](vuerr::ElaborationList& list) {
                                      list.addAttributeInfo(desiredInput)
                                          .addValueUsage("kUsageTypeInvalidValue", desired, enumId)
                                          .addValueUsage("kUsageTypeValidValues", defaultValue,
                                                         enumId);
                                  });
    }

  private:
    AttributeDesiredReaderAccessor<T> desiredInput;
    int32_t errorCode;
};

}  // namespace midt
