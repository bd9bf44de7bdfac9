// Handles of the runtime stand-in: malloc-backed blocks that move on every
// resize, so that a block address kept across a resize shows as a use after
// free under the sanitizers.
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "vu_standin_fork_mutex.h"
#include "wsrt_standin.h"

namespace {

struct Faults {
    std::mutex lock;
    int newHandleCountdown = 0;
    int setSizeCountdown = 0;
    int liveHandles = 0;
};

Faults& faults() {
    static Faults instance;
    return instance;
}

std::mutex& faultsLock() {
    return faults().lock;
}

// Held across a fork (joined as the library loads, left as it is unloaded).
[[maybe_unused]] const vu_standin_fork::HeldAcrossFork<faultsLock>::Joined forkHandlersJoined;

// True when the armed countdown reaches this call.
bool takeFault(int& countdown) {
    if (countdown <= 0) return false;
    return --countdown == 0;
}

// Each handle carries its size in front of the block address it points to.
struct HandleCell {
    uint8_t* block;
    size_t size;
};

HandleCell* cellOf(WsHandle handle) {
    return reinterpret_cast<HandleCell*>(handle);
}

}  // namespace

extern "C" {

WsHandle DSNewHandle(size_t size) {
    {
        std::lock_guard<std::mutex> hold(faults().lock);
        if (takeFault(faults().newHandleCountdown)) return nullptr;
    }
    auto* cell = static_cast<HandleCell*>(std::malloc(sizeof(HandleCell)));
    if (cell == nullptr) return nullptr;
    cell->block = static_cast<uint8_t*>(std::calloc(size == 0 ? 1 : size, 1));
    if (cell->block == nullptr) {
        std::free(cell);
        return nullptr;
    }
    cell->size = size;
    std::lock_guard<std::mutex> hold(faults().lock);
    ++faults().liveHandles;
    return &cell->block;
}

int32_t DSSetHandleSize(WsHandle handle, size_t size) {
    if (handle == nullptr) return WS_STANDIN_MEMORY_FULL;
    {
        std::lock_guard<std::mutex> hold(faults().lock);
        if (takeFault(faults().setSizeCountdown)) return WS_STANDIN_MEMORY_FULL;
    }
    HandleCell* cell = cellOf(handle);
    auto* moved = static_cast<uint8_t*>(std::calloc(size == 0 ? 1 : size, 1));
    if (moved == nullptr) return WS_STANDIN_MEMORY_FULL;
    std::memcpy(moved, cell->block, cell->size < size ? cell->size : size);
    std::free(cell->block);
    cell->block = moved;
    cell->size = size;
    return 0;
}

size_t DSGetHandleSize(WsHandle handle) {
    return handle == nullptr ? 0 : cellOf(handle)->size;
}

int32_t DSDisposeHandle(WsHandle handle) {
    if (handle == nullptr) return WS_STANDIN_MEMORY_FULL;
    HandleCell* cell = cellOf(handle);
    std::free(cell->block);
    std::free(cell);
    std::lock_guard<std::mutex> hold(faults().lock);
    --faults().liveHandles;
    return 0;
}

void WsStandIn_FailNthNewHandle(int n) {
    std::lock_guard<std::mutex> hold(faults().lock);
    faults().newHandleCountdown = n;
}

void WsStandIn_FailNthSetHandleSize(int n) {
    std::lock_guard<std::mutex> hold(faults().lock);
    faults().setSizeCountdown = n;
}

int WsStandIn_LiveHandles(void) {
    std::lock_guard<std::mutex> hold(faults().lock);
    return faults().liveHandles;
}

}  // extern "C"
