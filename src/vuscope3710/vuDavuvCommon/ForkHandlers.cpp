// The driver library's fork handlers and the one order of its locks.
#include "vuDavuvCommon/ForkHandlers.h"

#include <pthread.h>

#include "measurements/FftPlan.h"
#include "support/vuapal/Semaphore.h"
#include "support/vudynlib/LoadLock.h"
#include "vuDavuvCommon/IviServices.h"
#include "vuDavuvCommon/OpenedSessions.h"
#include "vuDavuvCommon/PlatformCallGate.h"
#include "vuDavuvCommon/SessionTurns.h"
#include "vuslid/AutoCloseManager.h"
#include "vuslid/MutexCrossProcess.h"
#include "vuslid/OwningProcess.h"
#include "vuslid/ProcessLiveness.h"
#include "vuslid/SessionInformationManagerSingleton.h"
#include "vuslid/SysAPIFrameworkMgr.h"

namespace vuscopecommon {

namespace {

// The order in which the forking thread takes the locks: a lock that a thread
// may hold while it takes another comes before that other one, so that the
// forking thread never holds a lock that a thread it waits for needs. The
// parent releases them, and the child renews them, in the reverse order.
//   - The gate comes first (PlatformCallGate.h): every export passes it for
//     its whole duration and enters it holding nothing, so every other lock
//     of this list is taken inside it; a thread inside waits for no lock
//     that a fork holds before the gate is closed (it leaves the gate for
//     its blocking waits), so the threads inside all leave it.
//   - The session-table manager's lock is held while the table is built,
//     which makes cross-process mutexes and takes the liveness lock.
//   - The system-configuration framework's locks are taken by the device
//     lookup: the manager's lock (held while the framework's creation thread
//     is joined) before the framework's; the creation thread passes the gate
//     (a passer is never kept out while another is inside) and then takes
//     the framework's lock.
//   - The cross-process mutexes' list, the liveness lock, the record of
//     opened sessions, the IVI services table, the FFT plans and the
//     auto-close watchers' trees are each taken with none of the others
//     held (a tree changes under its manager's cross-process mutex, which a
//     fork does not hold, and inside the trees' own lock, which it does).
//   - The sessions' turns' record (SessionTurns.h) is taken with no other
//     lock taken inside it, possibly while one of the locks above is held
//     (an open or a close locks its session inside the session table's lock).
//   - The named semaphores' lock is held around each sem_open and sem_close
//     (the auto-close watchers' semaphores, made and closed at a real open
//     and close inside the session table's lock) and takes no other lock:
//     the driver is the only library that opens named semaphores.
//   - The load lock comes last: the first real open loads the generic
//     scope library inside it, and the first look-up of a standard path
//     (made where the session table is built, among others) the relocation
//     library; its holder takes no lock of the driver.
// The driver calls the auxiliary and the device library inside its gate and
// holding none of the other locks of this list; their gates come after this
// one, so whichever library's other locks a thread holds, the forking thread
// waits for no thread that waits for it. The order across all the libraries
// and the platform stand-ins is in src/README.md ("Locks across a fork").
constexpr ForkParticipant kOrder[] = {
    {"gate", holdDriverGateForFork, releaseDriverGateAfterFork, renewDriverGateInChild},
    {"session-table manager", vuslid::SessionInformationManagerSingleton::holdForFork,
     vuslid::SessionInformationManagerSingleton::releaseAfterFork,
     vuslid::SessionInformationManagerSingleton::renewInChild},
    {"system-configuration framework", vuslid::holdSystemFrameworkForFork,
     vuslid::releaseSystemFrameworkAfterFork, vuslid::renewSystemFrameworkInChild},
    {"cross-process mutexes' list", vuslid::MutexCrossProcess::holdObjects,
     vuslid::MutexCrossProcess::releaseObjects, vuslid::MutexCrossProcess::resetObjectsInChild},
    {"process liveness", vuslid::holdLivenessForFork, vuslid::releaseLivenessAfterFork,
     vuslid::renewLivenessInChild},
    {"opened sessions", holdOpenedSessionsForFork, releaseOpenedSessionsAfterFork,
     renewOpenedSessionsInChild},
    {"IVI services table", holdIviServicesForFork, releaseIviServicesAfterFork,
     renewIviServicesInChild},
    {"FFT plans", measMath::fft::FftPlan::holdAllForFork,
     measMath::fft::FftPlan::releaseAllAfterFork, measMath::fft::FftPlan::renewAllInChild},
    {"auto-close watchers' trees", vuslid::AutoCloseManager::holdTreesForFork,
     vuslid::AutoCloseManager::releaseTreesAfterFork, vuslid::AutoCloseManager::renewTreesInChild},
    {"session turns", holdSessionTurnsForFork, releaseSessionTurnsAfterFork,
     renewSessionTurnsInChild},
    {"named semaphores", nVUAPAL000::holdNamedSemaphoresForFork,
     nVUAPAL000::releaseNamedSemaphoresAfterFork, nVUAPAL000::renewNamedSemaphoresInChild},
    {"run-time library loads", vudynlib::holdLoadsForFork, vudynlib::releaseLoadsAfterFork,
     vudynlib::renewLoadsInChild},
};
constexpr std::size_t kCount = sizeof kOrder / sizeof kOrder[0];

void holdAll() {
    for (const ForkParticipant& participant : kOrder) participant.hold();
}

void releaseAll() {
    for (std::size_t i = kCount; i-- > 0;) kOrder[i].release();
}

// The child first counts the fork (objects made before it are the parent's
// from now on), then renews the locks.
void renewAllInChild() {
    vuslid::OwningProcess::countForkInChild();
    for (std::size_t i = kCount; i-- > 0;) kOrder[i].renewInChild();
}

pthread_once_t registered = PTHREAD_ONCE_INIT;

void registerHandlers() {
    pthread_atfork(holdAll, releaseAll, renewAllInChild);
}

[[maybe_unused]] const bool registeredAtLoad = (ensureDriverForkHandlers(), true);

}  // namespace

void ensureDriverForkHandlers() noexcept {
    pthread_once(&registered, registerHandlers);
}

const ForkParticipant* driverForkParticipants(std::size_t& count) noexcept {
    count = kCount;
    return kOrder;
}

}  // namespace vuscopecommon
