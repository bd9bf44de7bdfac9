// Moves the oldest record request's data into a consumer: by one direct
// transfer, whose three results go to the consumer's directTransferDone, when
// the consumer asks for it, else chunk by chunk through consume, each chunk
// given back after it was consumed (also when consume throws).
#pragma once

#include <cstdint>

#include "vumrecacq/FetchRecords.h"
#include "vusdo/fetch/DataConsumerInterface.h"

namespace vumrecacq {

// Source offers the hardware control's acquireFetchedData, transferFetchedData
// and releaseFetchedData.
template <typename Source>
void streamRecordDataFrom(Source& source, uint64_t maxSamples, bool checkOverflow,
                          uint32_t timeoutMs, DataConsumerStrategyInterface& consumer,
                          RecordDataInfo& progress) {
    const uint8_t* data = nullptr;
    uint64_t bytes = 0;
    bool done = false;
    uint32_t wordBytes = 0;
    const int32_t timeout = static_cast<int32_t>(timeoutMs);
    if (consumer.wantsDirectTransfer()) {
        source.transferFetchedData(maxSamples, checkOverflow, timeout, data, bytes, progress, done,
                                   wordBytes);
        consumer.directTransferDone(wordBytes, bytes, progress.chunkSamples);
        return;
    }
    do {
        source.acquireFetchedData(maxSamples, checkOverflow, timeout, data, bytes, progress, done,
                                  wordBytes);
        try {
            consumer.consume(data, bytes, 0);
        } catch (...) {
            // Give the bytes back so the FIFO is not left holding them.
            try {
                source.releaseFetchedData(bytes);
            } catch (...) {
                // The consumer's error is the one to report.
            }
            throw;
        }
        source.releaseFetchedData(bytes);
    } while (!done);
}

}  // namespace vumrecacq
