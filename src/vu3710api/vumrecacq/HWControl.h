// The core of the multi-record acquisition engine: owns the status processor,
// the state manager and the fetch manager with the record tables they share,
// wires them to the command layer and the two FPGA FIFOs, and routes every
// engine operation of the facade to the part that does it, checking the
// acquisition state where an operation needs a running acquisition.
#pragma once

#include <cstdint>
#include <vector>

#include "vuisl/Fifo.h"
#include "vumrecacq/AcquisitionStatusProcessor.h"
#include "vumrecacq/FetchManager.h"
#include "vumrecacq/HWControlInterface.h"
#include "vumrecacq/RequestQueue.h"
#include "vumrecacq/SettingInterfaces.h"
#include "vumrecacq/StateManager.h"
#include "vumrecacq/TraitInterfaces.h"
#include "vumrecacq/TransitionableCommandControl.h"
#include "vusdo/fetch/DataConsumerInterface.h"

namespace vumrecacq {

// Besides the facade's interface, the class serves as the provider and receiver its own state
// manager calls back into, which is why the constructor passes *this twice. Settings move in two
// stages: the set and receive methods write and remember values, the commit methods hand over to
// the state manager. The class adds no locking of its own around the state its parts share.
class HWControl final : public HWControlInterface,
                        public SettingProviderInterface,
                        public SettingReceiverInterface,
                        public HWTraitProviderInterface {
  public:
    using StatusFifo = vuisl::Fifo<unsigned long>;
    using FetchFifoElements = vuisl::Fifo<unsigned char>;

    // Neither the command control nor the FIFOs are owned; they outlive the
    // core. Throws when the command control cannot give its traits.
    HWControl(CommandControlInterface& commandControl, StatusFifo& statusFifo,
              FetchFifoElements& fetchFifo);
    // The parts hold references and pointers to their sibling members, so those of a copy would
    // still point into the original. With copying deleted there is no implicit move either, and
    // the object has to stay where it was built.
    HWControl(const HWControl&) = delete;
    HWControl& operator=(const HWControl&) = delete;

    // Leaves the memory arbitration flag as it was; receiveSettingsExtended sets that too.
    void receiveSettings(const HWSettings& settings) override;
    void receiveSettingsExtended(const HWSettingsExtended& settings) override;
    void setRecordSettings(const RecordSettings& settings) override;
    void setSampleCounts(const SampleCountSettings& settings) override;
    void setImmediateTriggers(const ImmediateTriggerSettings& settings) override;
    void setMemoryArbitrationFlag(const bool& flag) override;
    void setReadGrantTime(uint32_t clocks) override;
    void setWriteGrantTime(uint32_t clocks) override;
    // Takes effect with applyFetchFifoConfiguration; configureFetchFifo does both in one call.
    void setFetchFifoConfiguration(const FetchFifoConfiguration& configuration) override;
    void setStatusFifoDepth(const StatusFifoDepth& depth) override;
    uint64_t readFetchFifoProperty() override;
    // The traits argument counts only when refresh is false.
    void updateSamplingTraits(const SamplingTraits& traits, bool refresh) override;
    void updateSampleFormatTraits(const SampleFormatTraits& traits, bool refresh) override;
    // This and the commits below go straight to the state manager, with force passed on unchanged;
    // settings_ is not altered by them.
    void commitAllSettings(bool force) override { stateManager_.commitAllSettings(force); }
    void commitRecordSettings(bool force) override { stateManager_.commitRecordSettings(force); }
    void commitSampleCounts(bool force) override { stateManager_.commitSampleCounts(force); }
    void commitImmediateTriggers(bool force) override {
        stateManager_.commitImmediateTriggers(force);
    }
    void commitMemoryArbitrationFlag(bool force) override {
        stateManager_.commitMemoryArbitrationFlag(force);
    }
    void commitReadGrantTime(bool force) override { stateManager_.commitReadGrantTime(force); }
    void commitWriteGrantTime(bool force) override { stateManager_.commitWriteGrantTime(force); }
    void applyFetchFifoConfiguration() override { stateManager_.applyFetchFifoConfiguration(); }
    // Call it after the record settings are in place: the tables are sized from them, and with the
    // default settings they would have no entries.
    void prepare() override;
    void initiate() override { stateManager_.initiate(); }
    // Empties the record tables, so the views given out by recordSlotTable and recordTimestamps
    // show nothing until the next prepare.
    void unconfigure() override;
    void abort() override { stateManager_.abort(); }
    void requestStatusUpdate() override;
    // Needs no running acquisition, so the status can be asked before the start and after the end
    // as well.
    void getAcquisitionStatus(bool readOverflow, AcquisitionStatus& status) override {
        statusProcessor_.getStatus(readOverflow, status);
    }
    void configureStatusFifo(uint64_t records) override;
    void getRecordStatus(uint64_t record, RecordInfo& info) override {
        statusProcessor_.getRecordInfo(record, true, info);
    }
    // Whether the acquisition still writes records, as the status messages
    // taken in so far tell: nothing is asked of the FPGA.
    bool isRunningAsTakenIn() { return statusProcessor_.isRunning(); }
    uint64_t getTimestampWordsPerRecord(uint64_t& words) override;
    void getRecordTimestamps(uint64_t record, uint64_t* buffer, uint64_t capacity,
                             uint64_t* wordsReturned) override;
    void configureFetchFifo(uint64_t depth) override;
    void adjustReferenceTriggers(uint64_t firstRecord, const int64_t* adjustments, size_t count,
                                 int32_t timeoutMs) override;
    void getReferenceTriggerCorrections(uint64_t firstRecord, uint32_t count, int32_t timeoutMs,
                                        int32_t* buffer, size_t capacity,
                                        size_t* delivered) override;
    void requestRecordFetch(uint64_t record, uint64_t firstSample, uint64_t sampleCount,
                            const RecordRequestOptions& options) override;
    // The bytes behind data are lent: give them back with releaseFetchedData and the same
    // byteCount once they are consumed, as streamRecordData does for every chunk.
    void acquireFetchedData(uint64_t maxSamples, bool checkOverflow, int32_t timeoutMs,
                            const uint8_t*& data, uint64_t& byteCount, RecordDataInfo& info,
                            bool& chunkDone, uint32_t& bytesPerSampleWord) override;
    // Used when the consumer wants a direct transfer; streamRecordData makes no release call after
    // it.
    void transferFetchedData(uint64_t maxSamples, bool checkOverflow, int32_t timeoutMs,
                             const uint8_t*& data, uint64_t& byteCount, RecordDataInfo& info,
                             bool& chunkDone, uint32_t& bytesPerSampleWord) override;
    void releaseFetchedData(uint64_t byteCount) override;
    void getFetchBacklog(uint64_t& requests) override;
    bool fetchRangeAndWait(uint64_t record, uint32_t selector, uint64_t sampleCount,
                           int64_t offset, int32_t timeoutMs, uint64_t& firstSample,
                           uint64_t& available) override;
    bool fetchRangeUntil(uint64_t record, uint32_t selector, uint64_t sampleCount, int64_t offset,
                         int64_t deadline, uint64_t& firstSample, uint64_t& available,
                         RecordInfo& info) override;
    bool fetchRangeNoWait(uint64_t record, uint32_t selector, uint64_t sampleCount,
                          int64_t offset, uint64_t& firstSample, uint64_t& available,
                          RecordInfo& info) override;
    // Does not check the acquisition state, so waits can also be ended when the acquisition is no
    // longer running.
    void clearFetchState() override { fetchManager_.abortWaits(); }
    uint64_t getAvailableSamples(uint64_t record, uint32_t selector, int64_t offset,
                                 uint64_t& available) override;
    void checkFetchRange(uint64_t firstRecord, uint64_t recordCount, uint32_t selector,
                         uint64_t sampleCount, int64_t offset) override;
    void convertSampleCount(uint32_t dataType, uint64_t sampleCount, uint64_t& size) override;
    void convertSampleRange(uint32_t dataType, uint64_t sampleWords, uint64_t sampleCount,
                            uint64_t& wordCount, uint64_t& valueCount) override;
    void fetchSizeForRecord(uint32_t dataType, int64_t sampleCount, uint64_t& size) override;
    void readEngineStatusBit0(bool& overflow) override;
    void setWaitStrategy(int32_t mode) override;
    void pauseBetweenFetchPolls() override { fetchManager_.pauseBetweenPolls(); }
    void getHardwareTraits(HWTraits& out, bool refresh) override;
    // Copies only the base part of the stored settings; the arbitration flag is available through
    // getSettingsExtended.
    void getSettings(HWSettings& out) override { out = settings_; }
    void getSettingsExtended(HWSettingsExtended& out) override { out = settings_; }
    // Reads the length of the shared queue itself, whereas getFetchBacklog asks the fetch manager
    // for its count of outstanding requests.
    void getPendingRequestCount(uint64_t& requests) override;

    // Moves the oldest request's data into the consumer (streamRecordDataFrom).
    void streamRecordData(uint64_t maxSamples, bool checkOverflow, uint32_t timeoutMs,
                          DataConsumerStrategyInterface& consumer, RecordDataInfo& progress);
    // Sizes the record tables for the current settings.
    void prepareRecordBuffers();

    int32_t acquisitionState() const noexcept { return stateManager_.acquisitionState(); }
    const FetchManager& fetchManager() const noexcept { return fetchManager_; }
    // A view of the live table, not a copy: prepareRecordBuffers may move the entries, so do not
    // keep references to them across a prepare.
    const std::vector<RecordStatusEntry>& recordSlotTable() const noexcept {
        return recordSlotTable_;
    }
    const std::vector<std::vector<uint64_t>>& recordTimestamps() const noexcept {
        return recordTimestamps_;
    }

  private:
    // Passes only in the initiated state. It is called first in the guarded operations, before any
    // output is written or any part is asked.
    void requireRunning() { stateManager_.checkAcquisitionState(kInitiated); }

    // Declared first because the parts below are built on it; being destroyed last, it outlives
    // them all.
    TransitionableCommandControl commandControl_;
    // The core's master copy, zero until the constructor has read it; the update methods change it
    // and then distribute it whole.
    HWTraits traits_{};
    // Mirrors the values the command control has accepted, not those a caller merely tried to set.
    HWSettingsExtended settings_{};
    // Used directly only by readFetchFifoProperty; the fetch manager has its own reference to the
    // same FIFO.
    FetchFifoElements* fetchFifo_;
    // This queue and the two tables below are shared by the status processor and the fetch
    // manager. They must stay declared before both, so that they exist when the parts are built
    // and still exist when the parts are destroyed.
    RequestQueue<RecordRequest> pendingRequests_;
    std::vector<RecordStatusEntry> recordSlotTable_;
    // One row per record slot, in step with recordSlotTable_, each row timestampWordsPerRecord
    // long after prepareRecordBuffers.
    std::vector<std::vector<uint64_t>> recordTimestamps_;
    AcquisitionStatusProcessor statusProcessor_;
    // Stands before fetchManager_ and is therefore destroyed after it, so its destructor must not
    // call the fetch manager through the pointer it was given.
    StateManager stateManager_;
    FetchManager fetchManager_;
};

}  // namespace vumrecacq
