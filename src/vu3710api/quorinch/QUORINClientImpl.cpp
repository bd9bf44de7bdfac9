/*
 * Turns a session's objects into two records of function tables and object pointers, and keeps
 * track of the registration made with them. The constructors fill the records once; registering
 * passes their addresses to the library, and an answer without an error stores the key that
 * unregistering later hands back. Each library call first goes through checkedWrapper, so a null
 * wrapper shows up as an exception at the call and not at construction. The tables themselves are
 * constants defined apart from this class, which only takes their addresses.
 */
#include "quorinch/QUORINClientImpl.h"

#include "quorin_wrapper/QUORINClientInterfaceWrapperImpl.h"
#include "quorinch/vuQUORINFunction.h"
#include "support/status/Exception.h"

namespace quorinch {

namespace {

constexpr const char* kSource = "quorinch/QUORINClientImpl";

// The object becomes a void* from its interface type, and the table's functions cast it back to
// that same type. Converting from a derived class pointer instead could give a different address
// when the class has several bases.
template <typename Interface, typename Table>
CallbackEntry entryFor(Interface* object, const Table& functions) noexcept {
    // A missing object clears the table as well, so testing either half of the entry for null
    // gives the same answer.
    if (object == nullptr) return CallbackEntry{nullptr, nullptr};
    return CallbackEntry{&functions, static_cast<void*>(object)};
}

}  // namespace

// Delegates with a new wrapper that this object owns. The target constructor is noexcept, so
// nothing can throw between the allocation and the point where the destructor takes care of it.
QUORINClientImpl::QUORINClientImpl(LockstepAdjustment* adjustment,
                                   LockstepAttributeController* attributes,
                                   LockstepController* controller,
                                   LockstepDriverClient* driverClient, LockstepGroupHook* groupHook,
                                   LockstepSessionHook* sessionHook,
                                   LockstepTimestampAdjuster* timestampAdjuster,
                                   const ClientLockPair* lockPair, uint64_t sessionNumber)
    : QUORINClientImpl(adjustment, attributes, controller, driverClient, groupHook, sessionHook,
                       timestampAdjuster, lockPair, sessionNumber,
                       new quorin_wrapper::QUORINClientInterfaceWrapperImpl(), true) {}

QUORINClientImpl::QUORINClientImpl(LockstepAdjustment* adjustment,
                                   LockstepAttributeController* attributes,
                                   LockstepController* controller,
                                   LockstepDriverClient* driverClient, LockstepGroupHook* groupHook,
                                   LockstepSessionHook* sessionHook,
                                   LockstepTimestampAdjuster* timestampAdjuster,
                                   const ClientLockPair* lockPair, uint64_t sessionNumber,
                                   quorin_wrapper::QUORINClientInterfaceWrapper* wrapper,
                                   bool ownsWrapper) noexcept
    : wrapper_(wrapper), ownsWrapper_(ownsWrapper) {
    fillRecords(adjustment, attributes, controller, driverClient, groupHook, sessionHook,
                timestampAdjuster, lockPair, sessionNumber);
}

QUORINClientImpl::~QUORINClientImpl() {
    // Destructors are noexcept by default, so an exception that left this one would end the
    // program.
    try {
        // Has to run before the wrapper is deleted, because unregistering calls through it.
        unregisterSession();
    } catch (...) {
        // Only a missing wrapper throws here; there is nothing to unregister.
    }
    if (ownsWrapper_) delete wrapper_;
}

void QUORINClientImpl::fillRecords(LockstepAdjustment* adjustment,
                                   LockstepAttributeController* attributes,
                                   LockstepController* controller,
                                   LockstepDriverClient* driverClient, LockstepGroupHook* groupHook,
                                   LockstepSessionHook* sessionHook,
                                   LockstepTimestampAdjuster* timestampAdjuster,
                                   const ClientLockPair* lockPair,
                                   uint64_t sessionNumber) noexcept {
    // With a null argument both function pointers stay null, as the member initialiser left them.
    if (lockPair != nullptr) lockPair_ = *lockPair;
    functions_.attributeController = entryFor(attributes, kAttributeControllerFunctions);
    functions_.controller = entryFor(controller, kControllerFunctions);
    functions_.driverClient = entryFor(driverClient, kDriverClientFunctions);
    // The table is the member copy, so this entry is set even without lock functions. The context
    // is the session number itself and not an address: session 5 travels as the pointer value 5.
    // Because the entry points into this object, a copied client would refer to the other one's
    // pair, so the class must stay non-copyable.
    functions_.clientLock =
        CallbackEntry{&lockPair_, reinterpret_cast<void*>(static_cast<uintptr_t>(sessionNumber))};
    functions_.adjustment = entryFor(adjustment, kAdjustmentFunctions);
    extraFunctions_.sessionHook = entryFor(sessionHook, kSessionHookFunctions);
    extraFunctions_.timestampAdjuster = entryFor(timestampAdjuster, kTimestampAdjusterFunctions);
    extraFunctions_.groupHook = entryFor(groupHook, kGroupHookFunctions);
}

quorin_wrapper::QUORINClientInterfaceWrapper& QUORINClientImpl::checkedWrapper() const {
    if (wrapper_ == nullptr) {
        vuerr::Status status;
        status.setCodeWithLocation(
            kErrorNoWrapper,
            vuerr::ErrorContext{kSource, 316, vuerr::libraryComponentName(), nullptr});
        // The exception is built while the status still holds the error; releasing comes after.
        vuerr::Exception error(status);
        status.release();
        throw error;
    }
    return *wrapper_;
}

void QUORINClientImpl::registerSession(uint32_t session) {
    auto& wrapper = checkedWrapper();
    vuerr::ScopedStatus status;
    wrapper.registerSession(session, kVersion, kVersion, &functions_, &extraFunctions_, 0, &status);
    // Zero and positive codes count as accepted. A negative one leaves key_ and registered_ as
    // they were.
    if (status.code >= 0) {
        key_ = session;
        registered_ = true;
    }
}

void QUORINClientImpl::registerSessionGetKey() {
    auto& wrapper = checkedWrapper();
    vuerr::ScopedStatus status;
    const uint32_t key = wrapper.registerSessionGetKey(kVersion, kVersion, &functions_,
                                                       &extraFunctions_, 0, &status);
    // Here the library picks the key, so the returned value is kept only once the status shows no
    // error.
    if (status.code >= 0) {
        key_ = key;
        registered_ = true;
    }
}

void QUORINClientImpl::unregisterSession() {
    auto& wrapper = checkedWrapper();
    // The flag decides and not the key, since 0 can be a registered session number. It also makes
    // a repeated call do nothing.
    if (!registered_) return;
    // A plain Status, not the ScopedStatus of the other calls: the library's error is released
    // here, and the key and flag are cleared whatever the answer was.
    vuerr::Status status;
    wrapper.unregisterSession(key_, &status);
    status.release();
    key_ = 0;
    registered_ = false;
}

uint32_t QUORINClientImpl::getRefTimestamp(uint32_t sessionKey, uint32_t record,
                                           uint64_t* numerator, uint64_t* denominator) {
    // Only the wrapper is checked, not registered_. The session key is the caller's and may differ
    // from key_.
    auto& wrapper = checkedWrapper();
    vuerr::ScopedStatus status;
    return wrapper.getRefTimestamp(sessionKey, record, numerator, denominator, &status);
}

}  // namespace quorinch
