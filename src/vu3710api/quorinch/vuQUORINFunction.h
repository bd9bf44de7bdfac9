// The process-wide function tables that hand a session's Lockstep objects to
// the synchronisation library. Each entry checks the status first (nothing
// is called once it holds an error), reports a null context as -52005 and
// otherwise forwards to the object's operation; a getter's out-value becomes
// the entry's result. The group entry builds attribute-controller adaptors
// over the tables the library hands in, for the duration of one call.
#pragma once

#include "quorinch/LockstepFunctionTables.h"

namespace quorinch {

extern const LockstepAttributeControllerFunctions kAttributeControllerFunctions;
extern const LockstepControllerFunctions kControllerFunctions;
extern const LockstepDriverClientFunctions kDriverClientFunctions;
extern const LockstepAdjustmentFunctions kAdjustmentFunctions;
extern const LockstepTimestampAdjusterFunctions kTimestampAdjusterFunctions;
extern const LockstepSessionHookFunctions kSessionHookFunctions;
extern const LockstepGroupHookFunctions kGroupHookFunctions;

}  // namespace quorinch
