// A builder that hands two nodes' coerced values, in input order, to a stored
// operation; it writes nothing.
#pragma once

#include <boost/function.hpp>

#include "midt/BuilderBase.h"
#include "midt/CoercedReaderAccessor.h"

namespace midt {

template <typename T1, typename T2>
class BinaryActionBuilder : public BuilderBase {
  public:
    using Function = boost::function<void(T1, T2)>;

    // The accessors link in member order, first input before second. The initializer arguments
    // name the constructor parameters, not the members they shadow.
    BinaryActionBuilder(Dependency& root, const Function& function,
                        CoercedReaderRecruiterInterface<T1>& firstInput,
                        CoercedReaderRecruiterInterface<T2>& secondInput)
        : BuilderBase(root, "Binary Action Builder"),
          function(function),
          firstInput(self, firstInput),
          secondInput(self, secondInput) {}

    void resolve() override {
        // Reading runs second then first, but the arguments keep input order: inputs 7 and 3 call
        // function(7, 3).
        const T2 second = secondInput.get();
        const T1 first = firstInput.get();
        // An empty operation is reported only after both inputs have been read.
        if (function.empty()) throw boost::bad_function_call();
        function(first, second);
    }

  private:
    // Declared before the accessors, so it is destroyed after they have unlinked.
    Function function;
    CoercedReaderAccessor<T1> firstInput;
    CoercedReaderAccessor<T2> secondInput;
};

}  // namespace midt
