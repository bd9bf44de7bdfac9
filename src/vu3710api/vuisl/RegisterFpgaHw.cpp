/*
 * Reads and writes FPGA registers through the interface library, folding each result code into the
 * caller's status. Overloads on the value type choose the 32-bit or 64-bit library function, so
 * the template methods are written once.
 */
#include "vuisl/RegisterFpgaHw.h"

#include "VuFpga.h"

namespace vuisl {

namespace {

// Chosen by the type of the value pointer: unsigned int selects the U32 call, unsigned long the
// U64 call.
int32_t readRegister(uint32_t session, uint32_t number, unsigned int* value) {
    return VuFpgaDll_ReadU32(session, number, value);
}
int32_t readRegister(uint32_t session, uint32_t number, unsigned long* value) {
    return VuFpgaDll_ReadU64(session, number, value);
}
int32_t writeRegister(uint32_t session, uint32_t number, unsigned int value) {
    return VuFpgaDll_WriteU32(session, number, value);
}
int32_t writeRegister(uint32_t session, uint32_t number, unsigned long value) {
    return VuFpgaDll_WriteU64(session, number, value);
}

}  // namespace

template <typename T>
T RegisterFpgaHw<T>::read(nVUAPALS100::tStatus& status) {
    if (status.isError()) return 0;
    T value = 0;
    VUAPAL_SET_CODE(status, readRegister(session_, number_, &value));
    return value;
}

template <typename T>
void RegisterFpgaHw<T>::write(T value, nVUAPALS100::tStatus& status) {
    if (status.isError()) return;
    VUAPAL_SET_CODE(status, writeRegister(session_, number_, value));
}

// The member bodies are visible only here, so other sources depend on these two instantiations.
template class RegisterFpgaHw<unsigned int>;
template class RegisterFpgaHw<unsigned long>;

}  // namespace vuisl
