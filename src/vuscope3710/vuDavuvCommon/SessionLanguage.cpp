// The session language of the driver's messages.
#include "vuDavuvCommon/SessionLanguage.h"

#include "support/vumxl/Languages.h"

namespace vuscopecommon {

uint32_t getSessionLanguage(ViSession vi) noexcept {
    ViInt32 language = 0;
    if (Ivi_GetAttributeViInt32(vi, "", kLanguageAttribute, 0, &language) != VI_SUCCESS) return 0;
    return vumxl::normalizeLanguage(static_cast<uint32_t>(language));
}

}  // namespace vuscopecommon
