// Fuzz target of the device queries over the system configuration's device
// PXI1Slot2: the readiness, reservation and open-sessions queries get an
// arbitrary resource name and channel list (the input split at its first NUL),
// in the C or the UTF-8 locale (first byte, bit 0), the open-sessions report a
// buffer of the size the second byte gives, allocated exactly so that a write
// beyond it is found. Only the refusal statuses, the unknown device and the
// text conversions' codes may come back; no session is open, so the device is
// never reserved.
#include <clocale>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "fuzz/vuscope3710/DeviceFuzzSetUp.h"
#include "ivi_standin.h"
#include "support/status/Status.h"
#include "vuDavuvCommon/DeviceQueries.h"

namespace {

bool expected(ViStatus status) {
    switch (static_cast<uint32_t>(status)) {
        case 0:
        case 0xBFFA000Fu:  // a null pointer or a channel list
        case 0xBFFA0060u:  // no such device
        case 0xBFFA0056u:  // the report does not fit the buffer
        case 0xBFFA914Du:  // not convertible to wide characters
            return true;
        default:
            return status == vuerr::kMultibyteConversionFailed ||
                   status == vuerr::kFeatureUnsupported || status == vuerr::kMemoryFull;
    }
}

// Ends the run, naming what went wrong.
[[noreturn]] void fail(const char* what, ViStatus status) {
    std::fprintf(stderr, "%s: status 0x%08X\n", what, static_cast<unsigned>(status));
    std::abort();
}

void check(const char* query, ViStatus status) {
    if (!expected(status)) fail(query, status);
}

// A NUL-terminated copy in a block of exactly its size.
std::unique_ptr<char[]> exactCopy(const std::string& text) {
    std::unique_ptr<char[]> copy(new char[text.size() + 1]);
    std::memcpy(copy.get(), text.c_str(), text.size() + 1);
    return copy;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    vufuzz::setUpDeviceOnce();
    std::setlocale(LC_CTYPE, (data[0] & 1) != 0 ? "C.UTF-8" : "C");
    const size_t bufferSize = data[1];
    const std::string rest(reinterpret_cast<const char*>(data + 2), size - 2);
    const size_t split = rest.find('\0');
    const auto name = exactCopy(rest.substr(0, split));
    const auto channels =
        exactCopy(split == std::string::npos ? std::string() : rest.substr(split + 1));

    uint32_t flags = 0;  // as the exports start it: a refused channel list leaves it
    const ViStatus readiness =
        vuscopecommon::queryDeviceReadiness(name.get(), channels.get(), &flags);
    check("readiness", readiness);
    if (readiness == 0 ? flags != vuscopecommon::kDeviceReady : flags != 0)
        fail("readiness flags", readiness);

    int16_t reserved = -1;
    int32_t productCode = 0;
    const ViStatus reservation =
        vuscopecommon::queryDeviceReservation(name.get(), channels.get(), &reserved, &productCode);
    check("reservation", reservation);
    if (reservation == 0 && (reserved != 0 || productCode != 0x7820))
        fail("reservation output", reservation);

    std::unique_ptr<char[]> info(new char[bufferSize == 0 ? 1 : bufferSize]);
    uint64_t required = 0;
    const ViStatus report =
        vuscopecommon::getOpenSessionsInformation(name.get(), info.get(), bufferSize, &required);
    check("open sessions", report);
    if (report == 0 && bufferSize != 0 && std::strlen(info.get()) + 1 != required)
        fail("report length", report);

    Ivi_ClearErrorInfo(VI_NULL);
    std::setlocale(LC_CTYPE, "C");
    return 0;
}
