// Who hands out the engine settings and who keeps a copy of them.
#pragma once

#include "vumrecacq/HWSettings.h"

namespace vumrecacq {

class SettingProviderInterface {
  public:
    virtual void getSettings(HWSettings& out) = 0;
    virtual void getSettingsExtended(HWSettingsExtended& out) = 0;
    virtual ~SettingProviderInterface() = default;
};

class SettingReceiverInterface {
  public:
    virtual void receiveSettings(const HWSettings& settings) = 0;
    virtual void receiveSettingsExtended(const HWSettingsExtended& settings) = 0;
    virtual ~SettingReceiverInterface() = default;
};

}  // namespace vumrecacq
