// The FPGA's multi-record acquisition engine on the board model: its register
// window (subsystem 100), the status FIFO of 64-bit record messages and the
// byte-wide fetch FIFO. Scripted, it emits exactly the messages a test pushes
// and serves requests at once; running, it acquires records into a model
// memory filled with a known pattern, reports them through the status FIFO
// and serves each record data request from that memory once the requested
// samples are written. Time passes only as the host polls the status FIFO,
// waits for fetch data, or a test advances the model; nothing runs in the
// background. Both FIFOs hold at most their configured depth: a status
// message that finds the status FIFO full is lost and sets the engine's
// overflow bit; fetch bytes wait in the engine until the fetch FIFO has room.
// On a board, a memory point holds one sample word of each channel of the
// datapath control block's channel group (the enabled channels first, in
// channel order), the sampling traits follow that group, the engine streams
// the slots the fetch channel select block selects (slots numbered across the
// points of one datapath beat of the device's channels: with one channel
// enabled of two, consecutive samples of that channel), and a record waits
// for the reference trigger
// the trigger block decides (immediate, a software strobe, or the trigger
// channel's signal crossing the level). A record's timestamps count ticks of
// the 1 GHz timestamp clock, a recorded sample lasting as many ticks as the
// decimation block's factor in force when the acquisition started.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "vufpgamodel/Block.h"
#include "vufpgamodel/ElementQueue.h"
#include "vufpgamodel/PointLayout.h"

namespace vufpgamodel {

class Board;
class DatapathControlModel;
class DecimationModel;
class FetchChannelSelectModel;
class TriggerModel;

// Wire encodings of the engine, as the FPGA defines them.
namespace acq {

enum Register : uint64_t {
    kCommand = 2,
    kRecordSlots = 3,
    kRecordSlotSize = 4,
    kPretrigger = 5,
    kPosttrigger = 6,
    kNumberOfRecords = 7,
    kTimestampWords = 8,
    kRecordFlags = 9,
    kEngineStatus = 10,
    kRequestStrobe = 13,
    kRequestWords = 14,
    kRequestTag = 15,
    kRequestRecord = 16,
    kRequestPosition = 17,
    kRequestWordIndex = 18,
    kRequestLength = 19,
    kRequestWordOffset = 20,
    kMemorySize = 21,
    kMemoryWordSize = 22,
    kTrait23 = 23,
    kSamplesPerClock = 24,
    kTrait26 = 26,
    kSampleSizeBits = 27,
    kTrait28 = 28,
    kTrait32 = 32,
    kTrait33 = 33,
    kTrait37 = 37,
    kFetchFifoNumber = 39,
    kStatusFifoNumber = 40,
    kFeatures = 44,
    kWindowSize = 64,
};

enum Command : uint64_t {
    kReset = 0x01,
    kStart = 0x02,
    kStop = 0x04,
    kStatusUpdate = 0x08,
    kArm = 0x10,
    kSampleCountsLoaded = 0x20,
};

enum Message : uint32_t {
    kRequestStatus = 0,
    kTimestampWord = 1,
    kRecordStart = 2,
    kRecordEnd = 3,
    kTriggerAddress = 4,
    kWriteAddress = 5,
    kTriggerCorrection = 6,
    kRecordSize = 7,
};

// Engine status register bits.
inline constexpr uint64_t kStatusOverflow = 1;
inline constexpr uint64_t kStatusAcquiring = 4;

// Identifiers in the top three bits of a record's timestamp words.
enum TimestampId : uint64_t { kStartTimestamp = 1, kReference, kSubSample, kSynchronized };

}  // namespace acq

// The values of the trait registers (raw, so a test can serve a faulty engine).
struct EngineTraits {
    uint16_t version = 4;
    uint16_t oldestCompatible = 2;
    uint64_t sampleSizeBits = 16;
    uint64_t traitWord28 = 5;
    // Registers 33, 24 and 26 as read before the datapath's channels are set
    // (then they follow the channel group).
    uint64_t sampleWordsPerSample = 2;  // register 33
    uint64_t traitWord23 = 2;           // bytes of one channel's sample in memory
    uint64_t samplesPerClock = 4;       // with every channel enabled
    uint64_t traitWord26 = 2;           // channels per memory point, every one enabled
    uint64_t fetchFifoNumber = 1;
    uint64_t statusFifoNumber = 0;
    uint64_t transferBlockBits = 256;   // register 32
    uint64_t memoryWordSize = 64;       // bytes
    uint64_t memorySize = uint64_t{1} << 20;  // in 8-byte units
    uint64_t traitWord37 = 8;
    uint64_t features = 0xF;

