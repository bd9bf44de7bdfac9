/*
 * Finds the subsystem a register map belongs to and refuses it if the versions do not fit.
 * bindMapAddressSpace chains the steps: look up, check, throw. Status errors become exceptions at
 * each step, so a caller that gets a reference back has a space whose versions fit.
 */
#include "vuifw/MapBinding.h"

#include "codes/DeviceStatusCodes.h"
#include "support/vuapal/ApalStatus.h"
#include "vuifw/Context.h"

namespace vuifw {

VersionFit checkMapVersion(Context& addressSpace, uint16_t mapVersion,
                           uint16_t mapOldestCompatible) {
    nVUAPALS100::tStatus status;
    VersionFit fit;
    addressSpace.checkVersion(mapVersion, mapOldestCompatible, false, &fit.targetTooOld,
                              &fit.targetTooNew, status);
    nVUAPALS100::tStatus::throwOnError(status);
    return fit;
}

void throwOnVersionMismatch(const VersionFit& fit, const char* source, uint32_t line) {
    if (fit.fits()) return;
    // Too old wins if both flags are set, here and in the code chosen below, so text and code
    // agree.
    const char* text = fit.targetTooOld ? kTargetTooOldText : kTargetTooNewText;
    vucodes::raise(fit.targetTooOld ? vucodes::kAddressSpaceTooOld : vucodes::kAddressSpaceTooNew,
                   source, line, [text](vuxlator::json1::OrderedDataWriter& writer) {
                       writer.addStringMember(nullptr, text);
                   });
}

Context& bindMapAddressSpace(Context& parent, uint16_t id, uint8_t instance, uint16_t mapVersion,
                             uint16_t mapOldestCompatible, const char* source, uint32_t line) {
    nVUAPALS100::tStatus status;
    Context* found = parent.findSubsystem(id, instance, status);
    // Must come before found is dereferenced, since a failed lookup yields no usable context.
    nVUAPALS100::tStatus::throwOnError(status);
    throwOnVersionMismatch(checkMapVersion(*found, mapVersion, mapOldestCompatible), source, line);
    return *found;
}

}  // namespace vuifw
