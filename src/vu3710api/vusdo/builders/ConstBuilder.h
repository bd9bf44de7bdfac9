// A builder that writes a constant fixed at construction to one node (a
// device capability, an allowed-value list) at every resolve, so the node
// gets its value during the first verify like any computed node.
#pragma once

#include <memory>
#include <type_traits>
#include <utility>

#include "midt/BuilderBase.h"
#include "midt/CoercedWriterAccessor.h"

namespace vusdo {

template <typename T>
class ConstBuilder : public midt::BuilderBase {
  public:
    ConstBuilder(midt::Dependency& root, T value, midt::CoercedWriterRecruiterInterface<T>& output)
        : BuilderBase(root, "ConstBuilder"), value(std::move(value)), output(self, output) {}

    void resolve() override { output.set(value); }

  private:
    T value;
    midt::CoercedWriterAccessor<T> output;
};

// The node's own value type is the constant's, so a braced list can give a
// list constant.
template <typename T>
std::unique_ptr<ConstBuilder<T>> makeConstBuilder(midt::Dependency& root,
                                                  midt::CoercedWriterRecruiterInterface<T>& output,
                                                  std::type_identity_t<T> value) {
    return std::make_unique<ConstBuilder<T>>(root, std::move(value), output);
}

}  // namespace vusdo
