// Turns acquisition settings into coerced settings and engine settings.
#pragma once

#include "vumrecacq/AcquisitionSettings.h"
#include "vumrecacq/HWSettings.h"

namespace vumrecacq {

class SettingsCalculatorInterface {
  public:
    virtual void calculate(const AcquisitionSettings& in, bool validate, AcquisitionSettings& out,
                           HWSettings& hw) = 0;
    // Returns the memory arbitration flag of in, which it copies into out and hw.
    virtual bool calculateExtended(const AcquisitionSettings& in, bool validate,
                                   AcquisitionSettings& out, HWSettingsExtended& hw) = 0;
    virtual ~SettingsCalculatorInterface() = default;
};

}  // namespace vumrecacq
