// Test helper: a scope session on the recording hardware (or any other),
// put together with a small expert behind SessionExpertInterface the way the
// device session does it (the expert is handed to the state delegate last).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "vu3710api/vusdo/hardware/RecordingHardware.h"
#include "vu3710api/vusdo/session/SessionTestDoubles.h"
#include "vusdo/session/DavuvSession.h"

namespace session_test {

// Fetch parameters of `records` records of `samples` samples on the channels of mask.
inline vusdo::FetchParameters fetchParameters(uint32_t mask, uint64_t firstRecord,
                                              uint64_t records, uint64_t samples,
                                              vusdo::FetchDataType type =
                                                  vusdo::FetchDataType::Int16) {
    vusdo::FetchParameters p;
    p.samplesPerRecord = samples;
    p.firstRecord = firstRecord;
    p.numberOfRecords = records;
    p.channels = vusdo::ChannelSet(mask);
    p.dataType = type;
    p.relativeTo = vusdo::FetchRelativeTo::Start;
    p.numberOfChannels = static_cast<uint32_t>(p.channels.count());
    p.decimatedSampleRate = 1e8;
    p.binarySampleWidth = 16;
    p.scaling.assign(2, {1.0, 0.0});
    return p;
}

template <typename Hardware>
struct SessionWith {
    explicit SessionWith(std::shared_ptr<Hardware> device)
        : hardware(std::move(device)),
          session(hardware, nullptr, distinctDeviceDefaults(), "SimDev1", "Dev1", 7) {
        session.stateDelegate().setExpert(expert);
    }

    std::shared_ptr<Hardware> hardware;
    TestExpert expert;
    vusdo::DavuvSession session;

    template <typename T>
    iattr::PublicAPIAttributeInterface<T>& attribute(int32_t identifier, const char* channel = "") {
        return session.registry().getPublicAPIAttribute<T>(identifier, channel);
    }
    // Enables channels 0 and 1, which the fetches of the test expert's
    // parameters read: a fetch refuses a channel that is not enabled.
    void enableChannels() {
        for (const char* channel : {"0", "1"}) attribute<bool>(1250005, channel).setValue(true);
    }
};

struct RecordingSession : SessionWith<hardware_test::RecordingHardware> {
    RecordingSession() : SessionWith(std::make_shared<hardware_test::RecordingHardware>()) {}
};

}  // namespace session_test
