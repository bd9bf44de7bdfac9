// The acquisition engine as the hardware object sees it: builds the engine's
// parts over the FPGA's acquisition block, keeps the committed acquisition
// settings and offers one entry point per hardware operation. Every entry
// point fails with -52006 when the FPGA has no acquisition block.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "hsaiMrecacq/EngineResources.h"
#include "vuifw/ContextInterface.h"
#include "vuifw/fifoRegBus/InstructionTarget.h"
#include "vumrecacq/AcquisitionSettings.h"
#include "vumrecacq/CommandControl.h"
#include "vumrecacq/FetchWindow.h"
#include "vumrecacq/HWControl.h"
#include "vumrecacq/SettingsCalculator.h"

namespace hsaiMrecacq {

class MultirecordAcquisition {
  public:
    static constexpr uint16_t kAcquisitionSubsystem = 100;

    // registerBus and context are the FPGA's FIFO register bus and register
    // windows; neither is owned. A missing acquisition block leaves the
    // engine incomplete; other failures throw.
    MultirecordAcquisition(uint32_t session, vuifw::InstructionTarget& registerBus,
                           vuifw::ContextInterface& context, uint8_t instance);
    MultirecordAcquisition(uint32_t session, vuifw::InstructionTarget& registerBus,
                           vuifw::ContextInterface& context, uint8_t instance,
                           EngineResources& resources);
    ~MultirecordAcquisition();
    MultirecordAcquisition(const MultirecordAcquisition&) = delete;
    MultirecordAcquisition& operator=(const MultirecordAcquisition&) = delete;

    bool isComplete() const noexcept;

    void initiate();
    void unconfigure();
    void abort();
    vumrecacq::AcquisitionStatus getStatus();
    uint64_t getTimestampWordsPerRecord();
    // buffer.size() is the capacity.
    void getRecordTimestamps(uint64_t record, std::vector<uint64_t>& buffer, uint64_t& written);
    // With a span (see fetchRecord) the samples of the record that
    // fetchRecord would deliver from the window's start, 0 where it refuses
    // the start.
    uint64_t getAvailableSamples(uint64_t record, uint32_t selector, int64_t offset,
                                 const vumrecacq::RecordSpan* span = nullptr);
    void configureFetchFifo(uint64_t depth);
    // One adjustment per record from firstRecord on.
    void adjustReferenceTriggers(uint64_t firstRecord, const std::vector<int64_t>& adjustments,
                                 int32_t timeoutMs);
    // The acquisition memory in bytes (the engine counts it in 8-byte units).
    uint64_t getMemorySize();

    // A memory check of the settings: nothing is stored or written.
    void calculateSettings(bool finiteRecords, bool finiteSamples, uint64_t numberOfRecords,
                           uint64_t numberOfSamples, uint64_t pretriggerSamples,
                           uint64_t additionalSamples, bool recordsMustFit,
                           uint32_t timestampWordsPerRecord, uint32_t statusFifoRecordCapacity,
                           uint32_t channelCount, bool validate, uint64_t& hwNumberOfRecords,
                           uint64_t& recordSlots, uint64_t& recordSlotSize,
                           uint64_t& recordSlotsThatFit, uint64_t& maxSamplesPerRecord,
                           uint64_t& coercedNumberOfSamples, uint64_t& coercedPretriggerSamples);
    // Commits the settings into the engine and sizes its status FIFO.
    void configureAcquisition(bool finiteRecords, bool finiteSamples, uint64_t numberOfRecords,
                              uint64_t numberOfSamples, uint64_t pretriggerSamples,
                              uint64_t additionalSamples, bool recordsMustFit,
                              uint32_t timestampWordsPerRecord, uint32_t statusFifoRecordCapacity,
                              uint64_t& recordSlotsThatFit, uint64_t& maxSamplesPerRecord);
    // Portion 0 all settings, 1 record settings, 2 sample counts, 3 immediate
    // triggers, 4 read grant time, 5 write grant time.
    void commitPortion(const vumrecacq::AcquisitionSettings& settings, uint32_t portion,
                       const vumrecacq::HWTraits& traits);

