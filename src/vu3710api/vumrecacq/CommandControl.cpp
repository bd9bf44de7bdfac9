/*
 * Keeps a copy of the engine's settings and traits in memory and moves them to and from its
 * registers over the bus. Construction checks the engine's identity and version, reads the traits
 * and derives default settings from them. The setters change only the copy in memory; the commit
 * methods write it out and remember what was written. Most methods return at once when the status
 * passed in already holds an error, so calls can be chained and checked once at the end. Stopping
 * and resetting use a status of their own, so they reach the engine even after an earlier failure.
 */
#include "vumrecacq/CommandControl.h"

#include <array>

#include "vumrecacq/EngineErrors.h"
#include "vumrecacq/EngineRegisters.h"

namespace vumrecacq {

namespace {

constexpr const char* kSource = "vumrecacq/CommandControl";
// Used both as the default posttrigger count and as the record length that must fit into memory,
// so raising it also raises the smallest memory accepted.
constexpr uint64_t kDefaultSamples = 1000;
constexpr uint32_t kDefaultGrantTime = 100;
constexpr uint64_t kLegacyArbitrationValue = 32;

void setCode(CommandControlInterface::Status& status, int64_t code, uint32_t line) {
    status.setCode(code, vuerr::libraryComponentName(), kSource, line);
}

// A macro, so that __LINE__ expands where the error is raised; inside setCode() it would give the
// same line for every error.
#define SET_CODE(status, code) setCode((status), (code), __LINE__)

// Subtracting one flips the lowest set bit and all bits below it, so the AND is zero only for a
// single set bit: 8 & 7 is 0, but 12 & 11 is 8. Zero would pass that test and is excluded first.
bool isPowerOfTwo(uint32_t value) { return value != 0 && (value & (value - 1)) == 0; }

uint64_t recordFlags(const RecordSettings& record) {
    return reg::flagField(record.finiteRecords, 0) | reg::flagField(record.finiteSamples, 1) |
           reg::flagField(record.variableSizedRecords, 2);
}

}  // namespace

CommandControl::CommandControl(vuifw::ContextInterface& registerWindow,
                               vuifw::InstructionTarget& registerBus, Status& status,
                               uint64_t softwareMemoryLimit)
    : registerWindow_(&registerWindow),
      registerBus_(&registerBus),
      softwareMemoryLimit_(softwareMemoryLimit) {
    // An error left here makes resetToDefaults() return at once, so no trait registers are read
    // from an engine that was not recognised.
    checkEngine(status);
    resetToDefaults(status);
}

void CommandControl::checkEngine(Status& status) {
    if (status.isError()) return;
    // Only the low 16 bits of the identity are compared; higher bits may hold anything.
    if ((registerWindow_->getIdentity() & 0xFFFFu) != reg::kSubsystemId) {
        SET_CODE(status, vuerr::kSoftwareFault);
        return;
    }
    bool tooOld = false;
    bool tooNew = false;
    registerWindow_->checkVersion(reg::kInterfaceVersion, reg::kOldestCompatibleVersion, false,
                                  &tooOld, &tooNew, status);
    // If the version check itself failed, its error is kept and the two flags are not looked at.
    if (status.isError()) return;
    if (tooOld) SET_CODE(status, vumrecacq_errors::kErrorEngineVersionTooOld);
    else if (tooNew) SET_CODE(status, vumrecacq_errors::kErrorEngineVersionTooNew);
}

// Passes the same version as both bounds, so tooOld means "below this version"; tooNew is dropped.
// The result does not tell a failed check from a new enough engine, so callers must also look at
// status.
bool CommandControl::olderThan(uint16_t version, Status& status) {
    bool tooOld = false;
    bool tooNew = false;
    registerWindow_->checkVersion(version, version, false, &tooOld, &tooNew, status);
    return tooOld;
}

// Rebuilds the settings in memory and writes no settings to the engine. Clearing the written marks
// makes the next commit of each group write it, even if its values equal the defaults. The traits
// are read before the defaults are filled in because the slot size and the fit check depend on
// them.
void CommandControl::resetToDefaults(Status& status) {
    if (status.isError()) return;
    settings_ = HWSettingsExtended{};
    lastWritten_ = HWSettingsExtended{};
    recordSettingsWritten_ = sampleCountsWritten_ = immediateTriggersWritten_ = false;
    arbitrationFlagWritten_ = readGrantWritten_ = writeGrantWritten_ = false;
    preVersion4Engine_ = olderThan(4, status);
    readAllTraits(status);
    if (status.isError()) return;

    RecordSettings& record = settings_.recordSettings;
    record.recordSlots = 1;
    record.numberOfRecords = 1;
    record.finiteSamples = true;
    record.finiteRecords = true;
    settings_.sampleCounts.posttriggerSamples = kDefaultSamples;

    // The default record (1000 samples) must fit into the memory.
    const uint64_t samplesPerWord = traits_.memoryWordSize / traits_.pointSize;
    const uint64_t capacity = memoryBytes(traits_) / traits_.memoryWordSize;
    // Engines that take two or more samples per clock need up to one extra clock of room, so that
    // many samples are added to the record length.
    const uint64_t samples =
        traits_.samplesPerClock < 2 ? kDefaultSamples : traits_.samplesPerClock + kDefaultSamples;
    // The zero test comes first because a point wider than a memory word would make the division
    // fail. With 64-byte words, 2-byte points and 8 samples per clock, a word holds 32 samples, so
    // 1008 samples take 31 words plus 3 spare: 34 words of memory pass and 33 do not.
    if (samplesPerWord == 0 || samples / samplesPerWord + 3 > capacity) {
        SET_CODE(status, vumrecacq_errors::kErrorDefaultRecordDoesNotFit);
        return;
    }
    // The single default slot takes the whole memory, counted in memory words rather than bytes.
    record.recordSlotSize = capacity;
    settings_.immediateTriggers = ImmediateTriggerSettings{};
    settings_.readGrantTime = kDefaultGrantTime;
    settings_.writeGrantTime = kDefaultGrantTime;
    settings_.memoryArbitrationFlag = false;
    // The divisor cannot be zero, since validTraits() accepts only powers of two, and the product
    // is formed in 64 bits.
    settings_.sampleCounts.posttriggerRemainder =
        static_cast<uint32_t>((uint64_t{traits_.pointSize} * kDefaultSamples) %
                              traits_.samplesPerClock);
}

// Guards the divisions made elsewhere with these values. pointSize is tested before it is used as
// a divisor here, and traitWord37 must be a multiple of it because commitRecordSettings() writes
// their quotient, which must come out exact.
bool CommandControl::validTraits(const HWTraits& t) const {
    return t.pointSize != 0 && t.memoryWordSize != 0 && t.traitWord37 != 0 &&
           t.traitWord37 % t.pointSize == 0 && isPowerOfTwo(t.samplesPerClock);
}

// Results come back in the order of the offsets. They start as zeros and are returned even when
// the read fails, so callers must test status before using them.
template <size_t N>
std::array<uint64_t, N> CommandControl::readBatch(const std::array<uint64_t, N>& offsets,
                                                  Status& status) {
    std::array<vuifw::ReadRequest, N> requests{};
    for (size_t i = 0; i < N; ++i) requests[i] = registerWindow_->getReadRequest(offsets[i]);
    std::array<uint64_t, N> values{};
    registerBus_->readMultiple(requests.data(), N, values.data(), status, reg::kBusTimeoutMs);
    return values;
}

// Fills a local object and copies it to traits_ only after every check has passed, so a failure
// never leaves a half-updated set behind.
void CommandControl::readAllTraits(Status& status) {
    if (status.isError()) return;
    // Cleared before the first read, so any early return leaves the traits marked invalid and the
    // next getHardwareTraits() reads them all again.
    traitsValid_ = false;
    const bool below4 = olderThan(4, status);
    const bool below3 = olderThan(3, status);
    // The positions here match the v[] indexes below; reorder or insert entries in both places
    // together.
    static constexpr std::array<uint64_t, 12> kOffsets = {
        reg::kSampleSizeBits, reg::kTrait28,          reg::kTrait33,          reg::kTrait23,
        reg::kSamplesPerClock, reg::kTrait26,         reg::kFetchFifoNumber,  reg::kStatusFifoNumber,
        reg::kTrait32,        reg::kMemoryWordSize,   reg::kMemorySize,       reg::kTrait37};
    const auto v = readBatch(kOffsets, status);
    if (status.isError()) return;

    HWTraits t;
    t.sampleSizeBits = static_cast<uint32_t>(v[0]);
    t.traitWord28 = static_cast<uint32_t>(v[1]);
    t.traitWord33 = static_cast<uint32_t>(v[2]);
    t.traitWord23 = static_cast<uint32_t>(v[3]);
    t.samplesPerClock = static_cast<uint32_t>(v[4]);
    t.traitWord26 = static_cast<uint32_t>(v[5]);
    // This value and the next keep only the low 8 bits of their registers.
    t.traitByte39 = static_cast<uint8_t>(v[6]);
    t.traitByte40 = static_cast<uint8_t>(v[7]);
    t.traitWord32 = static_cast<uint32_t>(v[8]);
    t.memoryWordSize = static_cast<uint32_t>(v[9]);
    t.memorySize = v[10];
    t.traitWord37 = static_cast<uint32_t>(v[11]);
    t.bytesPerSample = bytesPerSampleFor(t.sampleSizeBits);
    t.pointSize = t.traitWord23 * t.traitWord26;
    t.hasMemoryArbitration = !below3;
    // Engines below version 4 are taken to have all four capabilities, and the features register
    // is not read. Later engines report them in bits 0 to 3: a value of 5 means variable-sized
    // records and the immediate advance trigger, without the other two.
    if (below4) {
        t.variableSizedRecordsCapable = t.immediateTriggerCapable = true;
        t.immediateAdvanceTriggerCapable = t.immediateReferenceTriggerCapable = true;
    } else {
        const vuifw::ReadRequest request = registerWindow_->getReadRequest(reg::kFeatures);
        uint64_t features = 0;
        registerBus_->read(&request, &features, status, reg::kBusTimeoutMs);
        if (status.isError()) return;
        t.variableSizedRecordsCapable = (features & 1u) != 0;
        t.immediateTriggerCapable = (features & 2u) != 0;
        t.immediateAdvanceTriggerCapable = (features & 4u) != 0;
        t.immediateReferenceTriggerCapable = (features & 8u) != 0;
    }
    // The limit replaces the size read from the engine. With 256 MB fitted, a limit of 128 MB is
    // used as the size, while 512 MB raises an error and the traits are not stored. Zero means no
    // limit.
    if (softwareMemoryLimit_ != 0) {
        const bool beyondHardware = t.memorySize < softwareMemoryLimit_;
        t.memorySize = softwareMemoryLimit_;
        if (beyondHardware) SET_CODE(status, vuerr::kSoftwareFault);
    }
    if (!validTraits(t)) SET_CODE(status, vumrecacq_errors::kErrorInvalidHardwareTraits);
    if (status.isError()) return;
    traits_ = t;
    traitsValid_ = true;
}

// Rereads three registers and takes the rest from the stored traits. pointSize is a product of two
// of them, so it is recomputed and the whole set validated again. On failure the old values stay
// in traits_ but are marked invalid, which forces a full read next time.
void CommandControl::refreshSamplingTraits(Status& status) {
    if (status.isError()) return;
    traitsValid_ = false;
    static constexpr std::array<uint64_t, 3> kOffsets = {reg::kTrait23, reg::kSamplesPerClock,
                                                         reg::kTrait26};
    const auto v = readBatch(kOffsets, status);
    if (status.isError()) return;
    HWTraits t = traits_;
    t.traitWord23 = static_cast<uint32_t>(v[0]);
    t.samplesPerClock = static_cast<uint32_t>(v[1]);
    t.traitWord26 = static_cast<uint32_t>(v[2]);
    t.pointSize = t.traitWord23 * t.traitWord26;
    if (!validTraits(t)) {
        SET_CODE(status, vumrecacq_errors::kErrorInvalidHardwareTraits);
        return;
    }
    traits_ = t;
    traitsValid_ = true;
}

// Updates traits_ in place, after the read has succeeded. None of these fields enters pointSize or
// validTraits(), so there is no validation and the valid mark is left alone; requestRecordData()
// checks their ranges before use.
void CommandControl::refreshSampleFormatTraits(Status& status) {
    if (status.isError()) return;
    static constexpr std::array<uint64_t, 3> kOffsets = {reg::kSampleSizeBits, reg::kTrait28,
                                                         reg::kTrait33};
    const auto v = readBatch(kOffsets, status);
    if (status.isError()) return;
    traits_.sampleSizeBits = static_cast<uint32_t>(v[0]);
    traits_.traitWord28 = static_cast<uint32_t>(v[1]);
    traits_.traitWord33 = static_cast<uint32_t>(v[2]);
    traits_.bytesPerSample = bytesPerSampleFor(traits_.sampleSizeBits);
}

// Tells whether the groups that matter have reached the engine. If the arbitration flag was last
// written as true, the grant times are not required; otherwise both of them are, and the flag's
// own mark is not.
bool CommandControl::cacheComplete() const {
    if (!recordSettingsWritten_ || !sampleCountsWritten_ || !immediateTriggersWritten_)
        return false;
    if (lastWritten_.memoryArbitrationFlag) return arbitrationFlagWritten_;
    return readGrantWritten_ && writeGrantWritten_;
}

// Without refresh, valid traits are returned from memory with no bus access. After a failed
// refresh, out still receives the stored traits, so check status before relying on them.
void CommandControl::getHardwareTraits(HWTraits& out, bool refresh, Status& status) {
    if (status.isError()) return;
    if (refresh || !traitsValid_) {
        // The short refresh of six registers is used only when the stored traits are valid and the
        // settings have been written; in any other case all traits are read.
        if (traitsValid_ && cacheComplete()) {
            refreshSamplingTraits(status);
            refreshSampleFormatTraits(status);
        } else {
            readAllTraits(status);
        }
    }
    out = traits_;
}

// Assigns only the HWSettings part; fields that HWSettingsExtended adds keep their values.
void CommandControl::setSettings(const HWSettings& settings, Status& status) {
    if (status.isError()) return;
    static_cast<HWSettings&>(settings_) = settings;
}

// Like the setters below, changes memory only. Nothing reaches the engine until the matching
// commit, which compares the value with the last one written.
void CommandControl::setRecordSettings(const RecordSettings& settings, Status& status) {
    if (!status.isError()) settings_.recordSettings = settings;
}

void CommandControl::setSampleCounts(const SampleCountSettings& settings, Status& status) {
    if (!status.isError()) settings_.sampleCounts = settings;
}

void CommandControl::setImmediateTriggers(const ImmediateTriggerSettings& settings,
                                          Status& status) {
    if (!status.isError()) settings_.immediateTriggers = settings;
}

void CommandControl::setMemoryArbitrationFlag(const bool& flag, Status& status) {
    if (!status.isError()) settings_.memoryArbitrationFlag = flag;
}

void CommandControl::setReadGrantTime(uint32_t clocks, Status& status) {
    if (!status.isError()) settings_.readGrantTime = clocks;
}

void CommandControl::setWriteGrantTime(uint32_t clocks, Status& status) {
    if (!status.isError()) settings_.writeGrantTime = clocks;
}

// Makes the next commitSampleCounts() write even unchanged counts, which also sends the loaded
// command again.
void CommandControl::invalidateSampleCounts(Status& status) {
    if (!status.isError()) sampleCountsWritten_ = false;
}

void CommandControl::writeBatch(const vuifw::WriteRequest* writes, size_t count, bool wait,
                                Status& status) {
    if (count == 1) registerBus_->write(writes, wait, status, reg::kBusTimeoutMs);
    else registerBus_->writeMultiple(writes, count, wait, status, reg::kBusTimeoutMs);
}

namespace {

// One settings group's write: skipped when unchanged and not forced; the mark
// and the last written copy follow only a successful write.
template <typename Group, typename BuildWrites>
void commitGroup(bool force, Group& lastWritten, const Group& current, bool& written,
                 CommandControlInterface::Status& status, BuildWrites&& buildAndWrite) {
    if (status.isError()) return;
    // lastWritten means something only while the mark is set, so an unmarked group is written even
    // if the values happen to match.
    if (!force && written && current == lastWritten) return;
    // The mark is dropped before writing because a failed batch may have changed some registers.
    // The next commit then writes the group again, even if the old values have been restored
    // meanwhile.
    written = false;
    buildAndWrite();
    if (status.isError()) return;
    lastWritten = current;
    written = true;
}

}  // namespace

// Only the record settings are compared, although the batch also carries values taken from the
// traits. A change in the traits alone does not cause a write unless force is set.
void CommandControl::commitRecordSettings(bool force, Status& status) {
    const RecordSettings& r = settings_.recordSettings;
    commitGroup(force, lastWritten_.recordSettings, r, recordSettingsWritten_, status, [&] {
        auto w = [this](uint64_t offset, uint64_t value) {
            return registerWindow_->getWriteRequest(offset, value);
        };
        // With 8 samples per clock, 2-byte points and a traitWord37 of 64, the batch carries 16
        // bytes per clock and 32 for the quotient. The quotient is 0 if no traits have been stored
        // yet.
        const std::array<vuifw::WriteRequest, 9> writes = {
            w(reg::kBytesPerClock, uint64_t{traits_.samplesPerClock} * traits_.pointSize),
            w(reg::kRecordSlots, r.recordSlots),
            w(reg::kRecordSlotSize, r.recordSlotSize),
            w(reg::kNumberOfRecords, r.numberOfRecords),
            w(reg::kRecordFlags, recordFlags(r)),
            w(reg::kTimestampWords, r.timestampWordsPerRecord),
            w(reg::kEcho23, traits_.traitWord23),
            w(reg::kTrait37PerPoint, traits_.pointSize == 0 ? 0 : traits_.traitWord37 / traits_.pointSize),
            w(reg::kEcho26, traits_.traitWord26)};
        writeBatch(writes.data(), writes.size(), waitForCompletion_, status);
    });
}

void CommandControl::commitSampleCounts(bool force, Status& status) {
    const SampleCountSettings& s = settings_.sampleCounts;
    commitGroup(force, lastWritten_.sampleCounts, s, sampleCountsWritten_, status, [&] {
        // The command comes last, so that all three counts are in their registers when the engine
        // is told they are loaded.
        const std::array<vuifw::WriteRequest, 4> writes = {
            registerWindow_->getWriteRequest(reg::kPosttriggerSamples, s.posttriggerSamples),
            registerWindow_->getWriteRequest(reg::kPretriggerSamples, s.pretriggerSamples),
            registerWindow_->getWriteRequest(reg::kPosttriggerRemainder, s.posttriggerRemainder),
            registerWindow_->getWriteRequest(reg::kCommand, reg::kSampleCountsLoaded)};
        writeBatch(writes.data(), writes.size(), waitForCompletion_, status);
    });
}

void CommandControl::commitImmediateTriggers(bool force, Status& status) {
    const ImmediateTriggerSettings& t = settings_.immediateTriggers;
    commitGroup(force, lastWritten_.immediateTriggers, t, immediateTriggersWritten_, status, [&] {
        const vuifw::WriteRequest write = registerWindow_->getWriteRequest(
            reg::kImmediateTriggers, reg::flagField(t.immediateTrigger, 0) |
                                         reg::flagField(t.immediateReferenceTrigger, 1) |
                                         reg::flagField(t.immediateAdvanceTrigger, 2));
        writeBatch(&write, 1, waitForCompletion_, status);
    });
}

void CommandControl::commitReadGrantTime(bool force, Status& status) {
    commitGroup(force, lastWritten_.readGrantTime, settings_.readGrantTime, readGrantWritten_,
                status, [&] {
                    const vuifw::WriteRequest write =
                        registerWindow_->getWriteRequest(reg::kReadGrantTime, settings_.readGrantTime);
                    writeBatch(&write, 1, waitForCompletion_, status);
                });
}

void CommandControl::commitWriteGrantTime(bool force, Status& status) {
    commitGroup(force, lastWritten_.writeGrantTime, settings_.writeGrantTime, writeGrantWritten_,
                status, [&] {
                    const vuifw::WriteRequest write = registerWindow_->getWriteRequest(
                        reg::kWriteGrantTime, settings_.writeGrantTime);
                    writeBatch(&write, 1, waitForCompletion_, status);
                });
}

void CommandControl::commitMemoryArbitrationFlag(bool force, Status& status) {
    if (status.isError()) return;
    // Only switching the flag on is refused. A false value is still written to engines that lack
    // the feature, so commitAll() works on them.
    if (!traits_.hasMemoryArbitration && settings_.memoryArbitrationFlag) {
        SET_CODE(status, vuerr::kFeatureUnsupported);
        return;
    }
    commitGroup(force, lastWritten_.memoryArbitrationFlag, settings_.memoryArbitrationFlag,
                arbitrationFlagWritten_, status, [&] {
                    // Older engines need two further registers written first. That batch does not
                    // wait for completion; the main write follows only if it raised no error.
                    if (preVersion4Engine_) {
                        const std::array<vuifw::WriteRequest, 2> legacy = {
                            registerWindow_->getWriteRequest(reg::kLegacy42, kLegacyArbitrationValue),
                            registerWindow_->getWriteRequest(reg::kLegacy41, kLegacyArbitrationValue)};
                        writeBatch(legacy.data(), legacy.size(), false, status);
                    }
                    // Off is written as 2, not 0, so both states are explicit values.
                    const vuifw::WriteRequest write = registerWindow_->getWriteRequest(
                        reg::kMemoryArbitration, settings_.memoryArbitrationFlag ? 1u : 2u);
                    if (!status.isError()) writeBatch(&write, 1, waitForCompletion_, status);
                });
}

// The first five groups are sent without waiting for completion. Waiting is switched back on
// before the last group, so its write waits, as do later commits of single groups. There is no
// early return in between, so an error cannot leave waiting switched off.
void CommandControl::commitAll(bool force, Status& status) {
    if (status.isError()) return;
    waitForCompletion_ = false;
    commitRecordSettings(force, status);
    commitSampleCounts(force, status);
    commitImmediateTriggers(force, status);
    commitReadGrantTime(force, status);
    commitWriteGrantTime(force, status);
    waitForCompletion_ = true;
    commitMemoryArbitrationFlag(force, status);
}

// Waits for completion and does not test status first; callers decide whether an earlier error
// should hold the command back.
void CommandControl::writeCommand(uint64_t command, Status& status) {
    const vuifw::WriteRequest write = registerWindow_->getWriteRequest(reg::kCommand, command);
    registerBus_->write(&write, true, status, reg::kBusTimeoutMs);
}

void CommandControl::startAcquisition(Status& status) {
    if (status.isError()) return;
    // Both commands go to the same register, so their order in the batch matters: arm first, then
    // start.
    const std::array<vuifw::WriteRequest, 2> writes = {
        registerWindow_->getWriteRequest(reg::kCommand, reg::kStartArm),
        registerWindow_->getWriteRequest(reg::kCommand, reg::kStart)};
    registerBus_->writeMultiple(writes.data(), writes.size(), true, status, reg::kBusTimeoutMs);
}

void CommandControl::stopAcquisition(Status& status) {
    // A separate status lets the stop command go out when the caller's status already holds an
    // error; the outcome is merged in afterwards.
    Status own;
    writeCommand(reg::kStop, own);
    status.merge(own);
}

void CommandControl::requestStatusUpdate(Status& status) {
    if (status.isError()) return;
    writeCommand(reg::kStatusUpdate, status);
}

// The command and the defaults each get a fresh status, so the defaults are rebuilt even if the
// command failed. The settings must be committed again afterwards, because the written marks have
// been cleared.
void CommandControl::resetEngine(Status& status) {
    Status command;
    writeCommand(reg::kResetEngine, command);
    status.merge(command);
    Status defaults;
    resetToDefaults(defaults);
    status.merge(defaults);
}

void CommandControl::requestRecordData(const RecordDataRequest& request, Status& status) {
    if (status.isError()) return;
    const HWTraits& t = traits_;
    // Refuses to send a request built on unusable traits; memoryWordSize in particular is the
    // divisor below.
    if (t.sampleSizeBits < 1 || t.sampleSizeBits > 64 || t.bytesPerSample < 1 ||
        t.bytesPerSample > 8 || t.traitWord32 == 0 || t.traitWord33 == 0 || t.memoryWordSize == 0) {
        SET_CODE(status, vumrecacq_errors::kErrorInvalidHardwareTraits);
        return;
    }
    const uint64_t g = t.memoryWordSize;
    const uint64_t inWord = request.slotOffset % g;
    auto w = [this](uint64_t offset, uint64_t value) {
        return registerWindow_->getWriteRequest(offset, value);
    };
    // The word count covers every memory word the range touches. With 64-byte words, offset 100
    // and length 50, the request starts at byte 36 of word 1 and takes (50 + 63 + 36) / 64 = 2
    // words. The strobe is written last, once all the fields are in place, and the call returns
    // without waiting for completion.
    const std::array<vuifw::WriteRequest, 10> writes = {
        w(reg::kRequestTag, request.recordTag),
        w(reg::kRequestWordIndex, request.slotOffset / g),
        w(reg::kRequestWords, (request.length + g - 1 + inWord) / g),
        w(reg::kRequestWordOffset, inWord),
        w(reg::kRequestLength, request.length),
        w(reg::kRequestPosition, request.position),
        w(reg::kRequestRecord, request.recordNumber),
        w(reg::kRequestFlag, request.requestFlag),
        w(reg::kRequestWord, request.requestWord),
        w(reg::kRequestStrobe, 1)};
    registerBus_->writeMultiple(writes.data(), writes.size(), false, status, reg::kBusTimeoutMs);
}

// Returns the bit and also stores it in out. On error it returns false and leaves out untouched,
// so only status tells a clear bit from a failed read. A register value of 4 gives true for bit 2
// and false for bit 0.
bool CommandControl::readStatusBit(unsigned bit, bool& out, Status& status) {
    if (status.isError()) return false;
    const vuifw::ReadRequest request = registerWindow_->getReadRequest(reg::kEngineStatus);
    uint64_t value = 0;
    registerBus_->read(&request, &value, status, reg::kBusTimeoutMs);
    if (status.isError()) return false;
    out = ((value >> bit) & 1u) != 0;
    return out;
}

bool CommandControl::readStatusBit0(bool& out, Status& status) {
    return readStatusBit(0, out, status);
}

// Reads the register anew, so calling this after readStatusBit0() gives bits from two different
// moments, not one snapshot.
bool CommandControl::readStatusBit2(bool& out, Status& status) {
    return readStatusBit(2, out, status);
}

}  // namespace vumrecacq
