// Every settable, read-only and fetch attribute of one scope session, grouped
// into group records and one record per channel. Each attribute enters the
// session's registry while it is built and leaves it while it is destroyed;
// a failing construction destroys what it built, in reverse order, and passes
// the error on. The members are public: the device expert wires them into
// the dependency graph.
#pragma once

#include <cstdint>

#include "atat/attributes/AttributeRegistry.h"
#include "vusdo/session/ChannelAttributeList.h"
#include "vusdo/session/DeviceAttributeGroups.h"
#include "vusdo/session/DeviceDefaults.h"

namespace vusdo {

class HardwareInterface;
class MappedSetterPolicies;
class SessionAccessPolicies;

class DeviceAttributeSet {
  public:
    // Neither the registry, the policy blocks nor the hardware is owned; all
    // must outlive the set. The defaults are read during construction only.
    // An identifier already in the registry fails with its add status.
    DeviceAttributeSet(atat::AttributeRegistry& registry, SessionAccessPolicies& policies,
                       MappedSetterPolicies& mappedPolicies, int32_t channelCount,
                       const DeviceDefaults& defaults, HardwareInterface* hardware);
    DeviceAttributeSet(const DeviceAttributeSet&) = delete;
    DeviceAttributeSet& operator=(const DeviceAttributeSet&) = delete;
    ~DeviceAttributeSet();

    // In the order of construction.
    int32_t channelCount;
    FetchAttributes fetch;
    HorizontalAttributes horizontal;
    TriggerAttributes trigger;
    TvTriggerAttributes tvTrigger;
    SampleClockOffsetAttributes sampleClockOffset;
    SyncLibraryAttributes syncLibrary;
    SyncLibraryClockAttributes syncLibraryClock;
    AlignmentAttributes alignment;
    AcquisitionAttributes acquisition;
    // Filled last, after every session-wide group, one record per channel.
    ChannelAttributeList channels;
    MiscellaneousAttributes miscellaneous;
    ClockingAttributes clocking;
    PeerToPeerAttributes peerToPeer;
    RisAttributes ris;
    StartTriggerSourceAttributes startTriggerSource;
    ExportedTerminalAttributes exportedTerminals;
    TerminalNameAttributes terminalNames;
};

}  // namespace vusdo
