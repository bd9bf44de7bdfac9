// The session language of the driver's messages.
#include "vuDavuvCommon/SessionLanguage.h"

#include "vusidl/ErrorMessages.h"

namespace vuscopecommon {

uint32_t getSessionLanguage(ViSession vi) noexcept {
    int32_t language = 0;
    if (vusidl::getSessionLanguage(vi, language) != VI_SUCCESS) return 0;
    return static_cast<uint32_t>(language);
}

}  // namespace vuscopecommon