    // Waits for the record's samples and streams them into the consumer.
    // With finite samples and a span of some length, the window stays inside
    // that record: span->length samples from span->first samples after the
    // record's first pretrigger sample (vumrecacq::keepWithinRecord), and a
    // fetch from the start of the record starts at its first sample; span->first
    // then becomes the record's first sample among the engine's positions
    // (0 without a bound).
    void fetchRecord(uint64_t record, uint32_t selector, uint64_t sampleCount, int32_t timeoutMs,
                     int64_t offset, vumrecacq::DataConsumerStrategyInterface& consumer,
                     uint64_t& firstSample, uint64_t* timestampBuffer, uint64_t timestampCapacity,
                     uint64_t timestampWordsWanted, uint64_t& timestampWordsWritten,
                     bool channelSelectionChanged, vumrecacq::RecordSpan* span = nullptr);
    // The window fetchRecord takes (first and available, span moved as
    // there): it waits for the record's samples up to the time-out and
    // refuses what fetchRecord refuses, transferring nothing.
    void resolveRecordWindow(uint64_t record, uint32_t selector, uint64_t sampleCount,
                             int32_t timeoutMs, int64_t offset, vumrecacq::RecordSpan* span,
                             uint64_t& first, uint64_t& available);
    // The second half of fetchRecord: streams the window resolveRecordWindow
    // gave (first and available) into the consumer, without looking for it
    // again; the outputs as fetchRecord's.
    void transferRecordWindow(uint64_t record, uint64_t first, uint64_t available,
                              int32_t timeoutMs, vumrecacq::DataConsumerStrategyInterface& consumer,
                              uint64_t& firstSample, uint64_t* timestampBuffer,
                              uint64_t timestampCapacity, uint64_t timestampWordsWanted,
                              uint64_t& timestampWordsWritten, bool channelSelectionChanged);
    // Whether the acquisition still writes records, as the status the engine
    // took in at its last look (a record's window, a status) tells; it asks
    // the FPGA nothing, so that an end not taken in yet reads as running.
    bool stillWritingAsTakenIn() const;

    const vumrecacq::AcquisitionSettings& committedSettings() const noexcept { return committed_; }
    const vumrecacq::AcquisitionSettings& coercedSettings() const noexcept { return coerced_; }
    // The settings the engine starts with.
    static vumrecacq::AcquisitionSettings defaultSettings();

  private:
    void requireComplete() const;
    void createEngine(uint32_t session, const vumrecacq::HWTraits& traits,
                      EngineResources& resources);
    vumrecacq::AcquisitionSettings completeSettings(bool finiteRecords, bool finiteSamples,
                                                    uint64_t numberOfRecords,
                                                    uint64_t numberOfSamples,
                                                    uint64_t pretriggerSamples,
                                                    uint64_t additionalSamples,
                                                    bool recordsMustFit,
                                                    uint32_t timestampWordsPerRecord,
                                                    uint32_t statusFifoRecordCapacity) const;
    // What a transfer needs first: a complete configuration, a timestamp
    // buffer, and the sample format read again after a new channel selection.
    void prepareTransfer(const uint64_t* timestampBuffer, bool channelSelectionChanged);
    // The transfer of a resolved window (none: the record's timestamps only).
    void streamRecordWindow(uint64_t record, uint64_t first, uint64_t available, int32_t timeoutMs,
                            vumrecacq::DataConsumerStrategyInterface& consumer,
                            uint64_t& firstSample, uint64_t* timestampBuffer,
                            uint64_t timestampCapacity, uint64_t timestampWordsWanted,
                            uint64_t& timestampWordsWritten);
    void waitForRecordSamples(uint64_t record, uint32_t selector, uint64_t sampleCount,
                              int64_t offset, int32_t timeoutMs, uint64_t& firstSample,
                              uint64_t& available, vumrecacq::RecordInfo& info);

    // Declared in construction order; destroyed in the reverse.
    std::unique_ptr<vuisl::Fifo<unsigned long>> statusFifo_;
    std::unique_ptr<vuisl::Fifo<unsigned char>> fetchFifo_;
    std::unique_ptr<vumrecacq::CommandControl> commandControl_;
    vumrecacq::CommandControlInterface* commandControlView_ = nullptr;
    std::unique_ptr<vumrecacq::HWControl> hwControl_;
    vumrecacq::HWTraitProviderInterface* traitProvider_ = nullptr;
    vumrecacq::AcquisitionSettings committed_ = defaultSettings();
    vumrecacq::AcquisitionSettings coerced_{};
    std::unique_ptr<vumrecacq::SettingsCalculator> calculator_;
    bool stopped_ = false;
};

}  // namespace hsaiMrecacq
