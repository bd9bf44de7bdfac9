// The library's trace object: a destination with its options, built at load
// over the console destination and taken down at unload.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>

#include "vuapal/trace/TraceDestination.h"

namespace nVUAPAL000 {

class tTrace {
  public:
    explicit tTrace(iTraceDestination& destination) noexcept : destination_(&destination) {}
    tTrace(const tTrace&) = delete;
    tTrace& operator=(const tTrace&) = delete;
    // Clears the enabled flag; the mutex goes with it when one was made.
    ~tTrace() { enabled_ = false; }

    iTraceDestination& destination() const noexcept { return *destination_; }
    bool enabled() const noexcept { return enabled_; }
    int32_t count() const noexcept { return count_; }

  private:
    iTraceDestination* destination_;
    bool enabled_ = true;
    int32_t count_ = 50;
    std::unique_ptr<std::mutex> mutex_;
};

// The library's console destination and its trace object.
tConsoleTraceDestination& consoleTraceDestination() noexcept;
tTrace& libraryTrace() noexcept;

}  // namespace nVUAPAL000
