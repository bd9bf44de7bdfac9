/*
 * Validates the requested record count, publishes it, and then lets the hardware work out the
 * limits and the samples it would really acquire. If the request fits, the acquired samples are
 * split into the two Lockstep outputs; otherwise an error carries both limits to the user. The
 * order matters: the count must be coerced and published before the hardware is asked, because the
 * calculation uses the coerced count.
 */
#include "vusdo/builders/MemoryVerificationBuilder.h"

#include <cstdint>
#include <utility>

#include "codes/DeviceStatusCodes.h"
#include "vusdo/builders/CoercionCodes.h"
#include "vusdo/builders/CoercionError.h"
#include "vusdo/builders/NumericCast.h"

namespace vusdo {

namespace {

constexpr const char* kSource = "vusdo/builders/HorizontalBuilders";

}  // namespace

MemoryVerificationBuilder::MemoryVerificationBuilder(midt::Dependency& root,
                                                     HardwareInterface& hardware,
                                                     const Wiring& wiring)
    : BuilderBase(root, "MemoryVerificationBuilder"),
      hardware(&hardware),
      recordLength(self, wiring.recordLength),
      pretriggerSamples(self, wiring.pretriggerSamples),
      allowMoreRecordsThanMemory(self, wiring.allowMoreRecordsThanMemory),
      recordPadding(self, wiring.recordPadding),
      interleaveFactor(self, wiring.interleaveFactor),
      binarySampleWidth(self, wiring.binarySampleWidth),
      numberOfRecordsAttribute(self, wiring.numberOfRecordsAttribute),
      numberOfRecords(self, wiring.numberOfRecords),
      lockstepPretriggerSamples(self, wiring.lockstepPretriggerSamples),
      lockstepPosttriggerSamples(self, wiring.lockstepPosttriggerSamples) {}

void MemoryVerificationBuilder::resolve() {
    const long desired = numberOfRecordsAttribute.getDesired();
    // The smallest accepted count is 1. The raise has to leave the method, since the code below
    // relies on a positive count.
    if (desired < 1) {
        raiseInvalidValue(kSource, 85, [&](vuerr::ElaborationList& list) {
            list.addAttributeInfo(numberOfRecordsAttribute)
                .addUsageInt64("kUsageTypeInvalidValue", desired)
                .addUsageInt32("kUsageTypeValMustBeGreaterThan", 0);
        });
    }
    numberOfRecordsAttribute.setCoerced(desired);
    // The count is read back after coercion, and this value, not the desired one, is published and
    // checked.
    const long coerced = numberOfRecordsAttribute.getCoerced();
    const uint64_t records = toUInt64(coerced);
    numberOfRecords.set(records);

    const long length = recordLength.getCoerced();
    // The hardware call fills these four. Because they start at 0, limits that were left unfilled
    // would count as not fitting for a count of 1 or more.
    uint64_t maxSamples = 0;
    uint64_t maxRecords = 0;
    uint64_t acquiredSamples = 0;
    uint64_t acquiredPretrigger = 0;
    hardware->calculateSettings(records, pretriggerSamples.get(), static_cast<uint64_t>(length),
                                interleaveFactor.get(), recordPadding.get(),
                                binarySampleWidth.get(), maxSamples, maxRecords, acquiredSamples,
                                acquiredPretrigger);

    // If more records than memory are allowed, one record that fits is enough, and the length is
    // not compared here. Otherwise both limits apply: 10 records with maxRecords 4 pass only in
    // the first case. The length is signed and maxSamples unsigned, hence the comparison by value.
    const bool fits = allowMoreRecordsThanMemory.get()
                          ? maxRecords != 0
                          : std::cmp_less_equal(length, maxSamples) && records <= maxRecords;
    if (fits) {
        lockstepPretriggerSamples.set(acquiredPretrigger);
        // The subtraction is unsigned, so the pretrigger part must not exceed the total. With 1024
        // samples acquired, 256 of them pretrigger, the outputs are 256 and 768.
        lockstepPosttriggerSamples.set(acquiredSamples - acquiredPretrigger);
        return;
    }
    raiseCoercionError(vucodes::kRecordTooLarge, kSource, 119,
                       [&](vuerr::ElaborationList& list) {
                           // Two groups follow, each opened by an empty entry: the length with its
                           // maximum for this count, then the count with its maximum for this
                           // length.
                           list.addEmpty()
                               .addAttributeInfo(recordLength)
                               .addUsageInt64("kUsageTypeCoercedValue", length)
                               .addUsageUInt64("kUsageTypeMaxSampsPerChanGivenNumRecs", maxSamples)
                               .addEmpty()
                               .addAttributeInfo(numberOfRecordsAttribute)
                               .addUsageInt64("kUsageTypeInvalidValue", desired)
                               .addUsageInt64("kUsageTypeCoercedValue", coerced)
                               .addUsageUInt64("kUsageTypeMaxNumRecsGivenRecSize", maxRecords);
                       });
}

}  // namespace vusdo
