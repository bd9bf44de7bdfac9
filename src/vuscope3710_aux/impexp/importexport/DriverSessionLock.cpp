/*
 * Holds a session's lock for one scope by one of two routes, the driver's exported functions or
 * the wrapper. The constructor chooses the route and leaves its choice in unlock_, which the
 * destructor reads so that the release goes the same way as the lock. Both exports must be found
 * before the driver's route is taken.
 */
#include "impexp/importexport/DriverSessionLock.h"

#include <exception>

#include "impexp/importexport/AuxiliaryInitialisation.h"
#include "impexp/importexport/DriverGetter.h"
#include "miivi/iviwrapper/IviWrapperError.h"
#include "support/status/Exception.h"
#include "support/vuapal/ForkGate.h"

namespace impexp {

namespace {

struct Entries {
    DriverSessionLock::Entry lock = nullptr;
    DriverSessionLock::Entry unlock = nullptr;
};

// The driver's lock exports, bound once (DriverGetter); none when the library
// named has not both.
Entries driverEntries() noexcept {
    try {
        const char* library = impexp_auxTemplate::driverLibraryName();
        const DriverGetter lock(library, "vuDavuv3710_LockSession");
        const DriverGetter unlock(library, "vuDavuv3710_UnlockSession");
        return {lock.as<DriverSessionLock::Entry>(), unlock.as<DriverSessionLock::Entry>()};
    } catch (...) {
        // A failed look-up is no error here: the empty pair sends the constructor to the wrapper's
        // lock.
        return {};
    }
}

}  // namespace

DriverSessionLock::DriverSessionLock(miivi::IviWrapperInterface& wrapper) : wrapper_(wrapper) {
    const Entries entries = driverEntries();
    if (entries.lock == nullptr || entries.unlock == nullptr) {
        // Leaves unlock_ null, which tells the destructor to release through the wrapper.
        wrapper_.lockSession(nullptr, 0);
        return;
    }
    const ViSession vi = wrapper_.getSession();
    ViStatus locked = VI_SUCCESS;
    {
        // The scope ends right after the call, so the status is handled back under this library's
        // gate.
        const nVUAPAL000::OutsideForkGate outside;
        locked = entries.lock(vi, nullptr);
    }
    if (locked < 0) miivi::raiseEngineStatus(locked, __LINE__);
    if (locked > 0) miivi::recordEngineWarning(vi, locked);
    unlock_ = entries.unlock;
}

DriverSessionLock::~DriverSessionLock() {
    if (unlock_ != nullptr) {
        const nVUAPAL000::OutsideForkGate outside;
        unlock_(wrapper_.getSession(), nullptr);
        return;
    }
    // A destructor is noexcept by default, so an exception leaving it would end the process.
    try {
        wrapper_.unlockSession(nullptr, 0);
    } catch (const vuerr::ExceptionBase&) {
    } catch (const std::exception&) {
    }
}

}  // namespace impexp
