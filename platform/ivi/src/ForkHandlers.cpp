// The engine's fork handlers, registered in one place as the engine loads
// (before the libraries that call it register theirs): across a fork the
// forking thread holds every process-wide lock of the engine, its session
// table's, its logical names', its range tables' and its controls' (none of
// which is held while another is taken), and then the lists of the threads'
// own objects, which a thread may make while it holds any of them: the lists
// are registered first, so that their prepare steps run last.
#include "ErrorInfo.h"
#include "LogicalNames.h"
#include "RangeTableStore.h"
#include "SessionRegistry.h"
#include "SessionUse.h"
#include "StandInControls.h"
#include "vu_standin_fork_mutex.h"

namespace ivistandin {

namespace {

std::mutex& registryLock() {
    return SessionRegistry::instance().mutexForFork();
}
std::mutex& logicalNamesLock() {
    return LogicalNames::instance().mutexForFork();
}
std::mutex& rangeTablesLock() {
    return RangeTableStore::instance().mutexForFork();
}
std::mutex& controlsLock() {
    return StandInControls::instance().mutexForFork();
}

bool registerForkHandlers() noexcept {
    using vu_standin_fork::HeldAcrossFork;
    const bool lists = registerErrorInfoForFork() && SessionUse::registerForFork();
    return lists && HeldAcrossFork<controlsLock>::registerAsLinked() &&
           HeldAcrossFork<rangeTablesLock>::registerAsLinked() &&
           HeldAcrossFork<logicalNamesLock>::registerAsLinked() &&
           HeldAcrossFork<registryLock>::registerAsLinked();
}

[[maybe_unused]] const bool forkHandlersRegistered = registerForkHandlers();

}  // namespace

}  // namespace ivistandin