    uint64_t pointSize() const { return traitWord23 * traitWord26; }
    uint64_t bytesPerSampleWord() const { return (sampleSizeBits + 7) / 8; }
    uint64_t memoryBytes() const { return memorySize * 8; }
};

// The engine's settings as the host wrote them, read at each start.
struct EngineSettings {
    uint64_t recordSlots = 0;
    uint64_t recordSlotSize = 0;  // memory words
    uint64_t pretrigger = 0;
    uint64_t posttrigger = 0;
    uint64_t numberOfRecords = 0;
    uint64_t timestampWords = 0;
    bool finiteRecords = false;
    bool finiteSamples = false;
};

class AcquisitionModel : public iBlock {
  public:
    static constexpr uint16_t kSubsystem = 100;
    static constexpr uint64_t kDefaultBase = 0x8000;
    static constexpr uint64_t kUnlimited = ~uint64_t{0};

    enum class Mode { kScripted, kRunning };

    using Traits = EngineTraits;
    using Settings = EngineSettings;

    explicit AcquisitionModel(const Traits& traits = Traits{}, Mode mode = Mode::kRunning);

    // Puts an engine on the board: its discovery entry (subsystem 100 under the
    // board context, at base on the board's target), the register window and
    // the two FIFOs named after the traits' FIFO numbers.
    static std::shared_ptr<AcquisitionModel> install(Board& board, const Traits& traits = Traits{},
                                                     Mode mode = Mode::kRunning,
                                                     uint64_t base = kDefaultBase,
                                                     uint64_t instance = 0);

    uint64_t read(uint64_t offset) override;
    void write(uint64_t offset, uint64_t value) override;

    const Traits& traits() const { return traits_; }
    std::string statusFifoName() const;
    std::string fetchFifoName() const;
    std::shared_ptr<ElementQueue<uint64_t>> statusQueue() const { return status_; }
    std::shared_ptr<ElementQueue<uint8_t>> fetchQueue() const { return fetch_; }

    // Scripted streams (through the same FIFO rules as the engine's own).
    void pushMessage(uint32_t type, uint64_t payload);
    void pushStatusWord(uint64_t word);
    void pushFetchBytes(const std::vector<uint8_t>& bytes);
    // Bytes the engine moves into the fetch FIFO each time the host asks what
    // is there (kUnlimited by default: as much as fits at once); a slow
    // transfer makes the host see a request's data in parts.
    void setFetchBytesPerPoll(uint64_t bytes) { fetchBytesPerPoll_ = bytes; }
    // Fetch bytes still in the engine, waiting for room in the FIFO.
    size_t fetchBacklog() const { return backlog_.size() - backlogHead_; }
    // Status messages lost to a full status FIFO.
    uint64_t lostStatusMessages() const { return lostStatusMessages_; }
    // In scripted mode every status-update command is answered with a
    // write-address message of this payload (none when unset).
    void setStatusUpdateReply(std::optional<uint64_t> writeAddress) { updateReply_ = writeAddress; }

