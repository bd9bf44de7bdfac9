/*
 * Forwards a status to the vumxl translator, converting the signed language id to unsigned, and
 * leaves status codes as they are.
 */
#include "miivi/erroraccessor/MxlWrapper.h"

#include "support/vumxl/Translate.h"

namespace miivi {

void MxlWrapper::translateStatus(const vuStatus& status, int32_t language, uint32_t flags,
                                 vuhtl::String& out, vuerr::Status& own) {
    vumxl::translateStatusToText(status, static_cast<uint32_t>(language), flags, out, own);
}

void MxlWrapper::mapStatusCode(vuStatus&) {}

}  // namespace miivi
