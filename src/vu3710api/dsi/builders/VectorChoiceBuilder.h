// A check builder for an attribute restricted to a list of valid values read
// from a node: a listed desired value becomes the coerced value, any other is
// rejected with 0xBFFA0010 listing every valid value. An empty list accepts
// everything.
#pragma once

#include <cstdint>
#include <type_traits>
#include <vector>

#include "atat/ranges/DefaultComparison.h"
#include "codes/DeviceStatusCodes.h"
#include "midt/AttributeDesiredReaderAccessor.h"
#include "midt/BuilderBase.h"
#include "midt/CoercedReaderAccessor.h"
#include "midt/CoercedWriterAccessor.h"
#include "vusdo/builders/CoercionError.h"

namespace dsi {

template <typename T>
class VectorChoiceBuilder : public midt::BuilderBase {
  public:
    VectorChoiceBuilder(midt::Dependency& root,
                        midt::DesiredReaderAttributeRecruiterInterface<T>& attribute,
                        midt::CoercedReaderRecruiterInterface<std::vector<T>>& validValues,
                        midt::CoercedWriterRecruiterInterface<T>& output)
        : BuilderBase(root, "VectorChoiceBuilder"),
          desiredInput(self, attribute),
          validValues(self, validValues),
          output(self, output) {}

    void resolve() override {
        const std::vector<T> valid = validValues.get();
        if (!valid.empty()) {
            const T desired = desiredInput.getDesired();
            if (!contains(valid, desired)) raiseNotValid(desired, valid);
        }
        // The desired value itself, not the matching entry, is written.
        output.set(desiredInput.getDesired());
    }

  private:
    static bool contains(const std::vector<T>& valid, const T& value) {
        for (const T& entry : valid) {
            if (atat::DefaultComparison<T>::equals(value, entry)) return true;
        }
        return false;
    }

    [[noreturn]] void raiseNotValid(const T& desired, const std::vector<T>& valid) {
        const auto enumId = static_cast<uint32_t>(
            static_cast<const iattr::AttributeInfoBaseInterface&>(desiredInput.errorInfo())
                .getId());
        vusdo::raiseCoercionError(
            vucodes::kInvalidValue, "dsi/builders/VectorChoiceBuilder", std::is_enum_v<T> ? 55 : 62,
            [&](vuerr::ElaborationList& list) {
                list.addAttributeInfo(desiredInput)
                    .addValueUsage("kUsageTypeInvalidValue", desired, enumId)
                    .addValueListUsage("kUsageTypeValidValues", valid, enumId);
            });
    }

    midt::AttributeDesiredReaderAccessor<T> desiredInput;
    midt::CoercedReaderAccessor<std::vector<T>> validValues;
    midt::CoercedWriterAccessor<T> output;
};

}  // namespace dsi
