/*
 * Plays the scope's acquisition engine: register writes set it up and command it, and it fills a
 * record memory with computed samples while status messages and fetched bytes leave through two
 * FIFO streams. The code starts no thread: the FIFOs' poll hooks, the status-update command and
 * advance() move it on, each by a budget of samples. start() copies the settings registers, so
 * they and the arm command must precede the start command. Fetch requests queue with the layout
 * and slot mask of their moment and are served in order, once their samples are written or the
 * engine has stopped. Samples depend on record, sample and channel alone, so a level search can
 * look ahead of the memory.
 */
#include "vufpgamodel/AcquisitionModel.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <stdexcept>

#include "vufpgamodel/Board.h"
#include "vufpgamodel/DatapathControlModel.h"
#include "vufpgamodel/DecimationModel.h"
#include "vufpgamodel/FetchChannelSelectModel.h"
#include "vufpgamodel/Recording.h"
#include "vufpgamodel/TriggerModel.h"

namespace vufpgamodel {

namespace {

constexpr uint64_t kStartTimestampBase = 1000000;
// With 5 integer bits of 32, 27 are fraction bits: 0x02000000 is 2^25, and 2^25 / 2^27 = 0.25.
constexpr uint64_t kSubSampleWord = 0x02000000;  // 0.25 in signed 32-bit, 5 integer bits
// Keeps 61 bits of a timestamp value, leaving the top three for the tag that timestampWord() adds.
constexpr uint64_t kTimestampValueMask = (uint64_t{1} << 61) - 1;
// The largest memory the model keeps; an engine claiming more does not run.
constexpr uint64_t kMaxMemoryBytes = uint64_t{1} << 30;

// A 2-bit flag field of the record flags register: 01 is true.
bool flagField(uint64_t value, unsigned field) {
    // Field 1 of 0b0100 is 01 and so true; 00, 10 and 11 all count as false.
    return ((value >> (2 * field)) & 3) == 1;
}

// Scrambles the packed position of a sample into a repeatable pattern. Each step can be undone
// (the multipliers are odd), so different inputs give different 64-bit results, though a caller
// that cuts the result to a sample word may see equal ones. Zero maps to zero.
uint64_t mix(uint64_t x) {
    x ^= x >> 31;
    x *= 0x7FB5D329728EA185ULL;
    x ^= x >> 27;
    x *= 0x81DADEF4BC2DD44DULL;
    return x ^ (x >> 33);
}

}  // namespace

AcquisitionModel::AcquisitionModel(const Traits& traits, Mode mode)
    : traits_(traits), mode_(mode), recording_(Recording::on()) {}

// Each part may be null. Without select all words of a point are streamed, without trigger the
// reference trigger comes at once, without decimation a sample lasts one tick, and without
// datapath the traits give the point's size.
void AcquisitionModel::connect(std::shared_ptr<const FetchChannelSelectModel> select,
                               std::shared_ptr<TriggerModel> trigger,
                               std::shared_ptr<const DecimationModel> decimation,
                               std::shared_ptr<const DatapathControlModel> datapath) {
    select_ = std::move(select);
    trigger_ = std::move(trigger);
    decimation_ = std::move(decimation);
    datapath_ = std::move(datapath);
}

namespace {

// The target-to-host FIFO name fed by source, new or in place of the one of
// that name (which loses its state).
void addSourcedFifo(Board& board, const std::string& name, unsigned elementBits,
                    std::shared_ptr<iFifoSource> source) {
    // The lookup throws for an unknown name before source is moved from, so the handler can still
    // hand it to the new FIFO.
    try {
        HostFifo& existing = board.fifo(name);
        // The endpoint is saved across the reset because the host may already know the FIFO by
        // that number.
        const uint32_t endpoint = existing.endpoint;
        existing = HostFifo{};
        existing.name = name;
        existing.endpoint = endpoint;
        existing.direction = Direction::kTargetToHost;
        existing.elementBits = elementBits;
        existing.source = std::move(source);
    } catch (const std::out_of_range&) {
        board.addFifo(name, Direction::kTargetToHost, elementBits);
        board.fifo(name).source = std::move(source);
    }
}

}  // namespace

std::shared_ptr<AcquisitionModel> AcquisitionModel::install(Board& board, const Traits& traits,
                                                            Mode mode, uint64_t base,
                                                            uint64_t instance) {
    auto model = std::make_shared<AcquisitionModel>(traits, mode);
    // The hooks are stored in streams that the model itself holds; a shared pointer in them would
    // form a cycle and the model would never be freed. A hook that fires after the model is gone
    // does nothing.
    std::weak_ptr<AcquisitionModel> weak = model;
    model->status_->setPollHook([weak](size_t) {
        if (auto alive = weak.lock()) alive->poll();
    });
    model->fetch_->setPollHook([weak](size_t wanted) {
        if (auto alive = weak.lock()) alive->waitForFetchBytes(wanted);
    });
    std::lock_guard lock(board.mutex());
    // An engine in the place of one already there (the default scenario's)
    // takes over its discovery entry and FIFOs.
    DiscoveryTable& table = board.bus().discovery().table();
    // The entry is changed in place, so the table keeps one entry for this instance rather than
    // two at different bases.
    if (SubsystemEntry* entry = table.find(kSubsystem, instance)) {
        entry->base = base;
        entry->version = traits.version;
        entry->oldestCompatible = traits.oldestCompatible;
    } else {
        table.addBoardChild(kSubsystem, instance, base, traits.version, traits.oldestCompatible);
    }
    board.bus().attach(static_cast<uint8_t>(DiscoveryTable::kBoardTarget), base, acq::kWindowSize,
                       model);
    addSourcedFifo(board, model->statusFifoName(), 64, model->status_);
    addSourcedFifo(board, model->fetchFifoName(), 8, model->fetch_);
    if (instance == 0) board.holdAcquisition(model);
    return model;
}

// The name uses the low byte of the trait alone: a number of 0x102 gives "acq.status fifo 2".
std::string AcquisitionModel::statusFifoName() const {
    return "acq.status fifo " + std::to_string(traits_.statusFifoNumber & 0xFF);
}

std::string AcquisitionModel::fetchFifoName() const {
    return "acq.fetch fifo " + std::to_string(traits_.fetchFifoNumber & 0xFF);
}

uint64_t AcquisitionModel::read(uint64_t offset) {
    switch (offset) {
        case acq::kEngineStatus:
            return (overflow_ ? acq::kStatusOverflow : 0) | (running_ ? acq::kStatusAcquiring : 0);
        case acq::kMemorySize:
            return traits_.memorySize;
        case acq::kMemoryWordSize:
            return traits_.memoryWordSize;
        case acq::kTrait23:
            return traits_.traitWord23;
        case acq::kSamplesPerClock: {
            // The datapath's samples per clock shared out over the group's
            // words: a channel alone gets them all.
            const std::optional<PointLayout> layout = datapathLayout();
            if (!layout) return traits_.samplesPerClock;
            // A narrower point leaves each channel more of the clock: with 4 samples per clock and
            // a traitWord26 of 2, a one-word point reads 8 and a two-word point 4. An empty point
            // reads 0 instead of dividing by zero.
            const uint64_t words = pointWords(layout);
            return words == 0 ? 0 : traits_.samplesPerClock * traits_.traitWord26 / words;
        }
        case acq::kTrait26:
            return pointWords(datapathLayout());
        case acq::kSampleSizeBits:
            return traits_.sampleSizeBits;
        case acq::kTrait28:
            return traits_.traitWord28;
        case acq::kTrait32:
            return traits_.transferBlockBits;
        case acq::kTrait33:
            // The words of a record sample the fetch path streams.
            return streamedWords(selectedSlots(), datapathLayout());
        case acq::kTrait37:
            return traits_.traitWord37;
        case acq::kFetchFifoNumber:
            return traits_.fetchFifoNumber;
        case acq::kStatusFifoNumber:
            return traits_.statusFifoNumber;
        case acq::kFeatures:
            return traits_.features;
        default:
            // Offsets not listed above read back the last write. A write to a listed one is stored
            // too, but reads keep giving the engine's own value.
            return offset < registers_.size() ? registers_[offset] : 0;
    }
}

void AcquisitionModel::write(uint64_t offset, uint64_t value) {
    if (offset >= registers_.size()) return;
    // Stored before anything acts on it, since start() and takeRequest() read their parameters
    // from registers_. The host must therefore write a request's parameters before its strobe.
    registers_[offset] = value;
    if (offset == acq::kCommand) command(value);
    if (offset == acq::kRequestStrobe && value == 1) takeRequest();
}

void AcquisitionModel::command(uint64_t value) {
    if (recording_) commands_.push_back(value);
    switch (value) {
        case acq::kReset:
            reset();
            break;
        case acq::kArm:
            armed_ = true;
            break;
        case acq::kStart:
            // One arm allows one start, and it is used up even when start() finds settings it
            // cannot run.
            if (armed_) start();
            armed_ = false;
            break;
        case acq::kStop:
            stop();
            break;
        case acq::kStatusUpdate: {
            ++statusUpdates_;
            if (mode_ == Mode::kScripted) {
                if (updateReply_) pushMessage(acq::kWriteAddress, *updateReply_);
                break;
            }
            // The engine reports where it writes at the moment it answers.
            poll();
            // Between records, record_ already names the next one, so the report gives the end of
            // the record just finished: with a trigger at sample 100 and 900 posttrigger samples,
            // that is 1000 points past its start. The offset is not wrapped at the slot's end.
            const uint64_t record = inRecord_ || record_ == 0 ? record_ : record_ - 1;
            const uint64_t samples =
                inRecord_ || record_ == 0 ? written_ : triggerSample() + settings_.posttrigger;
            pushMessage(acq::kWriteAddress,
                        startAddress(record) + samples * pointBytes(acquiredLayout_));
            break;
        }
        default:
            break;
    }
}

void AcquisitionModel::reset() {
    // Memory, copied settings and the list of records held in slots survive a reset; just the
    // arming and the position are cleared.
    stop();
    armed_ = inRecord_ = triggered_ = false;
    record_ = written_ = 0;
}

void AcquisitionModel::stop() {
    // Cleared first, so the engine is already stopped when the queue is emptied. The record
    // position stays, so a later status update can still report it.
    running_ = false;
    // Requests for samples that will never be written are answered with what
    // the memory holds.
    serveReadyRequests(true);
}

void AcquisitionModel::start() {
    if (mode_ != Mode::kRunning) return;
    // The copy is taken before the settings are checked, so settings_ also changes when the start
    // is refused. Later register writes do not touch a running acquisition.
    settings_.recordSlots = registers_[acq::kRecordSlots];
    settings_.recordSlotSize = registers_[acq::kRecordSlotSize];
    settings_.pretrigger = registers_[acq::kPretrigger];
    settings_.posttrigger = registers_[acq::kPosttrigger];
    settings_.numberOfRecords = registers_[acq::kNumberOfRecords];
    // The cap bounds the status messages one record can produce, whatever count the host wrote.
    settings_.timestampWords = std::min<uint64_t>(registers_[acq::kTimestampWords], 255);
    settings_.finiteRecords = flagField(registers_[acq::kRecordFlags], 0);
    settings_.finiteSamples = flagField(registers_[acq::kRecordFlags], 1);
    record_ = written_ = 0;
    inRecord_ = triggered_ = false;
    crossingDelay_ = 0;
    searchedGeneration_.reset();
    ticksPerSample_ = decimation_ ? decimation_->factor() : 1;
    // The reference point lies the delay after each reference trigger, as far
    // as whole recorded samples reach.
    referenceDelay_ = 0;
    if (trigger_ && ticksPerSample_ != 0) {
        uint64_t ticks = 0;
        // A product too large for 64 bits becomes the largest value instead of wrapping round to a
        // short delay.
        if (__builtin_mul_overflow(trigger_->delayCount(), TriggerModel::kTicksPerDelayCount,
                                   &ticks)) {
            ticks = ~uint64_t{0};
        }
        // A delay of 10 counts is 80 ticks; at 4 ticks per sample that is 20 samples, and at 3 it
        // is 26, the remainder being dropped.
        referenceDelay_ = ticks / ticksPerSample_;
    }
    // Software triggers sent before the start reach no record.
    if (trigger_) trigger_->forgetSoftwareTriggers();
    // Fixed for the whole acquisition, so a later datapath change cannot shift the points of a
    // record halfway through. Requests take the layout current when they are made.
    acquiredLayout_ = datapathLayout();
    const uint64_t pointSize = pointBytes(acquiredLayout_);
    const uint64_t memoryBytes = traits_.memoryBytes();
    // The order of the tests matters: a nonempty point that fits into the slot proves slotBytes()
    // nonzero before the last test divides by it. Dividing the memory, rather than multiplying
    // slots by size, also avoids an overflow there.
    const bool fits = settings_.recordSlots != 0 && settings_.recordSlotSize != 0 &&
                      pointSize != 0 && slotBytes() >= pointSize &&
                      memoryBytes <= kMaxMemoryBytes &&
                      settings_.recordSlots <= memoryBytes / slotBytes();
    running_ = fits && (!settings_.finiteRecords || settings_.numberOfRecords != 0);
    if (!running_) return;
    // Memory of the right size is kept, so samples of an earlier acquisition stay until
    // overwritten.
    if (memory_.size() != traits_.memoryBytes()) memory_.assign(traits_.memoryBytes(), 0);
    // kUnlimited marks a slot that holds no record yet.
    slotRecords_.assign(settings_.recordSlots, kUnlimited);
}

void AcquisitionModel::poll() {
    advance(samplesPerPoll_);
}

void AcquisitionModel::advance(uint64_t samples) {
    if (mode_ == Mode::kRunning && running_) writeSamples(samples);
    // Once the last record has ended nothing more will be written, so whatever is still queued is
    // served at once.
    serveReadyRequests(!running_);
}

void AcquisitionModel::waitForFetchBytes(size_t wanted) {
    // One budget covers the whole call, so however many steps the loop takes, the host gets at
    // most fetchBytesPerPoll_ bytes per poll.
    uint64_t budget = fetchBytesPerPoll_;
    moveFetchBacklog(budget);
    serveReadyRequests(!running_);
    moveFetchBacklog(budget);
    // Acquires step by step until enough bytes are in the FIFO, the engine stops or no request is
    // left. A step that moves neither record_ nor written_ ends the wait, as repeating it would
    // loop for ever.
    while (fetch_->size() < wanted && running_ && !requests_.empty()) {
        const uint64_t record = record_;
        const uint64_t written = written_;
        advance(samplesPerPoll_);
        moveFetchBacklog(budget);
        if (record == record_ && written == written_) return;  // waits for a trigger
    }
}

void AcquisitionModel::addTriggers(uint64_t triggers) {
    // kUnlimited stands for no limit, and adding to it would wrap it to a small count.
    if (triggers_ != kUnlimited) triggers_ += triggers;
}

void AcquisitionModel::writeSamples(uint64_t budget) {
    const uint64_t pointSize = pointBytes(acquiredLayout_);
    // Each point holds a sample word of each channel of the group; without a
    // datapath setting, the words the traits give of the channels in order.
    const uint64_t pointWordCount =
        acquiredLayout_ ? acquiredLayout_->words() : traits_.sampleWordsPerSample;
    // At least 1, because start() refuses a slot smaller than a point.
    const uint64_t slotSamples = slotBytes() / pointSize;
    // Unbounded acquisitions acquire at most one memory's worth per call.
    uint64_t recordsLeft = settings_.finiteRecords ? kUnlimited : settings_.recordSlots;
    while (running_ && budget > 0 && recordsLeft > 0) {
        if (!inRecord_) {
            const uint64_t slot = record_ % settings_.recordSlots;
            // Noted as the record starts, since from here on its samples overwrite the slot's
            // previous record; serve() uses this to tell whether a requested record is still held.
            slotRecords_[slot] = record_;
            pushMessage(acq::kRecordStart, startAddress(record_));
            // Pretrigger in the low 32 bits, posttrigger in the high 32: 100 and 900 give (900 <<
            // 32) | 100.
            pushMessage(acq::kRecordSize,
                        (settings_.pretrigger & 0xFFFFFFFF) | (settings_.posttrigger << 32));
            inRecord_ = true;
            written_ = 0;
            // Cleared when a record begins, not when one ends, so that a status update between
            // records can still work out where the finished one ended.
            crossingDelay_ = 0;
            searchedGeneration_.reset();
        }
        const uint64_t trigger = triggerSample();
        // The trigger allowance is tested before referenceTriggerCame(), which would otherwise use
        // up a software strobe for a record that may not trigger yet. A level crossing 37 samples
        // on moves the trigger sample from 100 to 137, so the loop goes round to acquire those
        // samples before it announces the trigger.
        if (!triggered_ && written_ >= trigger) {
            // The record waits for its trigger.
            if (triggers_ == 0 || !referenceTriggerCame()) return;
            // A level trigger's crossing lies further on: acquire up to it.
            if (written_ < triggerSample()) continue;
            if (triggers_ != kUnlimited) --triggers_;
            triggered_ = true;
            pushMessage(acq::kTriggerAddress, startAddress(record_) + trigger * pointSize);
            for (uint64_t i = 0; i < settings_.timestampWords; ++i) {
                pushMessage(acq::kTimestampWord, timestampWord(record_, i));
            }
            if (sendCorrections_) pushMessage(acq::kTriggerCorrection, triggerCorrection(record_));
        }
        // Without finite samples the record goes on for ever after its trigger.
        const bool endless = triggered_ && !settings_.finiteSamples;
        // Before the trigger the record stops at the trigger sample, so the test above runs
        // exactly there; after it, at the end of the posttrigger samples.
        const uint64_t end = !triggered_ ? trigger
                             : endless   ? kUnlimited
                                         : trigger + settings_.posttrigger;
        // With no posttrigger samples the count is 0 at the trigger, and the record still ends in
        // this same pass.
        uint64_t count = std::min(budget, end - written_);
        if (endless) count = std::min(count, slotSamples);
        const uint64_t wordBytes = traits_.bytesPerSampleWord();
        for (uint64_t k = written_; k < written_ + count; ++k) {
            for (uint32_t w = 0; w < pointWordCount; ++w) {
                // Writes whole words alone, so a word never spills into the next point.
                if ((w + 1) * wordBytes > pointSize) break;
                const std::optional<uint32_t> channel =
                    acquiredLayout_ ? acquiredLayout_->channel(w) : std::optional<uint32_t>(w);
                // Words that carry no channel are written as 0, which also clears what an earlier
                // record left there.
                const uint64_t value = channel ? expectedWord(record_, k, *channel) : 0;
                const uint64_t at = physical(record_, k * pointSize + w * wordBytes);
                std::memcpy(memory_.data() + at, &value, std::min<uint64_t>(wordBytes, 8));
            }
        }
        written_ += count;
        // An unlimited budget must stay at its marker value; subtracting would turn it into an
        // ordinary count.
        if (budget != kUnlimited) budget -= count;
        if (endless) {
            // An endless record never reaches its end, so an unlimited budget stops after at most
            // one slot of samples.
            if (budget == kUnlimited) return;
            continue;
        }
        if (triggered_ && written_ == end) {
            pushMessage(acq::kRecordEnd, 0);
            inRecord_ = triggered_ = false;
            ++record_;
            if (recordsLeft != kUnlimited) --recordsLeft;
            if (settings_.finiteRecords && record_ >= settings_.numberOfRecords) running_ = false;
        }
    }
}

bool AcquisitionModel::referenceTriggerCame() {
    if (!trigger_) return true;
    switch (trigger_->source()) {
        case TriggerModel::Source::kSoftware:
            return trigger_->takeSoftwareTrigger();
        case TriggerModel::Source::kLevel:
            // Searched once per record, and again after the host changed the
            // trigger block.
            if (searchedGeneration_ != trigger_->generation()) {
                searchedGeneration_ = trigger_->generation();
                crossing_ = findCrossing();
                if (crossing_) crossingDelay_ = *crossing_;
            }
            return crossing_.has_value();
        case TriggerModel::Source::kImmediate:
        default:
            return true;
    }
}

// Looks for the first sample that fires after one that armed the comparator, and returns its
// distance from the earliest possible trigger sample. Rising with thresholds 400 and 800, samples
// 90, 150, 200 compare as 360, 600, 800: the first arms, the second does neither, the third fires.
// Without a crossing within kLevelSearchSamples the record waits until the trigger block is
// written again.
std::optional<uint64_t> AcquisitionModel::findCrossing() const {
    const uint64_t base = settings_.pretrigger + triggerDelay_;
    const uint32_t channel = trigger_->channel();
    const int32_t lower = trigger_->lowerThreshold();
    const int32_t upper = trigger_->upperThreshold();
    const bool falling = trigger_->falling();
    // A 16-bit sample against the comparator's 18-bit codes.
    const auto level = [&](uint64_t sample) { return 4 * signal(record_, sample, channel); };
    const auto arms = [&](int32_t v) { return falling ? v > upper : v < lower; };
    const auto fires = [&](int32_t v) { return falling ? v <= lower : v >= upper; };
    // The last pretrigger sample may arm the comparator.
    bool armed = base > 0 && arms(level(base - 1));
    for (uint64_t k = base; k < base + kLevelSearchSamples; ++k) {
        const int32_t v = level(k);
        // Tested before arming, so one sample cannot both arm the comparator and fire it.
        if (armed && fires(v)) return k - base;
        armed = armed || arms(v);
    }
    return std::nullopt;
}

int16_t AcquisitionModel::signal(uint64_t record, uint64_t sample, uint32_t channel) const {
    // Computed rather than read from memory, so samples not yet acquired can be searched. The low
    // 16 bits are taken as signed.
    return static_cast<int16_t>(expectedWord(record, sample, channel));
}

std::optional<uint16_t> AcquisitionModel::selectedSlots() const {
    if (!select_) return std::nullopt;
    return select_->slotMask();
}

std::optional<PointLayout> AcquisitionModel::datapathLayout() const {
    if (!datapath_) return std::nullopt;
    return datapath_->layout();
}

uint64_t AcquisitionModel::pointWords(const std::optional<PointLayout>& layout) const {
    return layout ? layout->words() : traits_.traitWord26;
}

uint64_t AcquisitionModel::pointBytes(const std::optional<PointLayout>& layout) const {
    return traits_.traitWord23 * pointWords(layout);
}

uint64_t AcquisitionModel::beatSlots() const {
    const uint64_t wordBytes = traits_.bytesPerSampleWord();
    // The cap of 16 matches the width of the slot mask.
    return wordBytes == 0 ? 0 : std::min<uint64_t>(traits_.pointSize() / wordBytes, 16);
}

bool AcquisitionModel::streams(const std::optional<uint16_t>& slots,
                               const std::optional<PointLayout>& layout, uint64_t sample,
                               uint64_t position) const {
    if (!slots) return true;
    // A beat holds beatSlots / group points, one group after the other.
    const uint64_t group = std::max<uint64_t>(pointWords(layout), 1);
    const uint64_t pointsPerBeat = std::max<uint64_t>(beatSlots() / group, 1);
    // With 4 slots per beat and 2 words per point, word 1 of sample 5 is in slot (5 % 2) * 2 + 1 =
    // 3, so bit 3 of the mask decides.
    const uint64_t slot = (sample % pointsPerBeat) * group + position;
    return slot < 16 && ((*slots >> slot) & 1) != 0;
}

uint64_t AcquisitionModel::streamedWords(const std::optional<uint16_t>& slots,
                                         const std::optional<PointLayout>& layout) const {
    if (!slots) return layout ? layout->words() : traits_.sampleWordsPerSample;
    const uint64_t beat = beatSlots();
    const uint64_t present = (uint64_t{1} << beat) - 1;
    const uint64_t selected = static_cast<uint64_t>(std::popcount(*slots & present));
    // Over a beat's points, each point's share of the selected slots.
    const uint64_t wordBytes = traits_.bytesPerSampleWord();
    const uint64_t words =
        wordBytes == 0 ? 0 : std::min<uint64_t>(pointBytes(layout) / wordBytes, 16);
    // With 4 slots per beat and 2 words per point, mask 0b0101 selects 2 slots, or 2 * 2 / 4 = 1
    // word per point. It is an average over the beat, rounded down.
    return beat == 0 ? 0 : selected * std::min(words, beat) / beat;
}

void AcquisitionModel::takeRequest() {
    const uint64_t g = traits_.memoryWordSize;
    Request request{};
    // Layout and slot mask are kept with the request, because the host may set up the next fetch
    // before this one is served.
    request.layout = datapathLayout();
    const uint64_t pointSize = pointBytes(request.layout);
    request.record = registers_[acq::kRequestRecord];
    request.slotBase = registers_[acq::kRequestTag] * g;
    request.slotOffset =
        registers_[acq::kRequestWordIndex] * g + registers_[acq::kRequestWordOffset];
    // A request longer than the memory is served with the memory's length.
    const uint64_t length = std::min(registers_[acq::kRequestLength], traits_.memoryBytes());
    request.samples = pointSize == 0 ? 0 : std::min(length, kMaxMemoryBytes) / pointSize;
    const uint64_t position = registers_[acq::kRequestPosition];
    const uint64_t start = startAddress(request.record);
    // The position counts from the record's start without wrapping at the slot's end, so the
    // difference gives the sample's true index. A position before the start counts as sample 0.
    request.firstSample = pointSize == 0 || position < start ? 0 : (position - start) / pointSize;
    request.slots = selectedSlots();
    requests_.push_back(request);
    serveReadyRequests(mode_ == Mode::kScripted || !running_);
}

bool AcquisitionModel::ready(const Request& request) const {
    // Records before record_ are complete, so they need no check of the sample range; a record
    // that has not started yet is never ready.
    if (request.record < record_) return true;  // acquired, or overwritten since
    return request.record == record_ && inRecord_ &&
           request.firstSample + request.samples <= written_;
}

void AcquisitionModel::serveReadyRequests(bool all) {
    size_t served = 0;
    // Stops at the first request that is not ready, even if later ones are, so answers come in the
    // order of the requests.
    while (served < requests_.size() && (all || ready(requests_[served]))) {
        serve(requests_[served]);
        ++served;
    }
    requests_.erase(requests_.begin(), requests_.begin() + static_cast<ptrdiff_t>(served));
}

void AcquisitionModel::serve(const Request& request) {
    const uint64_t pointSize = pointBytes(request.layout);
    const uint64_t wordBytes = traits_.bytesPerSampleWord();
    const uint64_t words = streamedWords(request.slots, request.layout);
    const uint64_t record = request.record;
    const uint64_t slotBase = request.slotBase;
    const uint64_t slotOffset = request.slotOffset;
    const uint64_t samples = request.samples;
    const uint64_t bitsPerSample = words * traits_.sampleSizeBits;
    const uint64_t perBlock = bitsPerSample == 0 ? 0 : traits_.transferBlockBits / bitsPerSample;
    // Fills the last transfer block with zero samples: at 8 samples per block, 13 samples get 3
    // more, and 16 get none because of the outer remainder.
    const uint64_t padSamples = perBlock == 0 ? 0 : (perBlock - samples % perBlock) % perBlock;
    const uint64_t sampleBytes = words * wordBytes;
    requestBytes_.assign((samples + padSamples) * sampleBytes, 0);
    // At least 1, so the remainders below stay defined for a request made before any start.
    const uint64_t span = std::max<uint64_t>(slotBytes(), 1);
    if (!memory_.empty() && request.slots) {
        // Of each point, the words in selected slots, in slot order (never
        // more than the stream was sized for).
        uint8_t* out = requestBytes_.data();
        uint8_t* const end = out + samples * sampleBytes;
        const uint64_t perPoint =
            wordBytes == 0 ? 0 : std::min<uint64_t>(pointSize / wordBytes, 16);
        for (uint64_t i = 0; i < samples; ++i) {
            const uint64_t point = slotBase + (slotOffset + i * pointSize) % span;
            for (uint64_t position = 0; position < perPoint; ++position) {
                if (!streams(request.slots, request.layout, request.firstSample + i, position))
                    continue;
                if (out + wordBytes > end) break;
                const uint64_t at = (point + position * wordBytes) % memory_.size();
                std::memcpy(out, memory_.data() + at,
                            std::min<uint64_t>(wordBytes, memory_.size() - at));
                out += wordBytes;
            }
        }
    } else if (!memory_.empty() && sampleBytes == pointSize &&
               slotBase + span <= memory_.size()) {
        // The stream is the memory's bytes: copy the slot's ring in at most two runs.
        uint64_t done = 0;
        uint64_t from = slotOffset % span;
        while (done < samples * pointSize) {
            // A run ends at the slot's last byte and the next begins at its first: in a slot of
            // 100 bytes, 50 bytes from offset 80 are copied as 20 and then 30.
            const uint64_t run = std::min(samples * pointSize - done, span - from);
            std::memcpy(requestBytes_.data() + done, memory_.data() + slotBase + from, run);
            done += run;
            from = 0;
        }
    } else if (!memory_.empty()) {
        for (uint64_t i = 0; i < samples; ++i) {
            const uint64_t at = (slotBase + (slotOffset + i * pointSize) % span) % memory_.size();
            // Clipped to the point, the streamed size and the end of memory; bytes not copied stay
            // 0.
            const uint64_t n = std::min({sampleBytes, pointSize, memory_.size() - at});
            std::memcpy(requestBytes_.data() + i * sampleBytes, memory_.data() + at, n);
        }
    }
    sendFetchBytes(requestBytes_.data(), requestBytes_.size());
    ++requestsServed_;
    if (!answerRequests_) return;
    // The bytes are sent either way, and the status says whether the slot still holds the record:
    // with 4 slots, record 1 reports 0 until record 5 starts, then 1. The size test guards the
    // index, as a refused start changes recordSlots but not slotRecords_.
    const bool held = settings_.recordSlots != 0 &&
                      slotRecords_.size() == settings_.recordSlots &&
                      slotRecords_[record % settings_.recordSlots] == record;
    pushMessage(acq::kRequestStatus, held ? 0 : 1);
}

uint64_t AcquisitionModel::slotBytes() const {
    return settings_.recordSlotSize * traits_.memoryWordSize;
}

uint64_t AcquisitionModel::startAddress(uint64_t record) const {
    const uint64_t slots = std::max<uint64_t>(settings_.recordSlots, 1);
    // Records take the slots in turn: with 4 slots of 4096 bytes, record 6 goes to slot 2 at 8192.
    // Before any start the slot count is taken as 1 to avoid dividing by zero.
    return (record % slots) * slotBytes();
}

uint64_t AcquisitionModel::physical(uint64_t record, uint64_t offsetBytes) const {
    // Wraps within the record's slot, so a long record overwrites its own oldest samples and not
    // its neighbour. Needs a nonzero slot and allocated memory, which start() ensures before
    // samples are written.
    return (startAddress(record) + offsetBytes % slotBytes()) % memory_.size();
}

void AcquisitionModel::pushMessage(uint32_t type, uint64_t payload) {
    const uint64_t words[2] = {type, payload};
    sendStatusWords(words, 2);
}

void AcquisitionModel::pushStatusWord(uint64_t word) {
    sendStatusWords(&word, 1);
}

bool AcquisitionModel::sendStatusWords(const uint64_t* words, size_t count) {
    // A message goes out whole or not at all, so the host never reads a type word without its
    // payload.
    if (status_->room() < count) {
        // The message is lost, and the engine says so.
        ++lostStatusMessages_;
        overflow_ = true;
        return false;
    }
    status_->append(words, count);
    return true;
}

void AcquisitionModel::pushFetchBytes(const std::vector<uint8_t>& bytes) {
    sendFetchBytes(bytes.data(), bytes.size());
}

void AcquisitionModel::sendFetchBytes(const uint8_t* bytes, size_t count) {
    backlog_.insert(backlog_.end(), bytes, bytes + count);
    // When fetching is paced nothing moves here: the bytes wait for the host's next poll, which
    // brings the budget.
    uint64_t budget = fetchBytesPerPoll_ == kUnlimited ? kUnlimited : 0;
    moveFetchBacklog(budget);
}

void AcquisitionModel::moveFetchBacklog(uint64_t& budget) {
    const size_t waiting = backlog_.size() - backlogHead_;
    // Bytes that find no room stay in the backlog, so unlike status messages they are not lost.
    const auto n = static_cast<size_t>(std::min<uint64_t>({waiting, fetch_->room(), budget}));
    if (n == 0) return;
    fetch_->append(backlog_.data() + backlogHead_, n);
    // Advancing the head avoids shifting the remaining bytes on each move; the buffer is cleared
    // once all of it has gone out.
    backlogHead_ += n;
    if (budget != kUnlimited) budget -= n;
    if (backlogHead_ == backlog_.size()) {
        backlog_.clear();
        backlogHead_ = 0;
    }
}

uint64_t AcquisitionModel::expectedWord(uint64_t record, uint64_t sample, uint32_t word) const {
    // The word number has the low 4 bits, the sample the 36 above them and the record the rest, so
    // positions within those ranges do not collide.
    const uint64_t value = mix((record << 40) ^ (sample << 4) ^ word);
    const uint64_t bits = traits_.bytesPerSampleWord() * 8;
    // A shift by 64 would be undefined, so words of 64 bits or more take the value unmasked.
    return bits >= 64 ? value : value & ((uint64_t{1} << bits) - 1);
}

uint64_t AcquisitionModel::timestampWord(uint64_t record, uint64_t index) const {
    const uint64_t start = kStartTimestampBase * (record + 1);
    // Record 0 starts at tick 1000000; a trigger at sample 100 with 2 ticks per sample puts its
    // reference at 1000200. The trigger sample is the engine's current one, as none is kept per
    // record.
    const uint64_t reference = start + triggerSample() * ticksPerSample_;
    const uint64_t values[] = {start, reference, kSubSampleWord, reference + synchronizedDelay_};
    if (index >= 4) return 0;
    // The top three bits number the word from 1, so index 0 carries tag 1 and index 3 tag 4.
    return ((index + 1) << 61) | (values[index] & kTimestampValueMask);
}

std::vector<uint64_t> AcquisitionModel::expectedTimestamps(uint64_t record) const {
    std::vector<uint64_t> words(settings_.timestampWords);
    for (uint64_t i = 0; i < words.size(); ++i) words[i] = timestampWord(record, i);
    return words;
}

uint64_t AcquisitionModel::triggerCorrection(uint64_t record) const {
    return 0x100 + record;
}

}  // namespace vufpgamodel
