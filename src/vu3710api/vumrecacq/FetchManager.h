// Turns "N samples of record R from an offset to a reference point" into
// hardware work: the fetch arithmetic on the record's progress, the waits for
// the data, the record data requests to the FPGA and the chunked reading of
// their answers out of the fetch FIFO. Embedded in the hardware control; runs
// in the caller's thread and waits by polling with its wait strategy.
#pragma once

#include <atomic>
#include <cstdint>
#include <vector>

#include "vumrecacq/AcquisitionStatusProcessorInterface.h"
#include "vumrecacq/CommandControlInterface.h"
#include "vumrecacq/FetchFifo.h"
#include "vumrecacq/FetchManagerInterface.h"
#include "vumrecacq/FetchWindow.h"
#include "vumrecacq/RequestQueue.h"
#include "vumrecacq/SettingInterfaces.h"
#include "vumrecacq/TraitInterfaces.h"
#include "vumrecacq/TransitionableInterface.h"
#include "vumrecacq/WaitStrategy.h"

namespace vumrecacq {

// Sits between the hardware control's transitions and the fetch FIFO. Settings, hardware traits
// and the FIFO configuration arrive through the receiver methods, and only commitAllSettings and
// applyFetchFifoConfiguration call the FIFO's configure(). The inline methods hand their work to
// the wait strategy, the FIFO or reset(). A fetch works on shared state: the record and timestamp
// tables and the pending queue belong to the hardware control, while the request being read, the
// settings and the traits are held here.
class FetchManager final : public FetchManagerInterface,
                           public TransitionableInterface,
                           public SettingReceiverInterface,
                           public HWTraitReceiverInterface {
  public:
    // Every reference is borrowed from the hardware control and outlives the
    // fetch manager. Throws for a wait mode the wait strategy refuses.
    FetchManager(CommandControlInterface& commandControl,
                 AcquisitionStatusProcessorInterface& statusProcessor, FetchFifo::Fifo& fetchFifo,
                 std::vector<RecordStatusEntry>& recordTable,
                 std::vector<std::vector<uint64_t>>& timestampTable,
                 RequestQueue<RecordRequest>& pendingRequests, int32_t waitMode);
    ~FetchManager() override = default;
    // Two copies would each track their own active request over the same borrowed record table and
    // pending queue, so copying is ruled out.
    FetchManager(const FetchManager&) = delete;
    FetchManager& operator=(const FetchManager&) = delete;

    void setWaitMode(int32_t mode) override { waitStrategy_.setMode(mode); }
    // Makes one pause of the same strategy setWaitMode selects, so a caller that runs its own poll
    // loop follows the chosen mode too.
    void pauseBetweenPolls() override { waitStrategy_.wait(); }
    void requestRecord(uint64_t record, uint64_t firstSample, uint64_t sampleCount,
                       const RecordRequestOptions& options) override;
    void readRecordData(uint64_t maxSamples, bool checkOverflow, int32_t timeoutMs,
                        const uint8_t*& data, uint64_t& byteCount, RecordDataInfo& info,
                        bool& chunkDone, uint32_t& bytesPerSampleWord) override;
    void readRecordDataDirect(uint64_t maxSamples, bool checkOverflow, int32_t timeoutMs,
                              const uint8_t*& data, uint64_t& byteCount, RecordDataInfo& info,
                              bool& chunkDone, uint32_t& bytesPerSampleWord) override;
    void releaseRecordData(uint64_t byteCount) override;
    uint64_t getOutstandingRequestCount() override;
    bool waitForRecordData(uint64_t record, uint32_t selector, uint64_t sampleCount,
                           int64_t offset, int32_t timeoutMs, RecordInfo& info,
                           uint64_t& firstSample, uint64_t& available) override;
    bool waitForRecordDataUntil(uint64_t record, uint32_t selector, uint64_t sampleCount,
                                int64_t offset, int64_t deadline, bool noWait, RecordInfo& info,
                                uint64_t& firstSample, uint64_t& available) override;
    void abortWaits() override;
    uint64_t getAvailableSamples(uint64_t record, uint32_t selector, int64_t offset) override;
    void validateFetch(uint64_t firstRecord, uint64_t recordCount, uint32_t selector,
                       uint64_t sampleCount, int64_t offset) override;
    void getFetchBufferSize(uint32_t dataType, uint64_t sampleCount, uint64_t& size) override;
    void getFetchBufferSizes(uint32_t dataType, uint64_t sampleWords, uint64_t sampleCount,
                             uint64_t& wordCount, uint64_t& valueCount) override;
    void getRequestBufferSize(uint32_t dataType, int64_t sampleCount, uint64_t& size) override;
    // Only hands the configuration over; configure() is a separate step, so a new depth needs
    // applyFetchFifoConfiguration or commitAllSettings after it.
    void setFetchFifoConfiguration(const FetchFifoConfiguration& configuration) override {
        fetchFifo_.setConfiguration(configuration);
    }
    void applyFetchFifoConfiguration() override { fetchFifo_.configure(); }

    // The flag is ignored: the FIFO is configured whichever value is passed. The narrower commits
    // below do nothing here, since record settings reach this class through receiveSettings.
    void commitAllSettings(bool) override { applyFetchFifoConfiguration(); }
    void commitRecordSettings(bool) override {}
    void commitSampleCounts(bool) override {}
    void commitImmediateTriggers(bool) override {}
    void commitMemoryArbitrationFlag(bool) override {}
    void commitReadGrantTime(bool) override {}
    void commitWriteGrantTime(bool) override {}
    // Shares reset() with unconfigure, so state added to this class that must not survive from one
    // acquisition to the next belongs in reset().
    void prepare() override { reset(); }
    void initiate() override {}
    void unconfigure() override { reset(); }
    // Takes the same path as a direct abortWaits call, so both have the same effect on a running
    // wait.
    void abort() override { abortWaits(); }

    // Assigns through a reference to the base part only, so the fields HWSettingsExtended adds
    // keep the values of the last receiveSettingsExtended.
    void receiveSettings(const HWSettings& settings) override {
        static_cast<HWSettings&>(settings_) = settings;
    }
    void receiveSettingsExtended(const HWSettingsExtended& settings) override {
        settings_ = settings;
    }
    // The FIFO gets the traits first: if it throws, traits_ still holds the previous ones.
    void receiveHardwareTraits(const HWTraits& traits) override {
        fetchFifo_.receiveHardwareTraits(traits);
        traits_ = traits;
    }

    // These accessors return references to live members, not snapshots; a held reference shows
    // later changes and must not outlive the fetch manager.
    const FetchFifo& fetchFifo() const noexcept { return fetchFifo_; }
    const ActiveRecordRequest& activeRequest() const noexcept { return active_; }
    const HWTraits& traits() const noexcept { return traits_; }
    const HWSettingsExtended& settings() const noexcept { return settings_; }

  private:
    void reset();
    void computeWindow(const RecordInfo& info, uint32_t selector, uint64_t sampleCount,
                       int64_t offset, bool extendToRecordEnd, bool allowPastEnd,
                       FetchWindow& window) const;
    bool waitForWindow(uint64_t record, uint32_t selector, uint64_t sampleCount, int64_t offset,
                       int64_t deadline, bool noWait, RecordInfo& info, uint64_t& firstSample,
                       uint64_t& available);
    void readRecordDataWith(bool direct, uint64_t maxSamples, bool checkOverflow,
                            int32_t timeoutMs, const uint8_t*& data, uint64_t& byteCount,
                            RecordDataInfo& info, bool& chunkDone, uint32_t& bytesPerSampleWord);
    // Padding is counted apart from the data: ActiveRecordRequest::bytesRead leaves it out, so the
    // two must not be mixed when comparing progress with a request's size.
    uint64_t paddingBytesFor(uint64_t sampleCount) const;
    uint64_t bytesPerRecordSample() const;

    // The raw pointers among these members come from the constructor's references: they are not
    // owned and must not be deleted here.
    CommandControlInterface* commandControl_;
    AcquisitionStatusProcessorInterface* statusProcessor_;
    FetchFifo fetchFifo_;
    // Points at the vector itself, not at its elements, so it stays valid when the owner resizes
    // the table; a kept pointer to an entry would not.
    std::vector<RecordStatusEntry>* recordTable_;
    std::vector<std::vector<uint64_t>>* timestampTable_;
    // Held by value, unlike pendingRequests_ below, which is the hardware control's queue; a
    // change to one does not show in the other.
    RequestQueue<RecordRequest> requestQueue_;
    RequestQueue<RecordRequest>* pendingRequests_;
    HWTraits traits_{};
    HWSettingsExtended settings_{};
    ActiveRecordRequest active_{};
    WaitStrategy waitStrategy_;
    // Inverted flag that starts at 1, meaning no abort. It is atomic so that one thread can change
    // it while another polls it without a data race.
    std::atomic<uint8_t> notAborted_{1};
};

}  // namespace vumrecacq
