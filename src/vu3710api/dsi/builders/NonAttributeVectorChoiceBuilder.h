// The list check for a value that comes from a node rather than from an
// attribute: a value found in the list (texts compared ignoring case) is
// written unchanged to the output node, any other is rejected with 0xBFFA0010.
// An empty list accepts everything.
#pragma once

#include <vector>

#include "atat/ranges/DefaultComparison.h"
#include "codes/DeviceStatusCodes.h"
#include "midt/BuilderBase.h"
#include "midt/CoercedReaderAccessor.h"
#include "midt/CoercedWriterAccessor.h"
#include "vusdo/builders/CoercionError.h"

namespace dsi {

template <typename T>
class NonAttributeVectorChoiceBuilder : public midt::BuilderBase {
  public:
    NonAttributeVectorChoiceBuilder(
        midt::Dependency& root, midt::CoercedReaderRecruiterInterface<T>& value,
        midt::CoercedReaderRecruiterInterface<std::vector<T>>& validValues,
        midt::CoercedWriterRecruiterInterface<T>& output)
        : BuilderBase(root, "NonAttributeVectorChoiceBuilder"),
          valueInput(self, value),
          validValues(self, validValues),
          output(self, output) {}

    void resolve() override {
        const std::vector<T> valid = validValues.get();
        if (!valid.empty()) {
            const T value = valueInput.get();
            if (!contains(valid, value)) raiseNotValid(value, valid);
        }
        output.set(valueInput.get());
    }

  private:
    static bool contains(const std::vector<T>& valid, const T& value) {
        for (const T& entry : valid) {
            if (atat::DefaultComparison<T>::equals(value, entry)) return true;
        }
        return false;
    }

    // No attribute identity: the value is not an attribute.
    [[noreturn]] static void raiseNotValid(const T& value, const std::vector<T>& valid) {
        vusdo::raiseCoercionError(
            vucodes::kInvalidValue, "dsi/builders/NonAttributeVectorChoiceBuilder", 45,
            [&](vuerr::ElaborationList& list) {
                list.addValueUsage("kUsageTypeInvalidValue", value)
                    .addValueListUsage("kUsageTypeValidValues", valid);
            });
    }

    midt::CoercedReaderAccessor<T> valueInput;
    midt::CoercedReaderAccessor<std::vector<T>> validValues;
    midt::CoercedWriterAccessor<T> output;
};

}  // namespace dsi
