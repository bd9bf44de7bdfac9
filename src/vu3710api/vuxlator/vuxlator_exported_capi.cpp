// vuxlator_exported_create: lets the external translator manager create the
// translators that this library exports, by name.
#include "support/vuxlator/Registration.h"
#include "vuStatus.h"

extern "C" VU_EXPORT vuxlator::Xlator* vuxlator_exported_create(const char* name,
                                                                const char* registrationInfo,
                                                                vuStatus* status) {
    if (status == nullptr) return nullptr;
    return vuxlator::createExportedXlator(name, registrationInfo, vuerr::Status::from(*status));
}
