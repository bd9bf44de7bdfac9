// The values in force (coerced) of the settings an acquisition's samples
// depend on, as they were when it was initiated: every row of the device
// attribute table whose samples column says Yes, session-wide and of each
// channel (an engine option such as the cache is none). The settings are
// looked up once, when the list is built; keeping and comparing them reads
// the attributes' coerced values only. The channels enabled are also kept as
// one set, which a question about a channel of the acquisition reads.
#pragma once

#include <memory>
#include <vector>

#include "vusdo/expert/ChannelSet.h"

namespace atat {
template <typename T>
class Attribute;
}  // namespace atat

namespace vusdo {

class DeviceAttributeSet;

class AcquisitionSettings {
  public:
    // The attribute set is not owned and must outlive the list.
    explicit AcquisitionSettings(DeviceAttributeSet& attributes);
    AcquisitionSettings(const AcquisitionSettings&) = delete;
    AcquisitionSettings& operator=(const AcquisitionSettings&) = delete;
    ~AcquisitionSettings();

    // Takes every setting's value in force (a failure, no memory for a
    // text, leaves the list partly taken: what it kept then counts for
    // nothing).
    void keep();
    // True when every setting's value in force is the one kept last (before
    // any keep: the settings' defaults). Exact comparison: -0.0 equals +0.0,
    // a NaN is never equal.
    bool unchanged() const;

    // The channels enabled (coerced) when the settings were kept last
    // (before any keep: those enabled by default).
    const ChannelSet& enabledChannels() const noexcept { return enabledChannels_; }

    size_t size() const noexcept { return settings_.size(); }

  private:
    class Setting;
    template <typename T>
    class TypedSetting;
    template <typename Attribute>
    void add(Attribute& attribute);
    template <typename Group>
    void addRows(Group& group);

    // The channels' enables in channel order, and the set they gave.
    ChannelSet enabledOf(bool coerced) const;

    std::vector<std::unique_ptr<Setting>> settings_;
    std::vector<const atat::Attribute<bool>*> channelEnables_;
    ChannelSet enabledChannels_;
};

}  // namespace vusdo
