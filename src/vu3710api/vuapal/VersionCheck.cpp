/*
 * Tests two version ranges against each other and for consistency within themselves, keeping two
 * flags and a single status code. The tests run from lowest to highest priority, so their order
 * decides which code survives.
 */
#include "vuapal/VersionCheck.h"

namespace vuifw {

void VersionCheck::evaluate(uint64_t ourVersion, uint64_t ourOldestCompatible, uint64_t peerVersion,
                            uint64_t peerOldestCompatible, int32_t codeTooOld, int32_t codeTooNew,
                            int32_t codeOursInconsistent, int32_t codePeerInconsistent) noexcept {
    m_code = 0;
    // Later findings overwrite the code of earlier ones.
    auto report = [this](bool found, int32_t code) {
        if (found && code != 0) m_code = code;
    };
    // With ours 5 (oldest 3) and peer 2 (oldest 1), 2 < 3 marks the peer too old, while 5 < 1
    // fails. The flags are set even when the matching code is 0.
    m_peerTooOld = peerVersion < ourOldestCompatible;
    report(m_peerTooOld, codeTooOld);
    m_peerTooNew = ourVersion < peerOldestCompatible;
    report(m_peerTooNew, codeTooNew);
    report(peerVersion < peerOldestCompatible, codePeerInconsistent);
    report(ourVersion < ourOldestCompatible, codeOursInconsistent);
}

}  // namespace vuifw
