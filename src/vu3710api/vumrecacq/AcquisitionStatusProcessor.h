// Reads and interprets the FPGA's record-status FIFO: keeps one bookkeeping
// entry per record slot and the acquisition-wide counters, and answers every
// question about the running acquisition from them. Runs in the caller's
// thread and waits by polling the FIFO with its wait strategy.
#pragma once

#include <cstdint>
#include <vector>

#include "vuisl/Fifo.h"
#include "vumrecacq/AcquisitionStatusProcessorInterface.h"
#include "vumrecacq/CommandControlInterface.h"
#include "vumrecacq/RecordRequest.h"
#include "vumrecacq/RequestQueue.h"
#include "vumrecacq/SettingInterfaces.h"
#include "vumrecacq/TraitInterfaces.h"
#include "vumrecacq/TransitionableInterface.h"
#include "vumrecacq/WaitStrategy.h"

namespace vumrecacq {

// Settings and traits are pushed in through the receive calls and kept as copies. The transition
// calls then act on them: commitAllSettings() sets up the status FIFO, prepare() and unconfigure()
// reset the bookkeeping, and initiate() and abort() flip the running flag.
class AcquisitionStatusProcessor : public AcquisitionStatusProcessorInterface,
                                   public TransitionableInterface,
                                   public SettingReceiverInterface,
                                   public HWTraitReceiverInterface {
  public:
    using StatusFifo = vuisl::Fifo<unsigned long>;

    // Every reference is borrowed and must outlive the processor.
    AcquisitionStatusProcessor(CommandControlInterface& commandControl, StatusFifo& statusFifo,
                               RequestQueue<RecordRequest>& pendingRequests,
                               std::vector<RecordStatusEntry>& recordSlotTable,
                               std::vector<std::vector<uint64_t>>& recordTimestamps,
                               int32_t waitMode);

    void getStatus(bool readOverflow, AcquisitionStatus& status) override;
    void getRecordInfo(uint64_t record, bool synchronise, RecordInfo& info) override;
    void getRecordTimestamps(uint64_t record, uint64_t* buffer, size_t capacity,
                             size_t* wordsReturned) override;
    void waitForRequestStatus(bool wait, bool checkOverflow) override;
    bool readDataOverflow() override;
    // Answers from the flag alone and does not poll the FIFO, unlike a call that has to wait for
    // the FPGA.
    bool isRunning() override { return running_; }
    void adjustReferenceTriggers(uint64_t firstRecord, const int64_t* adjustments, size_t count,
                                 int32_t timeoutMs) override;
    void getReferenceTriggerCorrections(uint64_t firstRecord, uint32_t count, int32_t timeoutMs,
                                        int32_t* buffer, size_t capacity,
                                        size_t* delivered) override;
    void setWaitMode(int32_t mode) override { waitStrategy_.setMode(mode); }

    // Sizes and starts the status FIFO for the current settings and capacity.
    virtual void configureStatusFifo();
    virtual void setStatusFifoRecordCapacity(const uint64_t& capacity);

    // Of the commit hooks, this one alone sets up the status FIFO, and it does so whatever the
    // force argument says. The single-group hooks below do nothing, so a group committed by itself
    // leaves the FIFO configuration as it was.
    void commitAllSettings(bool) override { configureStatusFifo(); }
    void commitRecordSettings(bool) override {}
    void commitSampleCounts(bool) override {}
    void commitImmediateTriggers(bool) override {}
    void commitMemoryArbitrationFlag(bool) override {}
    void commitReadGrantTime(bool) override {}
    void commitWriteGrantTime(bool) override {}
    void applyFetchFifoConfiguration() override {}
    // Shares reset() with unconfigure(), so both ends of an acquisition leave the same state
    // behind.
    void prepare() override { reset(); }
    // Sets only the flag. It clears no counters, so prepare() has to come first if the acquisition
    // is to start from reset bookkeeping.
    void initiate() override { running_ = true; }
    void unconfigure() override { reset(); }
    // Counters and the record slot table keep their values here; they are cleared by reset(), not
    // by stopping.
    void abort() override { running_ = false; }

    // The cast selects the base-class assignment, so only the HWSettings part is overwritten and
    // the fields added by HWSettingsExtended keep their values.
    void receiveSettings(const HWSettings& settings) override {
        static_cast<HWSettings&>(settings_) = settings;
    }
    // Replaces the whole object, including the added fields that receiveSettings() leaves alone.
    void receiveSettingsExtended(const HWSettingsExtended& settings) override {
        settings_ = settings;
    }
    // Stores a copy, so traits that change later at the sender have no effect here until they are
    // sent again.
    void receiveHardwareTraits(const HWTraits& traits) override { traits_ = traits; }

    // One pass over the FIFO; true when a write-address message was seen.
    bool processStatusFifo();
    // This getter and the two below return the stored value without reading the FIFO, so they are
    // only as recent as the last processing pass.
    uint64_t configuredDepth() const noexcept { return configuredDepth_; }
    uint64_t currentRecord() const noexcept { return currentRecord_; }
    uint64_t oldestRecord() const noexcept { return oldestRecord_; }
    RecordState recordState(uint64_t record) const;

  private:
    using Status = nVUAPALS100::tStatus;

    void processMessage(uint32_t type, uint64_t payload, bool& progress);
    RecordStatusEntry& entryOf(uint64_t record);
    uint64_t firstAvailableSample(uint64_t x, uint64_t start, bool aligned) const;
    uint64_t lastSampleIndex(uint64_t x, uint64_t trigger, bool triggerKnown, uint64_t post) const;
    void synchronizeStatus();
    void waitForTriggerCorrection(uint64_t record, int32_t timeoutMs);
    void reset();
    size_t available();

    CommandControlInterface* commandControl_;
    HWTraits traits_{};
    HWSettingsExtended settings_{};
    uint64_t statusFifoRecordCapacity_ = 10000;
    StatusFifo* statusFifo_;
    uint64_t configuredDepth_ = 0;
    // Borrowed from the creator, whereas requestResults_ below belongs to this object.
    RequestQueue<RecordRequest>* pendingRequests_;
    RequestQueue<uint8_t> requestResults_;
    // Points to the creator's vector, not to a copy: a change made on either side is seen by the
    // other. The same holds for recordTimestamps_.
    std::vector<RecordStatusEntry>* recordSlotTable_;
    std::vector<std::vector<uint64_t>>* recordTimestamps_;
    std::vector<unsigned long> scratch_;
    bool running_ = false;
    bool recordInProgress_ = false;
    bool dataOverflow_ = false;
    uint64_t oldestRecord_ = 0;
    uint64_t currentRecord_ = 0;
    WaitStrategy waitStrategy_;
};

}  // namespace vumrecacq
