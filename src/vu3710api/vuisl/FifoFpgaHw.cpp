/*
 * Forwards FIFO operations to the FPGA interface library. Nearly every method goes through call(),
 * which puts the session and FIFO number in front of the arguments and is skipped once the status
 * holds an error. Functions that depend on the element type are picked at compile time from
 * ElementCalls, the others are shared by both element types. The Ex acquisitions are the
 * exception: they reach no library function and only set an error.
 */
#include "vuisl/FifoFpgaHw.h"

#include "VuFpga.h"
#include "support/status/Status.h"

namespace vuisl {

namespace {

// The library functions whose element type differs between the two FIFO kinds.
template <typename T>
struct ElementCalls;

// The primary template is declared but not defined, so using an element type without a
// specialization fails to compile instead of calling a function of the wrong width.
template <>
struct ElementCalls<unsigned char> {
    static constexpr auto read = &VuFpgaDll_ReadFifoU8;
    static constexpr auto write = &VuFpgaDll_WriteFifoU8;
    static constexpr auto acquireRead = &VuFpgaDll_AcquireFifoReadElementsU8;
    static constexpr auto acquireWrite = &VuFpgaDll_AcquireFifoWriteElementsU8;
};

// Pairs unsigned long with the U64 functions, which fits platforms where long has 64 bits, such as
// 64-bit Linux.
template <>
struct ElementCalls<unsigned long> {
    static constexpr auto read = &VuFpgaDll_ReadFifoU64;
    static constexpr auto write = &VuFpgaDll_WriteFifoU64;
    static constexpr auto acquireRead = &VuFpgaDll_AcquireFifoReadElementsU64;
    static constexpr auto acquireWrite = &VuFpgaDll_AcquireFifoWriteElementsU64;
};

}  // namespace

// Arguments are passed by value, but output arguments are pointers, so the library writes straight
// into the caller's variables. When the call is skipped, those variables keep their old contents.
template <typename T>
template <typename Call, typename... Args>
void FifoFpgaHw<T>::call(Status& status, Call function, Args... args) {
    if (status.isError()) return;
    VUAPAL_SET_CODE(status, function(session_, number_, args...));
}

// V has to be named by the caller because it appears only in the result; Call is deduced. The
// value starts as V{}, so a skipped call yields 0 or a null pointer and not an uninitialized
// value.
template <typename T>
template <typename V, typename Call>
V FifoFpgaHw<T>::getProperty(Call function, uint32_t property, Status& status) {
    V value{};
    call(status, function, property, &value);
    return value;
}

template <typename T>
void FifoFpgaHw<T>::read(T* data, size_t count, uint32_t timeoutMs, size_t* remaining,
                         Status& status) {
    call(status, ElementCalls<T>::read, data, count, timeoutMs, remaining);
}

template <typename T>
void FifoFpgaHw<T>::write(const T* data, size_t count, uint32_t timeoutMs, size_t* emptyRemaining,
                          Status& status) {
    call(status, ElementCalls<T>::write, data, count, timeoutMs, emptyRemaining);
}

template <typename T>
void FifoFpgaHw<T>::configure(size_t requestedDepth, size_t* grantedDepth, Status& status) {
    call(status, &VuFpgaDll_ConfigureFifo2, requestedDepth, grantedDepth);
}

// Needs no check between the two steps: an error from stop stays in the status, and start then
// skips its library call.
template <typename T>
void FifoFpgaHw<T>::restart(Status& status) {
    stop(status);
    start(status);
}

template <typename T>
void FifoFpgaHw<T>::start(Status& status) {
    call(status, &VuFpgaDll_StartFifo);
}

template <typename T>
void FifoFpgaHw<T>::stop(Status& status) {
    call(status, &VuFpgaDll_StopFifo);
}

template <typename T>
void FifoFpgaHw<T>::acquireReadElements(T** elements, size_t count, uint32_t timeoutMs,
                                        size_t* acquired, size_t* remaining, Status& status) {
    call(status, ElementCalls<T>::acquireRead, elements, count, timeoutMs, acquired, remaining);
}

template <typename T>
void FifoFpgaHw<T>::acquireWriteElements(T** elements, size_t count, uint32_t timeoutMs,
                                         size_t* acquired, size_t* remaining, Status& status) {
    call(status, ElementCalls<T>::acquireWrite, elements, count, timeoutMs, acquired, remaining);
}

// Leaves the output arguments untouched, so a caller must check the status before using them. An
// error already present is kept and not replaced by the unsupported code.
template <typename T>
void FifoFpgaHw<T>::acquireReadElementsEx(T**, size_t, uint32_t, size_t*, size_t*, Status& status) {
    if (!status.isError()) VUAPAL_SET_CODE(status, vuerr::kFeatureUnsupported);
}

template <typename T>
void FifoFpgaHw<T>::acquireWriteElementsEx(T**, size_t, uint32_t, size_t*, size_t*,
                                           Status& status) {
    if (!status.isError()) VUAPAL_SET_CODE(status, vuerr::kFeatureUnsupported);
}

template <typename T>
void FifoFpgaHw<T>::releaseElements(size_t count, Status& status) {
    call(status, &VuFpgaDll_ReleaseFifoElements, count);
}

// The endpoint starts at 0 so that a skipped call returns a defined value.
template <typename T>
uint32_t FifoFpgaHw<T>::getPeerToPeerEndpoint(Status& status) {
    uint32_t endpoint = 0;
    call(status, &VuFpgaDll_GetPeerToPeerFifoEndpoint, &endpoint);
    return endpoint;
}

template <typename T>
void FifoFpgaHw<T>::setPropertyI32(uint32_t property, int32_t value, Status& status) {
    call(status, &VuFpgaDll_SetFifoPropertyI32, property, value);
}

template <typename T>
void FifoFpgaHw<T>::setPropertyU32(uint32_t property, uint32_t value, Status& status) {
    call(status, &VuFpgaDll_SetFifoPropertyU32, property, value);
}

template <typename T>
void FifoFpgaHw<T>::setPropertyI64(uint32_t property, int64_t value, Status& status) {
    call(status, &VuFpgaDll_SetFifoPropertyI64, property, value);
}

template <typename T>
void FifoFpgaHw<T>::setPropertyU64(uint32_t property, uint64_t value, Status& status) {
    call(status, &VuFpgaDll_SetFifoPropertyU64, property, value);
}

// Hands over the pointer itself; nothing it points to is copied here.
template <typename T>
void FifoFpgaHw<T>::setPropertyPointer(uint32_t property, void* value, Status& status) {
    call(status, &VuFpgaDll_SetFifoPropertyPtr, property, value);
}

template <typename T>
int32_t FifoFpgaHw<T>::getPropertyI32(uint32_t property, Status& status) {
    return getProperty<int32_t>(&VuFpgaDll_GetFifoPropertyI32, property, status);
}

template <typename T>
uint32_t FifoFpgaHw<T>::getPropertyU32(uint32_t property, Status& status) {
    return getProperty<uint32_t>(&VuFpgaDll_GetFifoPropertyU32, property, status);
}

template <typename T>
int64_t FifoFpgaHw<T>::getPropertyI64(uint32_t property, Status& status) {
    return getProperty<int64_t>(&VuFpgaDll_GetFifoPropertyI64, property, status);
}

template <typename T>
uint64_t FifoFpgaHw<T>::getPropertyU64(uint32_t property, Status& status) {
    return getProperty<uint64_t>(&VuFpgaDll_GetFifoPropertyU64, property, status);
}

template <typename T>
void* FifoFpgaHw<T>::getPropertyPointer(uint32_t property, Status& status) {
    return getProperty<void*>(&VuFpgaDll_GetFifoPropertyPtr, property, status);
}

template <typename T>
void FifoFpgaHw<T>::commitConfiguration(Status& status) {
    call(status, &VuFpgaDll_CommitFifoConfiguration);
}

// The member bodies exist only in this source file, so these two lines generate the code that
// other sources link against. A further element type needs a line here, an extern declaration in
// the header and an ElementCalls specialization.
template class FifoFpgaHw<unsigned char>;
template class FifoFpgaHw<unsigned long>;

}  // namespace vuisl
