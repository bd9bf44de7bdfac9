/*
 * Folds the statuses of successive steps into one result. Callers stop at the first false from
 * add, since a later error would replace the stored one.
 */
#include "vuDavuvCommon/OperationSteps.h"

#include "vuDavuvCommon/Elaborations.h"

namespace vuscopecommon {

bool OperationSteps::add(ViStatus status, int elaboration, ViInt32 position) noexcept {
    if (status < 0) {
        error_ = status;
        record(status, elaboration, position);
        return false;
    }
    // A warning passed to keepWarning earlier also fills warning_, so later step warnings are then
    // neither kept nor recorded.
    if (status > 0 && warnings_ == Warnings::Keep && warning_ == 0) {
        warning_ = status;
        record(status, elaboration, position);
    }
    return true;
}

void OperationSteps::record(ViStatus status, int elaboration, ViInt32 position) const noexcept {
    if (elaboration == 0) return;
    const ViStatus secondary = position > 0 ? Ivi_ParamPositionError(position) : 0;
    vumxlDavuvElaborations::setErrorInfo(vi_, VI_FALSE, status, secondary,
                                         elaboration == kNoText ? 0 : elaboration);
}

}  // namespace vuscopecommon