    // Running model.
    // Extra samples written before the trigger is accepted (the first
    // pretrigger sample then lies this far from the record's start).
    void setTriggerDelay(uint64_t samples) { triggerDelay_ = samples; }
    // Ticks from the reference trigger to the synchronized reference trigger
    // a record's timestamps report (0 by default: the same time).
    void setSynchronizedDelay(uint64_t ticks) { synchronizedDelay_ = ticks; }
    // Samples acquired per poll of the status FIFO; kUnlimited acquires as far
    // as the triggers allow at once.
    void setSamplesPerPoll(uint64_t samples) { samplesPerPoll_ = samples; }
    // Triggers the model will accept (kUnlimited by default); a record waits
    // for its trigger with its pretrigger written.
    void setTriggers(uint64_t triggers) { triggers_ = triggers; }
    // The blocks that select the streamed slots, decide when a reference
    // trigger comes, decimate the samples and enable the channels (none:
    // every slot, every trigger at once, no decimation, the traits' layout).
    // install() connects the board's.
    void connect(std::shared_ptr<const FetchChannelSelectModel> select,
                 std::shared_ptr<TriggerModel> trigger,
                 std::shared_ptr<const DecimationModel> decimation = nullptr,
                 std::shared_ptr<const DatapathControlModel> datapath = nullptr);
    // Samples after the pretrigger a level trigger looks for its crossing in
    // before the record counts as waiting (it looks again when the trigger
    // block changes).
    static constexpr uint64_t kLevelSearchSamples = uint64_t{1} << 16;
    void addTriggers(uint64_t triggers);
    void setTriggerCorrections(bool send) { sendCorrections_ = send; }
    void setDataOverflow(bool overflow) { overflow_ = overflow; }
    // Record data requests are answered through the status FIFO (default on).
    void setAnswerRequests(bool answer) { answerRequests_ = answer; }
    // Acquires up to samples more (as a poll would).
    void advance(uint64_t samples);

    // What the host did. The command list is kept while recording is on (see
    // Recording).
    void setRecording(bool on) { recording_ = on; }
    uint64_t registerValue(uint64_t offset) const { return registers_.at(offset); }
    const std::vector<uint64_t>& commands() const { return commands_; }
    const Settings& settings() const { return settings_; }
    uint64_t statusUpdates() const { return statusUpdates_; }
    uint64_t requestsServed() const { return requestsServed_; }
    bool acquiring() const { return running_; }
    uint64_t recordsAcquired() const { return record_; }

    // The pattern: channel `word`'s code at record sample `sample` (counted
    // from the record's start address) of record `record`, as the fetch FIFO
    // delivers it, whichever channels the acquisition enabled.
    uint64_t expectedWord(uint64_t record, uint64_t sample, uint32_t word) const;
    // The record's timestamp words as the model emits them.
    std::vector<uint64_t> expectedTimestamps(uint64_t record) const;
    // Ticks of the timestamp clock per recorded sample of the acquisition: the
    // decimation factor at its start (1 before the first start).
    uint64_t ticksPerSample() const { return ticksPerSample_; }
    uint64_t triggerCorrection(uint64_t record) const;
    // Sample (from the record's start) of the record's reference point: after
    // the pretrigger, the trigger delay, for a level trigger the samples up to
    // the signal's crossing (the trigger itself), and the delay the trigger
    // block's delay register holds at the start, in whole recorded samples
    // (its ticks of the timestamp clock divided by the ticks per sample).
    uint64_t triggerSample() const {
        return settings_.pretrigger + triggerDelay_ + crossingDelay_ + referenceDelay_;
    }
    // The delay register's part of triggerSample.
    uint64_t referenceDelay() const { return referenceDelay_; }
    // The signal a level trigger watches: channel's 16-bit code at a sample
    // of a record.
    int16_t signal(uint64_t record, uint64_t sample, uint32_t channel) const;
    uint64_t startAddress(uint64_t record) const;

  private:
    // A record data request as the engine took it from its registers.
    struct Request {
        uint64_t record;
        uint64_t slotBase;    // bytes
        uint64_t slotOffset;  // bytes
        uint64_t samples;
        uint64_t firstSample;  // from the record's start address
        std::optional<uint16_t> slots;  // the slots streamed, all when none
        std::optional<PointLayout> layout;  // the datapath's, as when taken
    };

