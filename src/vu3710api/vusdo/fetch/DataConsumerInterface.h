// The consumer interfaces of a fetch: the acquisition engine's view (it
// streams a record's raw bytes into consume) and the fetch's view (bind the
// consumer to one context's buffers, then read what it produced).
#pragma once

#include <cstdint>

namespace vumrecacq {

class DataConsumerStrategyInterface {
  public:
    // Converts the bytes from offset up to length; returns the samples written
    // per channel.
    virtual uint64_t consume(const void* data, uint64_t length, uint64_t offset) = 0;
    // Notification after a direct transfer by the engine, with its results:
    // the bytes per sample word, the bytes moved and the record samples moved.
    virtual void directTransferDone(uint32_t bytesPerSampleWord, uint64_t byteCount,
                                    uint64_t sampleCount) = 0;
    virtual void reservedHook() = 0;
    // Whether the consumer takes record data by direct transfer instead of consume.
    virtual bool wantsDirectTransfer() = 0;
    virtual ~DataConsumerStrategyInterface() = default;
};

}  // namespace vumrecacq

namespace vusdo {

class DataConsumerInterface : public vumrecacq::DataConsumerStrategyInterface {
  public:
    // Binds the consumer to one context's destination arrays (one per channel,
    // each samplesPerChannel long) and restarts its counters.
    virtual void setDestination(void* const* buffers, uint64_t channelCount,
                                uint64_t samplesPerChannel) = 0;
    // The channel count of the last converted block and the samples per
    // channel produced since setDestination.
    virtual void getResult(uint64_t& lastChannelCount, uint64_t& samplesProduced) = 0;
};

}  // namespace vusdo
