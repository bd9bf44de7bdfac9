/*
 * Passes the two pulse counts and the enable and reset bits to setField, which updates the shadow,
 * writes the register if needed and reports a failure.
 */
#include "vuDavuvFPGA_cpp/ProbeCompensationSubsystem.h"

namespace vuDavuvFPGA {

namespace {
constexpr const char* kFile = "vuDavuvFPGA_cpp/ProbeCompensationSubsystem";
using Map = ProbeCompensationSubsystem_regmap::tProbeCompensationSubsystem;
}  // namespace

void ProbeCompensationSubsystem::setField(const arm::FieldRef& field, uint64_t value) {
    Status status;
    // The write is not forced, so repeating a setting causes no bus write.
    map_.setAndWrite(field, value, false, status);
    Status::throwOnError(status);
}

void ProbeCompensationSubsystem::setHighCount(uint16_t count) {
    // Checked ahead of setField, so a refused count never reaches the shadow.
    if (count == 0) softwareFault(kFile, __LINE__);
    setField(Map::kCounts_High, count);
}

void ProbeCompensationSubsystem::setLowCount(uint16_t count) {
    if (count == 0) softwareFault(kFile, __LINE__);
    setField(Map::kCounts_Low, count);
}

void ProbeCompensationSubsystem::setEnabled(bool enabled) { setField(Map::kControl_Enable, enabled); }

void ProbeCompensationSubsystem::setReset(bool reset) { setField(Map::kControl_Reset, reset); }

}  // namespace vuDavuvFPGA
