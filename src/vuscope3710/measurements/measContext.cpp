#include "measContext.h"

void measContext::connect(uint32_t fromId, uint32_t toId, int32_t key) {
    if (status != 0) return;
    registry.lookup(fromId)->addDependency(key, registry.lookup(toId));
}
