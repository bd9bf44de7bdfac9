// The environment's language name and the length-prefixed text compare.
#include <cstring>
#include <mutex>

#include "vu_standin_fork_mutex.h"
#include "wsrt_standin.h"

namespace {

struct LanguageName {
    std::mutex lock;
    uint8_t text[256] = {7, 'E', 'n', 'g', 'l', 'i', 's', 'h'};
};

LanguageName& language() {
    static LanguageName instance;
    return instance;
}

std::mutex& languageLock() {
    return language().lock;
}

// Held across a fork (joined as the library loads, left as it is unloaded).
[[maybe_unused]] const vu_standin_fork::HeldAcrossFork<languageLock>::Joined forkHandlersJoined;

}  // namespace

extern "C" {

const uint8_t* GetLangStr(void) {
    return language().text;
}

int32_t PStrCmp(const uint8_t* a, const uint8_t* b) {
    const size_t lengthA = a[0];
    const size_t lengthB = b[0];
    const int order = std::memcmp(a + 1, b + 1, lengthA < lengthB ? lengthA : lengthB);
    if (order != 0) return order;
    return static_cast<int32_t>(lengthA) - static_cast<int32_t>(lengthB);
}

void WsStandIn_SetLanguage(const char* name) {
    std::lock_guard<std::mutex> hold(language().lock);
    const size_t length = name == nullptr ? 0 : std::strlen(name);
    const size_t kept = length > 255 ? 255 : length;
    language().text[0] = static_cast<uint8_t>(kept);
    if (kept > 0) std::memcpy(language().text + 1, name, kept);
}

}  // extern "C"
