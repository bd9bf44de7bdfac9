/*
 * Ties an FPGA session's lifetime to an object, with handle 0 meaning that there is nothing to
 * close.
 */
#include "vu3710API/hardware/AutoFPGASessionHandler.h"

#include "VuFpga.h"
#include "support/status/Exception.h"

namespace vu3710API {

namespace {
constexpr uint32_t kOpenAttribute = 0x80000000u;
constexpr uint32_t kCloseAttribute = 1;
}  // namespace

AutoFPGASessionHandler::~AutoFPGASessionHandler() {
    if (handle_ != 0) VuFpgaDll_Close(handle_, kCloseAttribute);
}

void AutoFPGASessionHandler::open(const std::string& resourceName, const std::string& bitfilePath) {
    uint32_t handle = 0;
    const int32_t code =
        VuFpgaDll_Open(bitfilePath.c_str(), nullptr, resourceName.c_str(), kOpenAttribute, &handle);
    // Only negative codes are errors; a positive code is a warning, and the session is kept.
    if (code < 0) {
        vuerr::throwError(code, VUERR_CONTEXT(fpgaStatus),
                          [](vuxlator::json1::OrderedDataWriter& writer) {
                              writer.addStringMember(nullptr, "");
                          });
    }
    // Stored only after success, so a failed open leaves the previous value.
    handle_ = handle;
}

}  // namespace vu3710API
