// The acquisition engine of a real device: the multi-record acquisition
// facade over the FPGA's acquisition block, seen through AcquisitionEngine.
#pragma once

#include <cstdint>
#include <memory>

#include "hsaiMrecacq/MultirecordAcquisition.h"
#include "vu3710API/hardware/AcquisitionEngine.h"

namespace vuifw {
// Declarations are enough here because the header uses both types only by reference; the source
// file includes their definitions.
class FIFORegBus;
class Context;
}  // namespace vuifw

namespace vu3710API {

// Overrides whose arguments fit the facade forward inline. Those that must convert flags, clamp a
// count or drop extra results are defined in the source file, so a change to a facade signature
// may need work in both places.
class MultirecordAcquisitionEngine : public AcquisitionEngine {
  public:
    MultirecordAcquisitionEngine(uint32_t session, vuifw::FIFORegBus& bus, vuifw::Context& board,
                                 uint32_t instance);

    // a and b act as flags (zero or not), c and d as plain numbers. Nothing is returned, so a
    // failure can show only as an exception.
    void configureAcquisition(uint32_t a, uint32_t b, uint64_t records, uint64_t recordLength,
                              uint64_t pretriggerSamples, uint64_t recordPadding, bool mustFit,
                              uint32_t c, uint32_t d) override;
    // Fills the four reference outputs from the given settings. Here a, b, c and f act as flags,
    // while d and e are plain numbers.
    void calculateSettings(uint32_t a, uint32_t b, uint64_t records, uint64_t recordLength,
                           uint64_t pretriggerSamples, uint64_t recordPadding, uint32_t c,
                           uint32_t d, uint32_t e, uint32_t channelCount, uint32_t f,
                           uint64_t& maxRecords, uint64_t& maxSamplesPerChannel, uint64_t& outputC,
                           uint64_t& outputD) override;
    void initiate() override { engine_.initiate(); }
    void abort() override { engine_.abort(); }
    void unconfigure() override { engine_.unconfigure(); }
    vumrecacq::AcquisitionStatus getStatus() override { return engine_.getStatus(); }
    // Despite the general name, the value returned is the facade's memory size.
    uint64_t getHardwareTraits() override { return engine_.getMemorySize(); }
    void configureFetchFifo(uint32_t depthInBytes) override {
        engine_.configureFetchFifo(depthInBytes);
    }
    void adjustReferenceTriggers(uint64_t record, const std::vector<int64_t>& adjustments,
                                 int32_t timeoutMs) override {
        engine_.adjustReferenceTriggers(record, adjustments, timeoutMs);
    }
    // The span may be null and is passed on as it comes. Default arguments follow the static type
    // of the object, so a call through AcquisitionEngine uses the default declared there, not this
    // one; keep the two equal.
    uint64_t getAvailableSamples(uint64_t record, uint8_t selector, int64_t offset,
                                 const vumrecacq::RecordSpan* span = nullptr) override {
        return engine_.getAvailableSamples(record, selector, offset, span);
    }
    // The facade counts in 64 bits; a larger count is clamped to the greatest uint32_t.
    uint32_t getTimestampWordsPerRecord() override;
    // Hands over the vector itself, unlike transferRecordWindow, which passes only its storage and
    // size.
    void getRecordTimestamps(uint64_t record, std::vector<uint64_t>& words,
                             uint64_t& delivered) override {
        engine_.getRecordTimestamps(record, words, delivered);
    }
    // Settles which part of a record can be fetched, writing span, first and available. Call it
    // before transferRecordWindow, which needs first and available as inputs.
    void settleRecordWindow(uint64_t record, uint8_t selector, uint64_t count, int32_t timeoutMs,
                            int64_t start, vumrecacq::RecordSpan& span, uint64_t& first,
                            uint64_t& available) override;
    bool stillWritingAsTakenIn() override { return engine_.stillWritingAsTakenIn(); }
    // words must already have the size wanted, since it is filled in place and not resized;
    // deliveredWords tells how many entries count.
    void transferRecordWindow(uint64_t record, uint64_t first, uint64_t available,
                              int32_t timeoutMs, vusdo::DataConsumerInterface& consumer,
                              uint64_t& firstPosition, std::vector<uint64_t>& words,
                              uint64_t& deliveredWords, uint8_t channelSelection) override;

  private:
    // Held by value and built in the constructor's initialiser list, so if building it throws, no
    // engine object comes into being.
    hsaiMrecacq::MultirecordAcquisition engine_;
};

// The factory the hardware object builds its engine with.
std::unique_ptr<AcquisitionEngine> makeMultirecordAcquisitionEngine(uint32_t session,
                                                                    vuifw::FIFORegBus& bus,
                                                                    vuifw::Context& board,
                                                                    uint32_t instance);

}  // namespace vu3710API
