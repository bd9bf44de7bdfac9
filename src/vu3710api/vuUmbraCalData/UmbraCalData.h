// One device's calibration data: the factory, external and self calibration
// records read from the device's blobs, and the answers the configuration and
// synchronisation code ask of them. Complete after construction, then only read.
#pragma once

#include <cstdint>

#include "hsaiCommon/GainOffset.h"
#include "hsaiCommon/iHsaiSyncCalData.h"
#include "hsaiKestrel/AdcCoreOffsets.h"
#include "hsaiKestrel/ChannelSettings.h"
#include "hsaiKestrel/EqualizationFilter.h"
#include "hsaiKestrel/InterleavingOffsetCorrectionConfiguration.h"
#include "vuUmbraCalData/LoadRecordFromBlob.h"

namespace vuUmbraCalData {

class UmbraCalData : public hsaiCommon::iHsaiSyncCalData {
  public:
    // Each blob is read whole; a record without a blob is the fallback record,
    // on which every query fails.
    explicit UmbraCalData(CalBlob factoryBlob);
    UmbraCalData(CalBlob factoryBlob, CalBlob externalBlob);
    UmbraCalData(CalBlob factoryBlob, CalBlob externalBlob, CalBlob selfBlob);
    ~UmbraCalData() override;
    UmbraCalData(const UmbraCalData&) = delete;
    UmbraCalData& operator=(const UmbraCalData&) = delete;

    // The TDC calibration polynomial at count x step.
    double evaluateTdcCalibration(uint32_t count, double step) const override;
    // Wraps currentPosition + requestedAdjustment into [-period/2, period/2],
    // stores the adjustment that wrap applies (when appliedAdjustment is not
    // null) and returns the phase DAC code of the wrapped position.
    uint32_t computePhaseDacCode(double* appliedAdjustment, double currentPosition,
                                 double requestedAdjustment, double period) const override;
    uint16_t getTimebaseCalCode() const override;

    // Per-configuration values for a channel's settings.
    uint8_t getVarnBandwidthCode(const hsaiKestrel::ChannelSettings& settings) const;
    uint16_t getVarnAcDacCode(const hsaiKestrel::ChannelSettings& settings) const;
    hsaiCommon::GainOffset getOffsetDacGainOffset(
        const hsaiKestrel::ChannelSettings& settings) const;
    hsaiCommon::GainOffset getSelfCalGainOffset(const hsaiKestrel::ChannelSettings& settings) const;
    hsaiKestrel::AdcCoreOffsets getAdcCoreOffsets(
        const hsaiKestrel::ChannelSettings& settings) const;
    hsaiKestrel::EqualizationFilter getEqualizationFilter(
        const hsaiKestrel::ChannelSettings& settings) const;

    // Whole-device values.
    hsaiKestrel::InterleavingOffsetCorrectionConfiguration getInterleavingOffsetCorrection() const;
    uint32_t getFactoryCalMapRevision() const { return factory.header.revisionInfo.revision; }
    uint32_t getExternalCalMapRevision() const { return external.header.revisionInfo.revision; }
    uint32_t getSelfCalMapRevision() const { return self.header.revisionInfo.revision; }

    const FactoryCalData& factoryRecord() const { return factory; }
    const ExternalCalData& externalRecord() const { return external; }
    const SelfCalData& selfRecord() const { return self; }

  private:
    FactoryCalData factory;
    ExternalCalData external;
    SelfCalData self;
};

}  // namespace vuUmbraCalData
