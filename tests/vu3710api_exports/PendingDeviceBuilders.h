// Sessions opened through the exports verify with the real expert, whose
// capability nodes (vertical ranges, offsets, clock rates) are filled by the
// device builders. Until those exist, verify fails, and the tests that read
// attributes or acquire through the exports say so instead of failing.
#pragma once

inline constexpr const char* kPendingDeviceBuilders =
    "needs the device builders that fill the expert's capability nodes";
