// What the status processor keeps per record slot and what it reports about
// a record and about the acquisition as a whole.
#pragma once

#include <cstdint>

namespace vumrecacq {

struct RecordStatusEntry {
    uint64_t slotBaseWords = 0;
    bool triggerCorrectionReceived = false;
    uint64_t triggerPosition = 0;
    bool complete = false;
    uint64_t samplesWritten = 0;
    uint64_t readPosition = 0;
    uint64_t startAddress = 0;
    int64_t firstSampleOffset = 0;
    uint64_t firstAvailableSample = 0;
    uint64_t lastSampleIndex = 0;
    uint32_t triggerCorrection = 0;
    uint8_t timestampWordCount = 0;
    uint64_t pretriggerCount = 0;
    uint64_t posttriggerCount = 0;
};

enum RecordState : uint32_t {
    kPending = 0,
    kAcquiring = 1,
    kAcquired = 2,
    kOverwritten = 3,
};

struct RecordInfo {
    uint32_t state = kPending;
    bool triggerCorrectionReceived = false;
    uint64_t triggerPosition = 0;
    int64_t firstSampleOffset = 0;
    uint64_t samplesWritten = 0;
    uint64_t readPosition = 0;
    uint64_t firstAvailableSample = 0;
    uint64_t lastSampleIndex = 0;
    // Filled by the caller: where the record's timestamp words go.
    uint64_t* timestampBuffer = nullptr;
    uint64_t timestampBufferSize = 0;
    uint64_t timestampWordsRequested = 0;
    uint64_t* timestampWordsReturned = nullptr;
};

struct AcquisitionStatus {
    bool dataOverflow = false;
    bool done = false;
    uint64_t recordsAcquired = 0;
    bool recordInProgress = false;
    bool triggerCorrectionReceived = false;
    uint64_t triggerPosition = 0;
    uint64_t samplesWritten = 0;
};

// Message types of the status FIFO (type word, then payload word).
enum RecordStatusMessage : uint32_t {
    kRequestStatus = 0,
    kTimestampWord = 1,
    kRecordStart = 2,
    kRecordEnd = 3,
    kTriggerAddress = 4,
    kWriteAddress = 5,
    kTriggerCorrection = 6,
    kRecordSize = 7,
    kLastIgnoredType = 17,
};

}  // namespace vumrecacq
