// Whether the kernel is a real-time kernel ("/sys/kernel/realtime" reads '1'),
// decided once per process; mutexes then use priority inheritance.
#pragma once

namespace RedoZevu {

class RealtimeKernel {
  public:
    // Cached answer; the flag file is read at the first call only.
    static bool detected() noexcept;
    // Reads a flag file: true when its first byte is '1'.
    static bool readFlagFile(const char* path) noexcept;
    // Points the detection at another flag file (null: the system's); tests use
    // it before the first detection.
    static void setFlagFileForTesting(const char* path) noexcept;
};

}  // namespace RedoZevu
