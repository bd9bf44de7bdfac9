// What the device needs of a timebase adjustment: shifting its sample clock
// finely (a phase within one period) or coarsely (whole clock steps).
#pragma once

#include <cstdint>

namespace vusyncidl {

class AdjustmentPrimitiveInterface {
  public:
    virtual ~AdjustmentPrimitiveInterface() = default;
    // Sets (absolute) or moves the phase by value seconds; the change actually
    // applied goes to appliedA and appliedB, false to flag, on success only.
    virtual void applyFineAdjustment(bool absolute, double* appliedA, double* appliedB, bool* flag,
                                     double value) = 0;
    // Moves the sample clock by steps; steps to appliedA and appliedB, false
    // to flag, on success only.
    virtual void applyCoarseAdjustment(int32_t steps, bool absolute, int32_t* appliedA,
                                       int32_t* appliedB, bool* flag) = 0;
};

}  // namespace vusyncidl
