// The driver's one question whether the device session holds its
// acquisition, asked before anything is answered from samples the driver
// kept (the fetch, the cached fetch, the measurement requests).
#pragma once

#include "ivi.h"

namespace vuscopecommon {

// The device's answer (kDeviceAcquisitionHeldAttribute, read only, int64, no
// channel): bit 0 while the device session holds an acquisition (one was
// initiated, no call ended it, every setting its samples depend on holds its
// value in force at the initiate), bit 1 while the acquisition the kept
// samples came from has ended (the fetch-cache-invalid flag; a fetch that
// succeeds clears it). A read changes nothing on the device.
inline constexpr int32_t kDeviceAcquisitionHeldAttribute = 1150518;

// Held: an acquisition is held, the samples kept are of it.
// NotHeld: none is held now (a setting away, or none initiated); the
//   acquisition of the samples kept, if any, has not ended: with the
//   setting back it is held again.
// Ended: the acquisition the samples kept came from has ended, none is held.
// EndedHeldAgain: that acquisition has ended, and another one is held.
enum class AcquisitionHeld { NotHeld = 0, Held = 1, Ended = 2, EndedHeldAgain = 3 };

// Whether an acquisition is held now.
inline bool isHeld(AcquisitionHeld answer) noexcept {
    return answer == AcquisitionHeld::Held || answer == AcquisitionHeld::EndedHeldAgain;
}
// Whether the acquisition the samples kept came from has ended: what was
// kept of it answers no more.
inline bool hasEnded(AcquisitionHeld answer) noexcept {
    return answer == AcquisitionHeld::Ended || answer == AcquisitionHeld::EndedHeldAgain;
}

// Reads the device's answer for vi, one read through its attribute handler.
// An error is returned with answer unchanged.
ViStatus askAcquisitionHeld(ViSession vi, AcquisitionHeld& answer);

// The device's refusal of a fetch while it holds no acquisition: its window
// size question refuses as its fetch does (0xBFFA402A, with its text) and
// reads no sample. Called where the answer was not held.
ViStatus refusedAsNotHeld(ViSession vi);

}  // namespace vuscopecommon
