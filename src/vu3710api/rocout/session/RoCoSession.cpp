/*
 * Turns C-style calls through a table of function pointers into methods that throw. The
 * constructor copies the table from the process's binding. Each operation first passes the load
 * check, directly or by asking for a library session, because the entries may be null until that
 * check succeeds; it then calls its entry, mostly through withStatus, which turns a reported error
 * into an exception. Route and terminal operations share routeSession_, while the device reset
 * pair shares resetSession_. The load lock covers binding only, not the operations.
 */
#include "rocout/session/RoCoSession.h"

#include <atomic>

#include "support/status/Exception.h"
#include "support/vudynlib/KeptBinding.h"
#include "support/vudynlib/LoadLock.h"

namespace rocout {

namespace {

// Null selects kLibraryName. Only the pointer is kept, and being atomic it can be read by
// libraryName without the load lock.
std::atomic<const char*> libraryOverride{nullptr};

// The process's binding (the load lock held): every session copies its
// table, none unloads the library.
constinit vudynlib::KeptBinding<vurocoapi::dynlib::RoCoLib> binding;

// Calls call(&status) with a fresh status and returns its result; an error in
// the status is thrown when the call returns (not while another exception is
// unwinding), and the status's text is released either way.
template <typename Call>
auto withStatus(Call&& call) {
    vuerr::ScopedStatus status;
    // The result is formed before status is destroyed, so an error thrown by that destructor
    // discards it and the caller never sees a value from a failed call. Calls that return void go
    // through the same statement.
    return call(&status);
}

}  // namespace

void RoCoSession::setLibraryForTesting(const char* path) noexcept {
    const vudynlib::LoadLock inside;
    // Compares addresses, not text: an equal path at another address also drops the binding, while
    // setting null twice in a row does nothing. Holding the load lock over both steps keeps a
    // constructor from binding between the exchange and the forget.
    if (libraryOverride.exchange(path) != path) binding.forget();
}

const char* RoCoSession::libraryName() noexcept {
    const char* path = libraryOverride.load();
    return path != nullptr ? path : kLibraryName;
}

// functions_ points into this same object, so a member-wise copy would go on using the other
// object's table; the deleted copy operations rule that out.
RoCoSession::RoCoSession() noexcept : functions_(&table_) {
    const vudynlib::LoadLock inside;
    // When bind returns null, table_ keeps its null entries, which is why the destructor tests its
    // entry before calling it.
    if (const auto* bound = binding.bind(libraryName(), kLoadFlags, loadStatus_)) table_ = *bound;
}

RoCoSession::~RoCoSession() {
    if (functions_->destroySessionEntry != nullptr) {
        if (routeSession_ != nullptr) functions_->destroySessionEntry(routeSession_);
        if (resetSession_ != nullptr) functions_->destroySessionEntry(resetSession_);
    }
    loadStatus_.release();
}

void RoCoSession::throwIfNotLoaded() const {
    if (!loadStatus_.isError()) return;
    vuerr::Status copy;
    // Works on a copy so that loadStatus_ keeps its error and every later operation can throw it
    // again.
    copy.mergeCopy(loadStatus_);
    vuerr::Exception error(copy);
    // Released before the throw, as no statement after it would run.
    copy.release();
    throw error;
}

RoCoSession::Handle RoCoSession::createLibrarySession() {
    throwIfNotLoaded();
    return withStatus([&](vuStatus* status) { return functions_->createSessionEntry(status); });
}

RoCoSession::Handle RoCoSession::routeSession() {
    // If creation throws, the assignment does not happen: the handle stays null and the next
    // operation tries again.
    if (routeSession_ == nullptr) routeSession_ = createLibrarySession();
    return routeSession_;
}

int32_t RoCoSession::calculateRoute(const std::string& source, const std::string& destination,
                                    Handle attributes) {
    // Fetched before withStatus starts, so a failure to load or to create the session is thrown on
    // its own and the calculation is not attempted.
    Handle session = routeSession();
    return withStatus([&](vuStatus* status) {
        return functions_->calculateRouteEntry(session, source.c_str(), destination.c_str(),
                                               attributes, status);
    });
}

// Passes the id on unchanged. This class keeps no record of which routes are reserved or
// programmed, so the order of the calls is up to the caller.
void RoCoSession::reserveRoute(uint32_t routeId) {
    Handle session = routeSession();
    withStatus([&](vuStatus* status) { functions_->reserveRouteEntry(session, routeId, status); });
}

void RoCoSession::programRoute(uint32_t routeId) {
    Handle session = routeSession();
    withStatus([&](vuStatus* status) { functions_->programRouteEntry(session, routeId, status); });
}

void RoCoSession::unprogramRoute(uint32_t routeId) {
    Handle session = routeSession();
    withStatus(
        [&](vuStatus* status) { functions_->unprogramRouteEntry(session, routeId, status); });
}

void RoCoSession::unreserveRoute(uint32_t routeId) {
    Handle session = routeSession();
    withStatus(
        [&](vuStatus* status) { functions_->unreserveRouteEntry(session, routeId, status); });
}

void RoCoSession::destroyRoute(uint32_t routeId) {
    Handle session = routeSession();
    withStatus([&](vuStatus* status) { functions_->destroyRouteEntry(session, routeId, status); });
}

void RoCoSession::resetTerminal(const std::string& terminal, const std::string& kind) {
    Handle session = routeSession();
    withStatus([&](vuStatus* status) {
        functions_->resetTerminalEntry(session, terminal.c_str(), kind.c_str(), status);
    });
}

uint32_t RoCoSession::calculateResetTerminal(const std::string& first, const std::string& second) {
    Handle session = routeSession();
    // The library's number is handed back as it is; failure is told by the status alone, not by a
    // special return value.
    return withStatus([&](vuStatus* status) {
        return functions_->calculateResetTerminalEntry(session, first.c_str(), second.c_str(),
                                                       status);
    });
}

void RoCoSession::destroyImmediateRoute(const std::string& first, const std::string& second) {
    Handle session = routeSession();
    withStatus([&](vuStatus* status) {
        functions_->destroyImmediateRouteEntry(session, first.c_str(), second.c_str(), status);
    });
}

void RoCoSession::initiateDeviceReset(const std::string& device) {
    if (resetSession_ != nullptr) {
        throwIfNotLoaded();
        Handle previous = resetSession_;
        // Cleared before the old session is destroyed and a new one is requested. If
        // createLibrarySession throws, the member is null rather than a destroyed handle, so the
        // destructor cannot destroy it a second time.
        resetSession_ = nullptr;
        functions_->destroySessionEntry(previous);
    }
    resetSession_ = createLibrarySession();
    // A failure here leaves the new session in resetSession_, where completeDeviceReset would use
    // it, the next initiateDeviceReset would replace it, or the destructor would destroy it.
    withStatus([&](vuStatus* status) {
        functions_->initiateDeviceResetEntry(resetSession_, device.c_str(), status);
    });
}

void RoCoSession::completeDeviceReset(const std::string& device) {
    // Normally reuses the session that initiateDeviceReset left behind; without one it creates its
    // own. The session is kept after completion, so a second completion runs on the same one.
    if (resetSession_ == nullptr) resetSession_ = createLibrarySession();
    withStatus([&](vuStatus* status) {
        functions_->completeDeviceResetEntry(resetSession_, device.c_str(), status);
    });
}

RoCoSession::Handle RoCoSession::getTerminalNamesAndAttributesForDevice(
    const std::string& device, const std::vector<std::string>& attributeNames) {
    Handle session = routeSession();
    std::vector<const char*> names;
    // One slot more than the names, for the closing null: two names give three pointers.
    names.reserve(attributeNames.size() + 1);
    for (const std::string& name : attributeNames) names.push_back(name.c_str());
    // The library gets no count, so the null marks the end; an empty list of names still yields a
    // valid array holding just the null. The other pointers borrow the text of attributeNames,
    // which outlives the call.
    names.push_back(nullptr);
    return withStatus([&](vuStatus* status) {
        return functions_->getTerminalNamesAndAttributesForDeviceEntry(session, device.c_str(),
                                                                       names.data(), status);
    });
}

RoCoSession::Handle RoCoSession::beginTerminals(Handle container) {
    // Operations that do not go through routeSession must make this check themselves, or they
    // could call a null entry.
    throwIfNotLoaded();
    return functions_->TerminalContainer_beginEntry(container);
}

void RoCoSession::nextTerminal(Handle* iterator) {
    throwIfNotLoaded();
    // Takes the address of the handle because the library advances the iterator in place. The
    // entry has no status, so only a load failure is thrown here.
    functions_->TerminalIterator_nextEntry(iterator);
}

bool RoCoSession::isEndOfTerminals(Handle container, Handle iterator) {
    throwIfNotLoaded();
    return functions_->TerminalIterator_isEndEntry(container, iterator);
}

void RoCoSession::destroyTerminalContainer(Handle container) {
    throwIfNotLoaded();
    functions_->TerminalContainer_destroyEntry(container);
}

std::string RoCoSession::getTerminalStringAttribute(Handle container, Handle iterator,
                                                    const std::string& name) {
    throwIfNotLoaded();
    // The text is copied only once the status was checked.
    const char* text = withStatus([&](vuStatus* status) {
        return functions_->TerminalIterator_getStringAttributeEntry(container, iterator,
                                                                    name.c_str(), status);
    });
    // Building a std::string from a null pointer is undefined, so a null result that came without
    // an error becomes empty text.
    return std::string(text != nullptr ? text : "");
}

int32_t RoCoSession::getTerminalBoolAttribute(Handle container, Handle iterator,
                                              const std::string& name) {
    throwIfNotLoaded();
    return withStatus([&](vuStatus* status) {
        return functions_->TerminalIterator_getBoolAttributeEntry(container, iterator, name.c_str(),
                                                                  status);
    });
}

RoCoSession::Handle RoCoSession::newRouteAttributes() {
    throwIfNotLoaded();
    // The new handle is not remembered by this object, so its destructor does not free it; the
    // caller must pass it to destroyRouteAttributes.
    return withStatus(
        [&](vuStatus* status) { return functions_->RouteAttributes_newEntry(status); });
}

void RoCoSession::destroyRouteAttributes(Handle attributes) {
    throwIfNotLoaded();
    functions_->RouteAttributes_destroyEntry(attributes);
}

void RoCoSession::setCalculationTargetState(Handle attributes, int32_t state) {
    throwIfNotLoaded();
    withStatus([&](vuStatus* status) {
        functions_->RouteAttributes_setCalculationTargetStateEntry(attributes, state, status);
    });
}

uint32_t RoCoSession::validateTerminalURI(const std::string& terminal) {
    // Even this query runs on the route session, so the first call may create it and can throw the
    // load error.
    Handle session = routeSession();
    return withStatus([&](vuStatus* status) {
        return functions_->validateTerminalURIEntry(session, terminal.c_str(), status);
    });
}

uint32_t RoCoSession::areTerminalURIsEqual(const std::string& first, const std::string& second) {
    Handle session = routeSession();
    return withStatus([&](vuStatus* status) {
        return functions_->areTerminalURIsEqualEntry(session, first.c_str(), second.c_str(),
                                                     status);
    });
}

}  // namespace rocout