    void command(uint64_t value);
    void start();
    void stop();
    void takeRequest();
    bool ready(const Request& request) const;
    void serveReadyRequests(bool all);
    void serve(const Request& request);
    // Acquires until the fetch FIFO holds wanted bytes or nothing moves on.
    void waitForFetchBytes(size_t wanted);
    // Queues fetch bytes behind the backlog and moves what may go now.
    void sendFetchBytes(const uint8_t* bytes, size_t count);
    // Moves backlog bytes into the fetch FIFO: as many as fit, at most budget
    // (which shrinks by what moved).
    void moveFetchBacklog(uint64_t& budget);
    // Queues words as one status message; false when the FIFO had no room.
    bool sendStatusWords(const uint64_t* words, size_t count);
    void reset();
    void poll();
    void writeSamples(uint64_t count);
    // Whether the current record's reference trigger has come (taking a
    // software trigger or placing a level trigger's crossing).
    bool referenceTriggerCame();
    // Samples from the trigger sample to the first crossing of the level
    // trigger's signal, none when the search window holds none.
    std::optional<uint64_t> findCrossing() const;
    // The slots the fetch path streams, all when none.
    std::optional<uint16_t> selectedSlots() const;
    // The datapath's channel group now; none before the host set it (the
    // traits' layout holds then).
    std::optional<PointLayout> datapathLayout() const;
    // Sample words, and bytes, of a memory point of a layout.
    uint64_t pointWords(const std::optional<PointLayout>& layout) const;
    uint64_t pointBytes(const std::optional<PointLayout>& layout) const;
    // Slots of one datapath beat: the words of a point of the traits' layout.
    uint64_t beatSlots() const;
    // Whether the fetch path streams word `position` of the point of record
    // sample `sample`.
    bool streams(const std::optional<uint16_t>& slots, const std::optional<PointLayout>& layout,
                 uint64_t sample, uint64_t position) const;
    // Words the fetch path streams per record sample.
    uint64_t streamedWords(const std::optional<uint16_t>& slots,
                           const std::optional<PointLayout>& layout) const;
    uint64_t slotBytes() const;
    uint64_t timestampWord(uint64_t record, uint64_t index) const;
    uint64_t physical(uint64_t record, uint64_t offsetBytes) const;

    Traits traits_;
    Mode mode_;
    std::array<uint64_t, acq::kWindowSize> registers_{};
    std::shared_ptr<ElementQueue<uint64_t>> status_ = std::make_shared<ElementQueue<uint64_t>>();
    std::shared_ptr<ElementQueue<uint8_t>> fetch_ = std::make_shared<ElementQueue<uint8_t>>();
    std::vector<uint8_t> memory_;
    std::vector<uint8_t> requestBytes_;
    std::vector<uint8_t> backlog_;  // fetch bytes not yet in the FIFO, from backlogHead_
    size_t backlogHead_ = 0;
    uint64_t fetchBytesPerPoll_ = kUnlimited;
    uint64_t lostStatusMessages_ = 0;
    std::vector<Request> requests_;  // taken, not yet served, oldest first
    std::vector<uint64_t> commands_;
    std::vector<uint64_t> slotRecords_;  // record held by each slot, kUnlimited when none
    std::optional<uint64_t> updateReply_;
    std::shared_ptr<const FetchChannelSelectModel> select_;
    std::shared_ptr<TriggerModel> trigger_;
    std::shared_ptr<const DecimationModel> decimation_;
    std::shared_ptr<const DatapathControlModel> datapath_;
    // The datapath's layout the acquisition writes its points in, from its
    // start (none: the traits').
    std::optional<PointLayout> acquiredLayout_;
    Settings settings_;
    bool recording_;
    bool armed_ = false;
    bool running_ = false;
    bool inRecord_ = false;
    bool triggered_ = false;
    bool overflow_ = false;
    bool sendCorrections_ = true;
    bool answerRequests_ = true;
    uint64_t record_ = 0;         // record being acquired = records completed
    uint64_t written_ = 0;        // samples of the record written
    uint64_t triggerDelay_ = 0;
    uint64_t referenceDelay_ = 0;  // samples, from the trigger block at the start
    uint64_t crossingDelay_ = 0;  // of the current (or last) record
    // The crossing search of the current record: done for this trigger
    // block generation, and its result.
    std::optional<uint64_t> searchedGeneration_;
    std::optional<uint64_t> crossing_;
    uint64_t synchronizedDelay_ = 0;
    uint64_t ticksPerSample_ = 1;
    uint64_t samplesPerPoll_ = kUnlimited;
    uint64_t triggers_ = kUnlimited;
    uint64_t statusUpdates_ = 0;
    uint64_t requestsServed_ = 0;
};

}  // namespace vufpgamodel
