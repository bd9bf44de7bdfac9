// The list check for a value that comes from a node rather than from an
// attribute: a value found in the list (texts compared ignoring case) is
// written unchanged to the output node, any other is rejected with 0xBFFA0010.
// An empty list accepts everything. When the node's value stands for an
// attribute (given by its identifier), the error names that attribute.
#pragma once

#include <cstdint>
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
        midt::CoercedWriterRecruiterInterface<T>& output, int32_t attribute = 0)
        : BuilderBase(root, "NonAttributeVectorChoiceBuilder"),
          valueInput(self, value),
          validValues(self, validValues),
          output(self, output),
          attribute(attribute) {}

    void resolve() override {
        const std::vector<T> valid = validValues.get();
        if (!valid.empty()) {
            const T value = valueInput.get();
            if (!contains(valid, value)) raiseNotValid(attribute, value, valid);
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

    // The attribute's identity only when the value stands for one.
    [[noreturn]] static void raiseNotValid(int32_t attribute, const T& value,
                                           const std::vector<T>& valid) {
        vusdo::raiseCoercionError(vucodes::kInvalidValue,
                                  "dsi/builders/NonAttributeVectorChoiceBuilder", 45,
                                  [&](vuerr::ElaborationList& list) {
                                      if (attribute != 0) list.addAttributeInfo(attribute);
                                      list.addValueUsage("kUsageTypeInvalidValue", value)
                                          .addValueListUsage("kUsageTypeValidValues", valid);
                                  });
    }

    midt::CoercedReaderAccessor<T> valueInput;
    midt::CoercedReaderAccessor<std::vector<T>> validValues;
    midt::CoercedWriterAccessor<T> output;
    int32_t attribute;  // the attribute the value stands for, 0 for none
};

}  // namespace dsi
