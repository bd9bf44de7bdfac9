// Test helpers of the Lockstep controllers: a registry holding the session
// attributes the synchronisation library reaches (with the session's codes),
// the alias table, and a reader of a status's code and context.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "atat/attributes/Attribute.h"
#include "atat/attributes/AttributeRegistry.h"
#include "support/PlatformTesting.h"
#include "vu3710api/atat/ErrorJson.h"
#include "vusdo/lockStep/AliasedAttributeMap.h"
#include "vusdo/session/AttributeEnumerations.h"

namespace lockstep_test {

// These literals are above INT32_MAX, so the casts make them negative, which marks them as errors
// in a status. The next two are handed to the registry below as its codes for a missing attribute
// and for a wrong type.
inline constexpr int32_t kInvalidValue = static_cast<int32_t>(0xBFFA0010u);
inline constexpr int32_t kNotFound = static_cast<int32_t>(0xBFFA000Cu);
inline constexpr int32_t kWrongType = static_cast<int32_t>(0xBFFA0014u);

// The status's code with its context read back (file, line, entries).
inline vutest::RaisedStatus readStatus(const vuerr::Status& status) {
    // Only reads the status. The JSON text is split into its parts by the shared parser, and
    // entryText turns each context entry into a string that a test can compare.
    return vutest::parseRaisedStatus(status.code, status.json, atat_test::entryText);
}

// A status holding an error already.
struct FailedStatus : vutest::OwnedStatus {
    // Any negative code would do, since code under test only looks at the sign; a positive one
    // would be a warning and would not stop a call.
    FailedStatus() { code = -1; }
};

// A new attribute needs three changes: a member, an initializer, and a place in the list of the
// constructor. Without the last one it compiles, but a lookup through the registry does not find
// it.
class SessionAttributes {
  public:
    SessionAttributes()
        : registry(kNotFound, kWrongType, static_cast<int32_t>(0xBFFA4001u)),
          timebaseSource(1150087, "", false, "VAL_NO_SOURCE"),
          referenceClockRate(1150090, "", false, 10e6),
          inputClockSource(1150002, "", false, "VAL_NO_SOURCE"),
          timebaseRate(1150088, "", false, 250e6),
          armSource(1150053, "", false, "VAL_NO_SOURCE"),
          triggerType(1250012, "", false, vusdo::TriggerType(1001)),
          triggerSource(1250013, "", false, "VAL_IMMEDIATE"),
          syncPulseSource(1150007, "", false, "VAL_NO_SOURCE"),
          absoluteOffset(1150374, "", false, 0.0),
          coarseStep(12380, "", false, 0.0),
          coarseCount(10706, "", false, 2.0),
          enabled(1250099, "", false, false),
          records(1250100, "", false, 0u),
          memory(1250101, "", false, 0ul),
          channelRange(1250103, "0", false, 1.0) {
        // The attributes are different template instances, so the list holds pointers to their
        // common base and one loop can register them all.
        for (iattr::AttributeBaseInterface* attribute : std::vector<iattr::AttributeBaseInterface*>{
                 &timebaseSource, &referenceClockRate, &inputClockSource, &timebaseRate, &armSource,
                 &triggerType, &triggerSource, &syncPulseSource, &absoluteOffset, &coarseStep,
                 &coarseCount, &enabled, &records, &memory, &channelRange}) {
            registry.add(*attribute);
        }
    }

    // Declared before the attributes, so it is built before them and destroyed after them.
    atat::AttributeRegistry registry;
    // The constructor adds nothing here, so a test that depends on an alias has to enter it
    // itself.
    AliasedAttributeMap aliases;
    atat::Attribute<std::string> timebaseSource;
    atat::Attribute<double> referenceClockRate;
    atat::Attribute<std::string> inputClockSource;
    atat::Attribute<double> timebaseRate;
    atat::Attribute<std::string> armSource;
    atat::Attribute<vusdo::TriggerType> triggerType;
    atat::Attribute<std::string> triggerSource;
    atat::Attribute<std::string> syncPulseSource;
    atat::Attribute<double> absoluteOffset;
    atat::Attribute<double> coarseStep;
    atat::Attribute<double> coarseCount;
    atat::Attribute<bool> enabled;
    atat::Attribute<unsigned int> records;
    atat::Attribute<unsigned long> memory;
    // The one attribute registered for a named channel, "0"; a lookup has to give that name along
    // with the identifier.
    atat::Attribute<double> channelRange;
};

}  // namespace lockstep_test
