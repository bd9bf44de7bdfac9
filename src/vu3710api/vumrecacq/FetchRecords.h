// The fetch side's records: the request being read, the caller's description
// of one chunk, and the configuration of the fetch FIFO.
#pragma once

#include <cstdint>

#include "vumrecacq/RecordRequest.h"

namespace vumrecacq {

struct ActiveRecordRequest {
    uint64_t chunkSamples = 0;
    uint64_t bytesRead = 0;  // data bytes of the request read so far, padding excluded
    uint64_t samplesDone = 0;
    uint64_t chunkBytesLeft = 0;
    bool isActive = false;
    RecordRequest request;
};

struct RecordDataInfo {
    uint64_t chunkSamples = 0;
    uint64_t chunkFirstSample = 0;
    uint64_t fetchWordsPerSample = 0;
    uint64_t* timestampBuffer = nullptr;
    uint64_t timestampCapacity = 0;
    uint64_t timestampWordsWanted = 0;
    uint64_t* timestampWordsOut = nullptr;
};

struct FetchFifoConfiguration {
    uint64_t depth = 0;
    uint64_t propertyValue = 0;  // value of the FIFO's 64-bit property 4
};

}  // namespace vumrecacq
