// The waveforms of an array request that may fail after its first waveform
// was measured, kept until every one is: each waveform's values in a slot of
// its size, back to back in one buffer the session reuses from one request
// to the next (never filled beforehand), and its information record. A
// request that succeeds delivers them to the caller's arrays.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "entrypoints/FetchDestination.h"

namespace vuscopecommon {

class tStagedArrays {
  public:
    // Slots for waveforms of sizes[j] values, at most room each; false
    // without memory.
    bool prepare(const std::vector<uint32_t>& sizes, uint32_t room);
    // Waveform j's slot and the values it holds.
    double* slot(size_t j) { return values_.get() + starts_[j]; }
    uint32_t slotSize(size_t j) const { return static_cast<uint32_t>(starts_[j + 1] - starts_[j]); }
    WaveformInfoRecord& record(size_t j) { return records_[j]; }
    // Waveform j's values to measWfm from j * room (its record's count of
    // them), its record to out[j]; for every waveform.
    void deliver(double* measWfm, uint32_t room, WaveformInfoRecord* out) const;

  private:
    std::unique_ptr<double[]> values_;
    size_t capacity_ = 0;
    std::vector<size_t> starts_;
    std::vector<WaveformInfoRecord> records_;
};

}  // namespace vuscopecommon
