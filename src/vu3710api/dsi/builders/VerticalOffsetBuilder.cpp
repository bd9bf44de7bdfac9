/*
 * Checks the desired offset against limits scaled by the probe attenuation, then writes the offset
 * as seen at the input. With a maximum of 5 and an attenuation of 10 the limits are ±50, and an
 * offset of 20 yields a setting of 2. The setting is written last, so a rejected offset leaves it
 * unset.
 */
#include "dsi/builders/VerticalOffsetBuilder.h"

#include <cstdint>

#include "codes/DeviceStatusCodes.h"
#include "dsi/builders/BuilderUtils.h"
#include "vusdo/builders/CoercionError.h"

namespace dsi {

namespace {


}  // namespace

VerticalOffsetBuilder::VerticalOffsetBuilder(
    midt::Dependency& root, midt::DesiredReaderAttributeRecruiterInterface<double>& offset,
    midt::CoercedReaderRecruiterInterface<double>& maximumOffset,
    midt::CoercedReaderRecruiterInterface<double>& probeAttenuation,
    midt::CoercedWriterRecruiterInterface<double>& offsetSetting)
    : BuilderBase(root, "OffsetBuilder"),
      offset(self, offset),
      maximumOffset(self, maximumOffset),
      probeAttenuation(self, probeAttenuation),
      offsetSetting(self, offsetSetting) {}

void VerticalOffsetBuilder::resolve() {
    const double attenuation = probeAttenuation.get();
    const double limit = maximumOffset.get() * attenuation;
    const double desired = offset.getDesired();

    auto raiseOutOfRange = [&](uint32_t line, double reportedLimit) {
        vusdo::raiseCoercionError(vucodes::kVerticalOffsetOutOfRange,
                                  "dsi/builders/VerticalOffsetBuilder", line,
                                  [&](vuerr::ElaborationList& list) {
                                      list.addAttributeInfo(offset)
                                          .addUsageDouble("kUsageTypeInvalidValue", desired)
                                          .addUsageDouble("kUsageTypeMaxValue", reportedLimit);
                                  });
    };
    // NaN makes both comparisons false and is left for checkFinite below, while an infinity beyond
    // a finite limit is already refused here as out of range.
    if (desired > limit) raiseOutOfRange(45, limit);
    // The bound that was crossed is reported with its sign, -50 in the example above.
    if (-limit > desired) raiseOutOfRange(53, -limit);
    checkFinite(offset, kErrorInvalidAttributeValue);
    offsetSetting.set(desired / attenuation);
}

}  // namespace dsi
