// A builder that hands one node's coerced value to a stored operation (as a
// rule, a hardware operation at commit); it writes nothing.
#pragma once

#include <boost/function.hpp>

#include "midt/BuilderBase.h"
#include "midt/CoercedReaderAccessor.h"

namespace midt {

template <typename T>
class UnaryActionBuilder : public BuilderBase {
  public:
    using Function = boost::function<void(T)>;

    UnaryActionBuilder(Dependency& root, const Function& function,
                       CoercedReaderRecruiterInterface<T>& input)
        : BuilderBase(root, "Unary Action Builder"), function(function), input(self, input) {}

    void resolve() override {
        const T value = input.get();
        if (function.empty()) throw boost::bad_function_call();
        function(value);
    }

  private:
    Function function;
    CoercedReaderAccessor<T> input;
};

}  // namespace midt
