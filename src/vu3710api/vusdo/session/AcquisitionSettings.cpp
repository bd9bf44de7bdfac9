/*
 * Flattens the device attribute table into one list of type-erased entries, each pairing an
 * attribute with a copy of its value. The constructor walks the groups through addRows, which the
 * macros below generate from the table, so a row's samples column alone decides whether it is
 * compared. keep() refreshes the copies and unchanged() tests the attributes against them. The
 * channel enables are also held as plain pointers, from which the kept set is rebuilt.
 */
#include "vusdo/session/AcquisitionSettings.h"

#include "atat/attributes/Attribute.h"
#include "vusdo/session/DeviceAttributeSet.h"

namespace vusdo {

class AcquisitionSettings::Setting {
  public:
    virtual ~Setting() = default;
    virtual void keep() = 0;
    virtual bool unchanged() const = 0;
};

template <typename T>
class AcquisitionSettings::TypedSetting final : public Setting {
  public:
    // Starting from the default gives unchanged() something to compare with before the first
    // keep().
    explicit TypedSetting(const atat::Attribute<T>& attribute)
        : attribute_(&attribute), kept_(attribute.getDefault()) {}
    void keep() override { kept_ = attribute_->getCoerced(); }
    bool unchanged() const override { return attribute_->getCoerced() == kept_; }

  private:
    const atat::Attribute<T>* attribute_;
    T kept_;
};

template <typename Attribute>
void AcquisitionSettings::add(Attribute& attribute) {
    // The value type is taken from what the wrapper's getCoerced() returns, so a table row needs
    // no type passed here.
    auto& typed = attribute.getWrapper();
    using T = decltype(typed.getCoerced());
    settings_.push_back(std::make_unique<TypedSetting<T>>(typed));
}

// The rows of a group list whose samples column says Yes.
#define VU_ACQUISITION_SETTING_Yes(member) add(group.member);
#define VU_ACQUISITION_SETTING_No(member)
#define VU_ACQUISITION_SETTING_ROW(member, id, constant, T, kind, samples, value) \
    VU_ACQUISITION_SETTING_##samples(member)

// One addRows for each group record of the table.
#define VU_ACQUISITION_SETTING_GROUP(record, list, scope) \
    template <>                                           \
    void AcquisitionSettings::addRows(record& group) {    \
        static_cast<void>(group);                         \
        list(VU_ACQUISITION_SETTING_ROW)                  \
    }
// The specialisations must stand before the constructor, whose calls would otherwise instantiate
// the undefined template first. A group without a Yes row gets an empty body.
VU_DEVICE_ATTRIBUTE_GROUPS(VU_ACQUISITION_SETTING_GROUP)
#undef VU_ACQUISITION_SETTING_GROUP
#undef VU_ACQUISITION_SETTING_ROW
#undef VU_ACQUISITION_SETTING_Yes
#undef VU_ACQUISITION_SETTING_No

AcquisitionSettings::AcquisitionSettings(DeviceAttributeSet& attributes) {
    addRows(attributes.fetch);
    addRows(attributes.horizontal);
    addRows(attributes.trigger);
    addRows(attributes.tvTrigger);
    addRows(attributes.sampleClockOffset);
    addRows(attributes.syncLibrary);
    addRows(attributes.syncLibraryClock);
    addRows(attributes.alignment);
    addRows(attributes.acquisition);
    addRows(attributes.miscellaneous);
    addRows(attributes.clocking);
    addRows(attributes.peerToPeer);
    addRows(attributes.ris);
    addRows(attributes.startTriggerSource);
    addRows(attributes.exportedTerminals);
    addRows(attributes.terminalNames);
    for (size_t channel = 0; channel < attributes.channels.size(); ++channel) {
        addRows(attributes.channels[channel]);
        channelEnables_.push_back(&attributes.channels[channel].channelEnabled.getWrapper());
    }
    // Defaults here, to agree with the defaults the entries start from.
    enabledChannels_ = enabledOf(false);
}

ChannelSet AcquisitionSettings::enabledOf(bool coerced) const {
    ChannelSet enabled;
    for (size_t channel = 0; channel < channelEnables_.size() && channel < enabled.size(); ++channel) {
        const atat::Attribute<bool>& enable = *channelEnables_[channel];
        enabled[channel] = coerced ? enable.getCoerced() : enable.getDefault();
    }
    return enabled;
}

// Defined here because Setting is incomplete in the header and unique_ptr needs the whole type to
// delete it.
AcquisitionSettings::~AcquisitionSettings() = default;

void AcquisitionSettings::keep() {
    for (const std::unique_ptr<Setting>& setting : settings_) setting->keep();
    // Runs last, so a setting that throws leaves the set of the previous keep.
    enabledChannels_ = enabledOf(true);
}

bool AcquisitionSettings::unchanged() const {
    for (const std::unique_ptr<Setting>& setting : settings_) {
        if (!setting->unchanged()) return false;
    }
    return true;
}

}  // namespace vusdo
