// A builder that applies a stored function to two nodes' coerced values and
// writes the result to an output node.
#pragma once

#include <boost/function.hpp>

#include "midt/BuilderBase.h"
#include "midt/CoercedReaderAccessor.h"
#include "midt/CoercedWriterAccessor.h"

namespace midt {

template <typename In1, typename In2, typename Out>
class BinaryFunctionBuilder : public BuilderBase {
  public:
    using Function = boost::function<Out(In1, In2)>;

    // Both inputs become prerequisites of the builder, and the output vertex depends on the
    // builder, so resolving the output first brings the inputs up to date and runs the rule.
    BinaryFunctionBuilder(Dependency& root, const Function& function,
                          CoercedReaderRecruiterInterface<In1>& firstInput,
                          CoercedReaderRecruiterInterface<In2>& secondInput,
                          CoercedWriterRecruiterInterface<Out>& output)
        : BuilderBase(root, "Binary Function Builder"),
          function(function),
          firstInput(self, firstInput),
          secondInput(self, secondInput),
          output(self, output) {}

    void resolve() override {
        // The read order does not affect the argument order: with a subtracting function, inputs 7
        // and 3 write 4.
        const In2 second = secondInput.get();
        const In1 first = firstInput.get();
        // Throws before set, so an empty function leaves the output's previous value in place; an
        // exception from the function itself does the same.
        if (function.empty()) throw boost::bad_function_call();
        output.set(function(first, second));
    }

  private:
    Function function;
    CoercedReaderAccessor<In1> firstInput;
    CoercedReaderAccessor<In2> secondInput;
    // Declared last, so it is the first accessor to unlink on destruction.
    CoercedWriterAccessor<Out> output;
};

}  // namespace midt
