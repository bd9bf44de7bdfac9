// vuxlator_exported_create: lets the external translator manager create the
// translators that this library exports, by name (refused from a fork
// handler while the library is held for the fork, and inside the library's
// fork gate, as every export).
#include "support/vuapal/ForkGate.h"
#include "support/vuxlator/Registration.h"
#include "vuStatus.h"
#include "vusdo/api/ForkRefusal.h"

extern "C" VU_EXPORT vuxlator::Xlator* vuxlator_exported_create(const char* name,
                                                                const char* registrationInfo,
                                                                vuStatus* status) {
    if (status == nullptr) return nullptr;
    if (vusdo::calledFromForkHandler()) {
        vusdo::refusedInFork(status);
        return nullptr;
    }
    const nVUAPAL000::ForkGatePass inside;
    return vuxlator::createExportedXlator(name, registrationInfo, vuerr::Status::from(*status));
}
