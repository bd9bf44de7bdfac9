// A builder that copies the input selected by an index node to its output
// node. An index beyond the inputs fails with the pointer container's
// bad-index exception.
#pragma once

#include <boost/ptr_container/ptr_vector.hpp>
#include <functional>
#include <vector>

#include "midt/BuilderBase.h"
#include "midt/CoercedReaderAccessor.h"
#include "midt/CoercedWriterAccessor.h"

namespace vusdo {

template <typename T>
class MuxBuilder : public midt::BuilderBase {
  public:
    using InputRecruiters =
        std::vector<std::reference_wrapper<midt::CoercedReaderRecruiterInterface<T>>>;

    MuxBuilder(midt::Dependency& root, midt::CoercedReaderRecruiterInterface<unsigned int>& index,
               const InputRecruiters& inputs, midt::CoercedWriterRecruiterInterface<T>& output)
        : BuilderBase(root, "MuxBuilder"),
          index(self, index),
          inputs(self, inputs),
          output(self, output) {}

    void resolve() override {
        const unsigned int selected = index.get();
        output.set(inputs.list.at(selected).get());
    }

  private:
    // The input accessors in index order; each is deleted in that order.
    struct Inputs {
        Inputs(midt::DependencyEnabledInterface& builder, const InputRecruiters& recruiters) {
            list.reserve(recruiters.size());
            for (auto& recruiter : recruiters) {
                list.push_back(new midt::CoercedReaderAccessor<T>(builder, recruiter.get()));
            }
        }
        boost::ptr_vector<midt::CoercedReaderAccessor<T>> list;
    };

    midt::CoercedReaderAccessor<unsigned int> index;
    Inputs inputs;
    midt::CoercedWriterAccessor<T> output;
};

}  // namespace vusdo
