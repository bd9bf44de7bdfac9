// The host side of the FPGA's byte-wide fetch FIFO: configures and starts it,
// hands out chunks of a record request in place (acquire, then release),
// drops the padding the FPGA appends to every request, and empties the FIFO
// when the engine is reset.
#pragma once

#include <cstdint>
#include <vector>

#include "vuisl/Fifo.h"
#include "vumrecacq/FetchRecords.h"
#include "vumrecacq/HWTraits.h"

namespace vumrecacq {

class FetchFifoInterface {
  public:
    virtual void drain() = 0;
    virtual void setConfiguration(const FetchFifoConfiguration& configuration) = 0;
    virtual void configure() = 0;
    virtual void readChunk(ActiveRecordRequest& request, int32_t timeoutMs, const uint8_t*& data,
                           uint64_t& byteCount, RecordDataInfo& info,
                           uint32_t& bytesPerSampleWord) = 0;
    virtual void release(uint64_t byteCount, bool withPadding) = 0;
    virtual void readChunkDirect(ActiveRecordRequest& request, int32_t timeoutMs,
                                 const uint8_t*& data, uint64_t& byteCount, RecordDataInfo& info,
                                 uint32_t& bytesPerSampleWord) = 0;
    virtual ~FetchFifoInterface() = default;
};

class TraitsReceiverInterface {
  public:
    virtual void receiveHardwareTraits(const HWTraits& traits) = 0;
    virtual ~TraitsReceiverInterface() = default;
};

class FetchFifo final : public FetchFifoInterface, public TraitsReceiverInterface {
  public:
    using Fifo = vuisl::Fifo<unsigned char>;
    static constexpr int64_t kInitialDepth = 0x40000;
    static constexpr uint32_t kProperty = 4;

    // The FIFO is not owned.
    explicit FetchFifo(Fifo& fifo) : fifo_(&fifo) {}
    ~FetchFifo() override;
    FetchFifo(const FetchFifo&) = delete;
    FetchFifo& operator=(const FetchFifo&) = delete;

    void drain() override;
    void setConfiguration(const FetchFifoConfiguration& configuration) override;
    void configure() override;
    void readChunk(ActiveRecordRequest& request, int32_t timeoutMs, const uint8_t*& data,
                   uint64_t& byteCount, RecordDataInfo& info, uint32_t& bytesPerSampleWord) override;
    void release(uint64_t byteCount, bool withPadding) override;
    void readChunkDirect(ActiveRecordRequest& request, int32_t timeoutMs, const uint8_t*& data,
                         uint64_t& byteCount, RecordDataInfo& info,
                         uint32_t& bytesPerSampleWord) override;
    void receiveHardwareTraits(const HWTraits& traits) override { traits_ = traits; }

    uint64_t acquiredBytes() const noexcept { return acquiredBytes_; }
    uint64_t paddingPending() const noexcept { return paddingPending_; }
    uint64_t acquireLimit() const noexcept { return acquireLimit_; }
    // Padding of a finished request that the FIFO has not handed out yet; it
    // is dropped before the next data is read.
    uint64_t paddingOwed() const noexcept { return paddingOwed_; }

  private:
    uint64_t acquireChunk(ActiveRecordRequest& request, uint32_t timeout, const uint8_t*& data);
    void dropOwedPadding(uint32_t timeout);

    Fifo* fifo_;
    uint64_t acquireLimit_ = 0;
    HWTraits traits_{};
    uint64_t acquiredBytes_ = 0;
    uint64_t paddingPending_ = 0;
    uint64_t paddingOwed_ = 0;
    std::vector<unsigned char> scratch_;
    int64_t requestedDepth_ = kInitialDepth;
    uint64_t requestedProperty_ = 0;
    int64_t appliedDepth_ = kInitialDepth;
    uint64_t appliedProperty_ = 0;
    bool configured_ = false;
};

}  // namespace vumrecacq
