// Validates acquisition settings against the hardware traits, rounds the
// sample counts to whole clocks and fits the records into the acquisition
// memory. Keeps nothing but its copy of the traits; touches no hardware.
#pragma once

#include "vumrecacq/HWTraits.h"
#include "vumrecacq/SettingsCalculatorInterface.h"

namespace vumrecacq {

class SettingsCalculator final : public SettingsCalculatorInterface {
  public:
    explicit SettingsCalculator(const HWTraits& traits) : traits_(traits) {}

    void calculate(const AcquisitionSettings& in, bool validate, AcquisitionSettings& out,
                   HWSettings& hw) override;
    bool calculateExtended(const AcquisitionSettings& in, bool validate, AcquisitionSettings& out,
                           HWSettingsExtended& hw) override;

  private:
    void checkCapabilities(const AcquisitionSettings& in) const;
    void validateSampleCounts(const AcquisitionSettings& in) const;
    void validateImmediateTriggers(const AcquisitionSettings& in, uint64_t post) const;
    static void validateGrantTimes(const AcquisitionSettings& in);
    MemoryLayout computeMemoryLayout(const AcquisitionSettings& in, uint64_t records,
                                     uint64_t samples, uint64_t roundedPretrigger,
                                     bool validate) const;

    HWTraits traits_;
};

}  // namespace vumrecacq
