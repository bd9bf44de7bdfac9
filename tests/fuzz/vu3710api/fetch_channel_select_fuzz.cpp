// Fetch channel selections of any slot count and masks: only -52003 or the
// out-of-range error for more than 16 slots come out, never a hang, and the
// selection's counts agree with its mask.
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <stdexcept>

#include "fuzz/FuzzInput.h"
#include "support/status/Exception.h"
#include "support/status/Status.h"
#include "vuDavuvFPGA_cpp/FetchChannelSelectSubsystem.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    vufuzz::Input input(data, size);
    while (!input.empty()) {
        const auto slots = static_cast<uint32_t>(input.bytes(4));
        const auto enabled = static_cast<uint32_t>(input.bytes(4));
        const auto fetch = static_cast<uint32_t>(input.bytes(4));
        try {
            const vuDavuvFPGA::FetchChannelSelectSettings settings(slots, enabled, fetch);
            if (slots > 16 || enabled == 0 || enabled > 0xFFFF || fetch > 0xFFFF) std::abort();
            if (settings.selectedSlotCount != std::popcount(settings.slotSelectMask)) std::abort();
            if (settings.fetchedChannelCount != std::popcount(fetch)) std::abort();
        } catch (const vuerr::ExceptionBase& error) {
            if (error.code() != vuerr::kSoftwareFault) std::abort();
        } catch (const std::out_of_range&) {
            if (slots <= 16) std::abort();
        }
    }
    return 0;
}
