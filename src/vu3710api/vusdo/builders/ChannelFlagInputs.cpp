/*
 * Builds the flag readers on the heap; the constructor's failure path and the destructor share one
 * cleanup routine.
 */
#include "vusdo/builders/ChannelFlagInputs.h"

namespace vusdo {

ChannelFlagInputs::ChannelFlagInputs(midt::DependencyEnabledInterface& builder,
                                     const Recruiters& recruiters) {
    try {
        // Room is reserved first so that push_back cannot reallocate and throw, which would leak
        // the reader just created.
        readers.reserve(recruiters.size());
        for (auto& recruiter : recruiters) {
            readers.push_back(new midt::CoercedReaderAccessor<bool>(builder, recruiter.get()));
        }
    } catch (...) {
        // The destructor does not run when a constructor throws.
        deleteAll();
        throw;
    }
}

ChannelFlagInputs::~ChannelFlagInputs() {
    deleteAll();
}

void ChannelFlagInputs::deleteAll() noexcept {
    for (auto* reader : readers) delete reader;
    readers.clear();
}

}  // namespace vusdo
