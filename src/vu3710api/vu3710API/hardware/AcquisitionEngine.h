// What the hardware object asks of the multi-record acquisition engine:
// configuration, start and stop, status, and the record data and timestamps.
#pragma once

#include <cstdint>
#include <vector>

#include "vumrecacq/FetchWindow.h"
#include "vumrecacq/RecordStatus.h"
#include "vusdo/fetch/DataConsumerInterface.h"

namespace vu3710API {

class AcquisitionEngine {
  public:
    virtual ~AcquisitionEngine() = default;

    // The engine's own argument lists; the hardware object passes its fixed
    // values (see UmbraHardware) with the caller's settings.
    virtual void configureAcquisition(uint32_t a, uint32_t b, uint64_t records,
                                      uint64_t recordLength, uint64_t pretriggerSamples,
                                      uint64_t recordPadding, bool mustFit, uint32_t c,
                                      uint32_t d) = 0;
    // Outputs in the engine's order: maximum records for the record size,
    // maximum samples per channel for the records, and two further settings.
    virtual void calculateSettings(uint32_t a, uint32_t b, uint64_t records, uint64_t recordLength,
                                   uint64_t pretriggerSamples, uint64_t recordPadding, uint32_t c,
                                   uint32_t d, uint32_t e, uint32_t channelCount, uint32_t f,
                                   uint64_t& maxRecords, uint64_t& maxSamplesPerChannel,
                                   uint64_t& outputC, uint64_t& outputD) = 0;
    virtual void initiate() = 0;
    // Asks the engine to stop and returns at once.
    virtual void abort() = 0;
    virtual void unconfigure() = 0;
    // Processes pending status messages first.
    virtual vumrecacq::AcquisitionStatus getStatus() = 0;
    // The onboard acquisition memory size in bytes.
    virtual uint64_t getHardwareTraits() = 0;
    virtual void configureFetchFifo(uint32_t depthInBytes) = 0;
    virtual void adjustReferenceTriggers(uint64_t record, const std::vector<int64_t>& adjustments,
                                         int32_t timeoutMs) = 0;
    // selector: 0 start, 1 trigger, 2 pretrigger, 3 now, 4 read pointer.
    // With a span (as settleRecordWindow takes it, not changed here) the
    // count is the record's samples that a fetch would deliver from the
    // window's start, 0 where it refuses the start. An offset a fetch refuses
    // for the selector (negative from the start) is refused with its code.
    virtual uint64_t getAvailableSamples(uint64_t record, uint8_t selector, int64_t offset,
                                         const vumrecacq::RecordSpan* span = nullptr) = 0;
    virtual uint32_t getTimestampWordsPerRecord() = 0;
    // Fills words from the front and reports how many were delivered.
    virtual void getRecordTimestamps(uint64_t record, std::vector<uint64_t>& words,
                                     uint64_t& delivered) = 0;
    // The window a fetch of count samples from start takes (selector as
    // getAvailableSamples'), refused as the engine refuses it after waiting
    // for the record's samples up to the time-out (timeoutMs -1: without
    // limit); transfers no sample. The window comes from the record span
    // names (its first counted from the record's first pretrigger sample)
    // only: a window reaching past it is cut or refused
    // (vumrecacq::keepWithinRecord); span.first becomes the record's first
    // sample counted from the start trigger, to which a fetch from the start
    // of the record counts. first and available are the window in the
    // engine's positions, as transferRecordWindow takes it.
    virtual void settleRecordWindow(uint64_t record, uint8_t selector, uint64_t count,
                                    int32_t timeoutMs, int64_t start, vumrecacq::RecordSpan& span,
                                    uint64_t& first, uint64_t& available) = 0;
    // Whether the acquisition still writes records, as the status the engine
    // took in at its last look tells (settleRecordWindow takes in the
    // record's): it asks the hardware nothing, so that an end not taken in
    // yet reads as still writing.
    virtual bool stillWritingAsTakenIn() = 0;
    // Streams the window settleRecordWindow gave (first, available) into the
    // consumer without looking for it again; firstPosition is the first
    // delivered sample counted from the start trigger. Up to words.size()
    // timestamp words are copied.
    virtual void transferRecordWindow(uint64_t record, uint64_t first, uint64_t available,
                                      int32_t timeoutMs, vusdo::DataConsumerInterface& consumer,
                                      uint64_t& firstPosition, std::vector<uint64_t>& words,
                                      uint64_t& deliveredWords, uint8_t channelSelection) = 0;
};

}  // namespace vu3710API
