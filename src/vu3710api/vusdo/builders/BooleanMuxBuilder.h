// A builder that copies one of two inputs, chosen by a boolean node, to its
// output node. The input that is not selected is never read.
#pragma once

#include "midt/BuilderBase.h"
#include "midt/CoercedReaderAccessor.h"
#include "midt/CoercedWriterAccessor.h"

namespace vusdo {

template <typename T>
class BooleanMuxBuilder : public midt::BuilderBase {
  public:
    BooleanMuxBuilder(midt::Dependency& root, midt::CoercedReaderRecruiterInterface<bool>& selector,
                      midt::CoercedReaderRecruiterInterface<T>& valueIfFalse,
                      midt::CoercedReaderRecruiterInterface<T>& valueIfTrue,
                      midt::CoercedWriterRecruiterInterface<T>& output)
        : BuilderBase(root, "Boolean Mux Builder"),
          selector(self, selector),
          valueIfFalse(self, valueIfFalse),
          valueIfTrue(self, valueIfTrue),
          output(self, output) {}

    void resolve() override { output.set(selector.get() ? valueIfTrue.get() : valueIfFalse.get()); }

  private:
    midt::CoercedReaderAccessor<bool> selector;
    midt::CoercedReaderAccessor<T> valueIfFalse;
    midt::CoercedReaderAccessor<T> valueIfTrue;
    midt::CoercedWriterAccessor<T> output;
};

}  // namespace vusdo
