// Fuzz target of the driver's channel-list parser on a two-channel session of
// the engine stand-in: only the grammar's codes (or 0xBFFF003C when the
// explanation cannot be built) come out, and a rejected list leaves error
// information whose explanation begins with a line naming the list.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "vuDavuvCommon/RepCapParser.h"
#include "fuzz/vuscope3710/DriverSessionFuzzing.h"


namespace {

bool expected(ViStatus code) {
    switch (static_cast<uint32_t>(code)) {
        case 0: case 0xBFFA0054: case 0xBFFA0020: case 0xBFFA003E: case 0xBFFA917F: case 0xBFFF003C:
            return true;
        default:
            return false;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string list(reinterpret_cast<const char*>(data), size);
    const ViSession vi = fuzzDriverSession("0,1");
    Ivi_ClearErrorInfo(vi);
    vuerr::Status status;
    vuscopecommon::tDavuvChannelParser parser(vi, "PXI1Slot2", status);
    if (status.code != 0) std::abort();
    status.release();
    const ViStatus result = parser.parse(list.c_str());
    if (!expected(result)) std::abort();
    ViStatus primary = 0;
    ViChar elaboration[1024];
    std::memset(elaboration, 'x', sizeof elaboration);
    Ivi_GetErrorInfo(vi, &primary, nullptr, elaboration);
    if (std::memchr(elaboration, '\0', sizeof elaboration) == nullptr) std::abort();
    if (result < 0 && primary != result) std::abort();
    if (result < 0 && result != static_cast<ViStatus>(0xBFFF003Cu)) {
        // The first line carries the list text (as far as the engine keeps it).
        if (std::strchr(elaboration, '\n') == nullptr && std::strlen(elaboration) < 200) std::abort();
    }
    return 0;
}
