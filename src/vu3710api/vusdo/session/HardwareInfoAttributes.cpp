/*
 * Binds each attribute to a lambda that queries the device when it is run. The lambdas capture the
 * hardware pointer by value, without owning it, so the hardware must outlive the attributes. Two
 * of the readings go through helpers that convert them to long, since that is the type their
 * attributes carry.
 */
#include "vusdo/session/HardwareInfoAttributes.h"

#include <boost/numeric/conversion/cast.hpp>

namespace vusdo {
namespace {

// A memory size above the signed range fails the read (positive overflow).
long onboardMemorySize(HardwareInterface* hardware) {
    // A size that does not fit throws boost::numeric::positive_overflow instead of turning into a
    // wrong, possibly negative number.
    return boost::numeric_cast<long>(hardware->getHardwareTraits());
}

// The count wraps into the signed range unchecked.
long datapathStatus(HardwareInterface* hardware) {
    return static_cast<long>(hardware->readDatapathStatus());
}

}  // namespace

HardwareInfoAttributes::HardwareInfoAttributes(atat::AttributeRegistry& registry,
                                               HardwareInterface* hardware)
    : deviceTemperature_(kDeviceTemperature, registry,
                         [hardware] { return hardware->readTemperature(); }),
      onboardMemorySize_(kOnboardMemorySize, registry,
                         [hardware] { return onboardMemorySize(hardware); }),
      datapathStatus_(kDatapathStatus, registry, [hardware] { return datapathStatus(hardware); }),
      pllLockStatus_(kPllLockStatus, registry, [hardware] { return hardware->isPllLocked(); }),
      firmwareRevision_(kFirmwareRevision, registry,
                        [hardware] { return hardware->getDeviceInformation(); }),
      lockstepAlignmentRequired_(kLockstepAlignmentRequired, registry,
                                 [hardware] { return hardware->hasPendingChanges(); }) {}

HardwareInfoAttributes::~HardwareInfoAttributes() = default;

}  // namespace vusdo
