// Test doubles of the engine parts the fetch side talks to: a status
// processor that answers from scripted record states, and a command control
// that records the record data requests written to it.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <vector>

#include "vumrecacq/AcquisitionStatusProcessorInterface.h"
#include "vumrecacq/CommandControlInterface.h"
#include "vumrecacq/EngineErrors.h"

namespace vumrecacq_test {

// A test fills the public fields, hands the fake to the code under test and then reads back the
// counters. Only getRecordInfo plays a script. The other overrides return a field, record their
// arguments or do nothing, so getStatus leaves the caller's structure as it was passed in.
class FakeStatusProcessor : public vumrecacq::AcquisitionStatusProcessorInterface {
  public:
    // Answers of getRecordInfo, one per call; the last one repeats.
    std::deque<vumrecacq::RecordInfo> script;
    // Runs before every answer (a test advances its clock here).
    std::function<void()> onPoll;
    // Counts calls of getRecordInfo, including those made while the script is empty.
    int polls = 0;
    bool running = true;
    bool overflow = false;
    // The (wait, checkOverflow) pair of each waitForRequestStatus call, in call order.
    std::vector<std::pair<bool, bool>> requestStatusWaits;
    int32_t failRequestStatusWith = 0;

    void getStatus(bool, vumrecacq::AcquisitionStatus&) override {}
    // Copies the state fields one by one instead of assigning the whole structure, so the
    // timestamp buffer fields the caller set in info survive. With an empty script info stays
    // untouched. onPoll runs before the script is looked at, so it may still change the answer of
    // this very call.
    void getRecordInfo(uint64_t, bool, vumrecacq::RecordInfo& info) override {
        ++polls;
        if (onPoll) onPoll();
        if (script.empty()) return;
        info.state = script.front().state;
        info.triggerCorrectionReceived = script.front().triggerCorrectionReceived;
        info.triggerPosition = script.front().triggerPosition;
        info.firstSampleOffset = script.front().firstSampleOffset;
        info.samplesWritten = script.front().samplesWritten;
        info.readPosition = script.front().readPosition;
        info.firstAvailableSample = script.front().firstAvailableSample;
        info.lastSampleIndex = script.front().lastSampleIndex;
        // The last entry is kept: a script of A, B answers three calls with A, B, B.
        if (script.size() > 1) script.pop_front();
    }
    void getRecordTimestamps(uint64_t, uint64_t*, size_t, size_t* returned) override {
        if (returned != nullptr) *returned = 0;
    }
    void waitForRequestStatus(bool wait, bool checkOverflow) override {
        // Recorded before the failure is raised, so a failing call shows up in the list too.
        requestStatusWaits.emplace_back(wait, checkOverflow);
        if (failRequestStatusWith != 0)
            vumrecacq_errors::raise({failRequestStatusWith, "test"}, "test", 0, "request failed");
    }
    bool readDataOverflow() override { return overflow; }
    bool isRunning() override { return running; }
    void adjustReferenceTriggers(uint64_t, const int64_t*, size_t, int32_t) override {}
    void getReferenceTriggerCorrections(uint64_t, uint32_t, int32_t, int32_t*, size_t,
                                        size_t*) override {}
    void setWaitMode(int32_t) override {}
};

class FakeCommandControl : public vumrecacq::CommandControlInterface {
  public:
    std::vector<vumrecacq::RecordDataRequest> requests;
    // While this is nonzero, requestRecordData puts it into the status and records nothing.
    int64_t failWith = 0;

    void getHardwareTraits(vumrecacq::HWTraits&, bool, Status&) override {}
    void refreshSamplingTraits(Status&) override {}
    void refreshSampleFormatTraits(Status&) override {}
    void setSettings(const vumrecacq::HWSettings&, Status&) override {}
    void setRecordSettings(const vumrecacq::RecordSettings&, Status&) override {}
    void setSampleCounts(const vumrecacq::SampleCountSettings&, Status&) override {}
    void setImmediateTriggers(const vumrecacq::ImmediateTriggerSettings&, Status&) override {}
    void setMemoryArbitrationFlag(const bool&, Status&) override {}
    void setReadGrantTime(uint32_t, Status&) override {}
    void setWriteGrantTime(uint32_t, Status&) override {}
    void invalidateSampleCounts(Status&) override {}
    void commitAll(bool, Status&) override {}
    void commitRecordSettings(bool, Status&) override {}
    void commitSampleCounts(bool, Status&) override {}
    void commitImmediateTriggers(bool, Status&) override {}
    void commitMemoryArbitrationFlag(bool, Status&) override {}
    void commitReadGrantTime(bool, Status&) override {}
    void commitWriteGrantTime(bool, Status&) override {}
    void startAcquisition(Status&) override {}
    void resetEngine(Status&) override {}
    void stopAcquisition(Status&) override {}
    void requestStatusUpdate(Status&) override {}
    // Leaves a status that already holds an error alone and drops the request, so requests lists
    // just the commands that were accepted.
    void requestRecordData(const vumrecacq::RecordDataRequest& request, Status& status) override {
        if (status.isError()) return;
        if (failWith != 0) {
            status.setCode(failWith, "test", "command", 0);
            return;
        }
        requests.push_back(request);
    }
    // The assignment is also the return value: the bit reads as clear, and the result is false as
    // well.
    bool readStatusBit0(bool& out, Status&) override { return out = false; }
    bool readStatusBit2(bool& out, Status&) override { return out = false; }
};

}  // namespace vumrecacq_test
