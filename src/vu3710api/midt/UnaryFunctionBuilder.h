// A builder that applies a stored function to one node's coerced value and
// writes the result to an output node (a pass-through, a comparison with a
// constant, a conversion).
#pragma once

#include <boost/function.hpp>

#include "midt/BuilderBase.h"
#include "midt/CoercedReaderAccessor.h"
#include "midt/CoercedWriterAccessor.h"

namespace midt {

template <typename In, typename Out>
class UnaryFunctionBuilder : public BuilderBase {
  public:
    using Function = boost::function<Out(In)>;

    // An empty function is accepted here and fails at the first resolve.
    UnaryFunctionBuilder(Dependency& root, const Function& function,
                         CoercedReaderRecruiterInterface<In>& input,
                         CoercedWriterRecruiterInterface<Out>& output)
        : BuilderBase(root, "Unary Function Builder"),
          function(function),
          input(self, input),
          output(self, output) {}

    void resolve() override {
        const In value = input.get();
        if (function.empty()) throw boost::bad_function_call();
        output.set(function(value));
    }

  private:
    Function function;
    CoercedReaderAccessor<In> input;
    CoercedWriterAccessor<Out> output;
};

}  // namespace midt
