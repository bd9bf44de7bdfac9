// vuxlator_exported_create: lets the external translator manager create the
// translators that this library exports, by name (inside the library's fork
// gate, as every export).
#include "support/vuapal/ForkGate.h"
#include "support/vuxlator/Registration.h"
#include "vuStatus.h"

extern "C" VU_EXPORT vuxlator::Xlator* vuxlator_exported_create(const char* name,
                                                                const char* registrationInfo,
                                                                vuStatus* status) {
    const nVUAPAL000::ForkGatePass inside;
    if (status == nullptr) return nullptr;
    return vuxlator::createExportedXlator(name, registrationInfo, vuerr::Status::from(*status));
}
