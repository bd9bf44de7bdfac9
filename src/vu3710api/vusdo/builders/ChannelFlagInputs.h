// One boolean reader per channel, in channel order (position i = channel i),
// for the builders that aggregate a per-channel flag. Owns its readers and
// deletes them in channel order.
#pragma once

#include <functional>
#include <vector>

#include "midt/CoercedReaderAccessor.h"

namespace vusdo {

class ChannelFlagInputs {
  public:
    using Recruiters =
        std::vector<std::reference_wrapper<midt::CoercedReaderRecruiterInterface<bool>>>;

    // Builds one reader per recruiter, in list order; a failure deletes the
    // readers already built.
    ChannelFlagInputs(midt::DependencyEnabledInterface& builder, const Recruiters& recruiters);
    ChannelFlagInputs(const ChannelFlagInputs&) = delete;
    ChannelFlagInputs& operator=(const ChannelFlagInputs&) = delete;
    ~ChannelFlagInputs();

    size_t size() const { return readers.size(); }
    bool get(size_t channel) const { return readers[channel]->get(); }

  private:
    void deleteAll() noexcept;

    std::vector<midt::CoercedReaderAccessor<bool>*> readers;
};

}  // namespace vusdo
