// The default translator "vuxlator_default": static descriptions from the
// installation's standard errors directory, no dynamic descriptions.
#pragma once

#include "support/status/Status.h"
#include "support/vuxlator/Xlator.h"

namespace vuxlator {

inline constexpr const char* kDefaultXlatorName = "vuxlator_default";

// The static record (its destroy does nothing).
Xlator& defaultXlator() noexcept;

// Factory of the registration: the record when the status holds no error, else null.
Xlator* createDefaultXlator(const char* name, const char* registrationInfo,
                            vuerr::Status& status) noexcept;

// Searches the language's directory, then English; not found gives -52006.
char* defaultTranslatorGetStaticDesc(Xlator* xlator, int32_t code, uint32_t langAde,
                                     AllocateFn allocate, void* allocContext,
                                     vuStatus* status) noexcept;

}  // namespace vuxlator
