/*
 * Links registered objects by key, finds steps by scanning, and enlists an object in the running
 * request before its first change.
 */
#include "measContext.h"

#include "baseMeas.h"

void measContext::connect(uint32_t fromId, uint32_t toId, int32_t key) {
    if (status != 0) return;
    registry.lookup(fromId)->addDependency(key, registry.lookup(toId));
}

bool measContext::isStep(const baseMeas* object) const {
    for (uint32_t i = 0; i < stepCount; ++i)
        if (steps[i].object == object) return true;
    return false;
}

bool measContext::aboutToChangeRunning(baseMeas* object) {
    if (!requestPending || object->isPending()) return true;
    // When this fails the object stays unlisted, its working state never having begun.
    if (!object->beginPendingOnce()) return false;
    // Within the room made for every object.
    pendingObjects.push_back(object);
    return true;
}
