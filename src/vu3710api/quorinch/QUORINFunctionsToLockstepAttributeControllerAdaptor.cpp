/*
 * Lets code written against the attribute controller interface work on a controller that is known
 * only as a function table and a context. Every operation goes through one of two helpers: forward
 * for setters and for getters that answer through a callback, forwardGet for getters that return a
 * value. Both put the stored context first and the status last, as the table's functions expect.
 * The table is used without null checks, so isUsable has to have accepted it before an adaptor is
 * built.
 */
#include "quorinch/QUORINFunctionsToLockstepAttributeControllerAdaptor.h"

namespace quorinch {

namespace {

// Calls function with the adaptor's context, unless the status holds an error.
template <typename Function, typename... Args>
void forward(vuerr::Status* status, Function function, Args... args) {
    // Only negative codes stop the call; with a warning such as 1 it still goes ahead.
    if (status->code < 0) return;
    // The status pointer converts to the plain vuStatus pointer of the table, so what the function
    // reports lands directly in the caller's status.
    function(args..., status);
}

// A getter: the table function's result goes through the out-parameter.
template <typename T, typename Function, typename... Args>
void forwardGet(T* out, vuerr::Status* status, Function function, Args... args) {
    // The out-parameter stays untouched here, so a caller that reads it after an error sees
    // whatever it held before.
    if (status->code < 0) return;
    // The function is called even when out is null, since its status still matters to the caller.
    const T value = function(args..., status);
    // Written without looking at the status again, so after a failing call it holds whatever the
    // function returned. Callers have to check the status before using it.
    if (out != nullptr) *out = value;
}

}  // namespace

// Tests the table pointer first, so a null table is never read. The list must name every member of
// the table: a function added there but not here could be null and would be called through
// unchecked.
bool QUORINFunctionsToLockstepAttributeControllerAdaptor::isUsable(
    const LockstepAttributeControllerFunctions* f) noexcept {
    return f != nullptr && f->hasAttribute && f->setAttributeBool && f->setAttributeDouble &&
           f->setAttributeInt32 && f->setAttributeUInt32 && f->setAttributeUInt64 &&
           f->setAttributeString && f->setAttributeStringList && f->getAttributeBool &&
           f->getAttributeDouble && f->getAttributeInt32 && f->getAttributeUInt32 &&
           f->getAttributeUInt64 && f->getAttributeString && f->getAttributeStringList;
}

// The table returns the answer, while the interface wants it in an out-parameter; forwardGet
// bridges the two.
void QUORINFunctionsToLockstepAttributeControllerAdaptor::hasAttribute(const char* channel,
                                                                       int32_t id, bool* exists,
                                                                       vuerr::Status* status) {
    forwardGet(exists, status, functions_->hasAttribute, context_, channel, id);
}

void QUORINFunctionsToLockstepAttributeControllerAdaptor::setAttributeBool(const char* channel,
                                                                           int32_t id, bool value,
                                                                           vuerr::Status* status) {
    forward(status, functions_->setAttributeBool, context_, channel, id, value);
}

void QUORINFunctionsToLockstepAttributeControllerAdaptor::setAttributeDouble(
    const char* channel, int32_t id, double value, vuerr::Status* status) {
    forward(status, functions_->setAttributeDouble, context_, channel, id, value);
}

void QUORINFunctionsToLockstepAttributeControllerAdaptor::setAttributeInt32(const char* channel,
                                                                            int32_t id,
                                                                            int32_t value,
                                                                            vuerr::Status* status) {
    forward(status, functions_->setAttributeInt32, context_, channel, id, value);
}

// Kept apart from the signed setter so that large values keep their meaning: 4000000000 fits a
// uint32_t but not an int32_t.
void QUORINFunctionsToLockstepAttributeControllerAdaptor::setAttributeUInt32(
    const char* channel, int32_t id, uint32_t value, vuerr::Status* status) {
    forward(status, functions_->setAttributeUInt32, context_, channel, id, value);
}

// The full 64 bits are passed on; going through the double setter would lose exactness above 2^53.
void QUORINFunctionsToLockstepAttributeControllerAdaptor::setAttributeUInt64(
    const char* channel, int32_t id, uint64_t value, vuerr::Status* status) {
    forward(status, functions_->setAttributeUInt64, context_, channel, id, value);
}

// Only the pointer is passed, no copy is made here, so the text must stay valid for the whole
// call.
void QUORINFunctionsToLockstepAttributeControllerAdaptor::setAttributeString(
    const char* channel, int32_t id, const char* value, vuerr::Status* status) {
    forward(status, functions_->setAttributeString, context_, channel, id, value);
}

// The count travels beside the array because the array has no end mark that this code relies on.
void QUORINFunctionsToLockstepAttributeControllerAdaptor::setAttributeStringList(
    const char* channel, int32_t id, const char* const* items, size_t count,
    vuerr::Status* status) {
    forward(status, functions_->setAttributeStringList, context_, channel, id, items, count);
}

void QUORINFunctionsToLockstepAttributeControllerAdaptor::getAttributeBool(const char* channel,
                                                                           int32_t id, bool* value,
                                                                           vuerr::Status* status) {
    forwardGet(value, status, functions_->getAttributeBool, context_, channel, id);
}

void QUORINFunctionsToLockstepAttributeControllerAdaptor::getAttributeDouble(
    const char* channel, int32_t id, double* value, vuerr::Status* status) {
    forwardGet(value, status, functions_->getAttributeDouble, context_, channel, id);
}

// The getter must match the type of the out-parameter, because forwardGet converts the result to
// that type without a warning to the caller.
void QUORINFunctionsToLockstepAttributeControllerAdaptor::getAttributeInt32(const char* channel,
                                                                            int32_t id,
                                                                            int32_t* value,
                                                                            vuerr::Status* status) {
    forwardGet(value, status, functions_->getAttributeInt32, context_, channel, id);
}

void QUORINFunctionsToLockstepAttributeControllerAdaptor::getAttributeUInt32(
    const char* channel, int32_t id, uint32_t* value, vuerr::Status* status) {
    forwardGet(value, status, functions_->getAttributeUInt32, context_, channel, id);
}

void QUORINFunctionsToLockstepAttributeControllerAdaptor::getAttributeUInt64(
    const char* channel, int32_t id, uint64_t* value, vuerr::Status* status) {
    forwardGet(value, status, functions_->getAttributeUInt64, context_, channel, id);
}

// Uses forward because the text arrives through the callback and not as a result. Two contexts are
// passed: context_ belongs to the table, context to the callback. Both are void*, so swapping them
// would still compile. After an earlier error the callback is not run.
void QUORINFunctionsToLockstepAttributeControllerAdaptor::getAttributeString(
    const char* channel, int32_t id, void* context, TextCallback callback, vuerr::Status* status) {
    forward(status, functions_->getAttributeString, context_, channel, id, context, callback);
}

// Follows the same argument order as the string getter, with the table's context first and the
// callback's own after the attribute id.
void QUORINFunctionsToLockstepAttributeControllerAdaptor::getAttributeStringList(
    const char* channel, int32_t id, void* context, ListCallback callback, vuerr::Status* status) {
    forward(status, functions_->getAttributeStringList, context_, channel, id, context, callback);
}

}  // namespace quorinch
