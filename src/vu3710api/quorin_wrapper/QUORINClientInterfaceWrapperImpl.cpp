/*
 * Routes the eight session calls through one template, forward, which decides whether a call may
 * reach the library and adds the caller's status as the last argument. The constructor has the
 * initializer fill functions_ once, and each public method then picks its pointer from that
 * record. A failed load does not make construction fail: the initializer keeps the failure and
 * hands it to each later call that arrives with a usable status.
 */
#include "quorin_wrapper/QUORINClientInterfaceWrapperImpl.h"

#include "quorin_wrapper/QUORINClientFunctionsInitializerImpl.h"

namespace quorin_wrapper {

// The initializer receives functions_ by reference and fills it during its own construction, so
// the record must already be initialised at this point.
QUORINClientInterfaceWrapperImpl::QUORINClientInterfaceWrapperImpl()
    : initializer_(new QUORINClientFunctionsInitializerImpl(functions_)), ownsInitializer_(true) {}

// Deleting the initializer releases its load status but does not unload the library, whose binding
// is shared by the whole process.
QUORINClientInterfaceWrapperImpl::~QUORINClientInterfaceWrapperImpl() {
    if (ownsInitializer_) delete initializer_;
}

bool QUORINClientInterfaceWrapperImpl::isLibraryLoaded() {
    if (initializer_ == nullptr) return false;
    // isLoaded copies a load failure into the status it is given; this local one takes that copy
    // and is released, so the caller learns only yes or no.
    vuerr::Status status;
    const bool loaded = initializer_->isLoaded(&status);
    status.release();
    return loaded;
}

// The argument pack stands last so that it can be deduced, although the library takes the status
// after it. Result follows the function's return type; for a void function, Result() is a valid
// void expression, so the same early returns serve both cases.
template <typename Function, typename... Args>
auto QUORINClientInterfaceWrapperImpl::forward(Function function, vuerr::Status* status,
                                               Args... args) {
    using Result = decltype(function(args..., status));
    // Only negative codes stop the call; a status holding a positive code still goes through to
    // the library.
    if (status == nullptr || status->code < 0) return Result();
    // On a load failure isLoaded has already written the reason into status, replacing a positive
    // code it may have held. Without an initializer the status stays as it was.
    if (initializer_ == nullptr || !initializer_->isLoaded(status)) return Result();
    if (function == nullptr) return Result();
    return function(args..., status);
}

void QUORINClientInterfaceWrapperImpl::registerSession(
    uint32_t session, uint32_t versionA, uint32_t versionB,
    quorinch::LockstepSessionFunctions* functions,
    quorinch::LockstepSessionExtraFunctions* extraFunctions, uint64_t word, vuerr::Status* status) {
    // The pointer is read before forward checks the binding; that is harmless, since an unbound
    // entry is null and is not called.
    forward(functions_.registerSession, status, session, versionA, versionB, functions,
            extraFunctions, word);
}

uint32_t QUORINClientInterfaceWrapperImpl::registerSessionGetKey(
    uint32_t versionA, uint32_t versionB, quorinch::LockstepSessionFunctions* functions,
    quorinch::LockstepSessionExtraFunctions* extraFunctions, uint64_t word, vuerr::Status* status) {
    // A 0 can also come from the library itself, so the key alone does not tell whether the call
    // was forwarded.
    return forward(functions_.registerSessionGetKey, status, versionA, versionB, functions,
                   extraFunctions, word);
}

void QUORINClientInterfaceWrapperImpl::unregisterSession(uint32_t key, vuerr::Status* status) {
    forward(functions_.unregisterSession, status, key);
}

uint32_t QUORINClientInterfaceWrapperImpl::getRefTimestamp(uint32_t key, uint32_t record,
                                                           uint64_t* numerator,
                                                           uint64_t* denominator,
                                                           vuerr::Status* status) {
    // When the call is not forwarded, numerator and denominator are left unwritten, so the caller
    // should not read them without checking status first.
    return forward(functions_.getRefTimestamp, status, key, record, numerator, denominator);
}

void QUORINClientInterfaceWrapperImpl::registerRemoteSession(uint32_t a, uint32_t b, uint32_t c,
                                                             uint32_t d, uint64_t e, uint64_t f,
                                                             vuerr::Status* status) {
    forward(functions_.registerRemoteSession, status, a, b, c, d, e, f);
}

void QUORINClientInterfaceWrapperImpl::unregisterRemoteSession(uint32_t a, vuerr::Status* status) {
    forward(functions_.unregisterRemoteSession, status, a);
}

void QUORINClientInterfaceWrapperImpl::getServerSessionFromRemoteClientSession(
    uint32_t a, uint64_t b, vuerr::Status* status) {
    forward(functions_.getServerSessionFromRemoteClientSession, status, a, b);
}

void QUORINClientInterfaceWrapperImpl::getRemoteClientSessionFromServerSession(
    uint32_t a, uint64_t b, vuerr::Status* status) {
    forward(functions_.getRemoteClientSessionFromServerSession, status, a, b);
}

}  // namespace quorin_wrapper
