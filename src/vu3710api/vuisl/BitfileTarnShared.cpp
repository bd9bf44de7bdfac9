/*
 * Accepts or refuses a session handle, reads the bitfile signature through the FPGA interface
 * library and looks up resource numbers by name. Library results pass through one helper that
 * throws on negative codes, so a constructed object holds an accepted handle and a signature.
 */
#include "vuisl/BitfileTarnShared.h"

#include "VuFpga.h"
#include "support/status/Exception.h"
#include "support/vuapal/ApalStatus.h"

namespace vuisl {

namespace {

constexpr uint32_t kAnyResourceType = 0xFFFFFFFF;

// Throws result when it is an error, through a platform status.
void throwOnLibraryError(int32_t result, nVUAPALS100::tStatus& status) {
    if (result >= 0) return;
    VUAPAL_SET_CODE(status, result);
    nVUAPALS100::tStatus::throwOnError(status);
}

}  // namespace

BitfileTarnShared::BitfileTarnShared(uint32_t session) : session_(session) {
    // Tested before the library sees the handle: 0x2001 has bit 13 set and is refused, 0x1FFF
    // passes.
    if ((session & kInvalidHandleBit) != 0) {
        vuerr::Status status;
        status.setCode(kInvalidHandleCode);
        jsonz_addString(status.appendCursor(2), "reason:", "Invalid TARN handle!",
                        status.growHandler());
        vuerr::Exception error(status);
        status.release();
        throw error;
    }
    size_t count = signature_.size();
    nVUAPALS100::tStatus status;
    throwOnLibraryError(VuFpgaDll_GetBitfileSignature(session_, signature_.data(), &count), status);
}

uint32_t BitfileTarnShared::findResource(const char* name, int32_t type) {
    nVUAPALS100::tStatus status;
    uint32_t number = 0;
    // Both ends are included: 36 and 71 search the FIFOs, 35 and 72 the registers. The type only
    // picks the call and is not passed on.
    const bool isFifo = type >= kFirstFifoType && type <= kLastFifoType;
    const int32_t result =
        isFifo ? VuFpgaDll_FindFifoPrivate(session_, name, kAnyResourceType, &number)
               : VuFpgaDll_FindRegisterPrivate(session_, name, kAnyResourceType, &number);
    throwOnLibraryError(result, status);
    return number;
}

}  // namespace vuisl
