#include "miivi/session/LanguageAccessor.h"

#include "miivi/session/LoadTimeGuards.h"
#include "support/vuapal/NeverDestroyed.h"
#include "support/vumxl/HostLanguage.h"

namespace miivi {

LanguageAccessor::LanguageAccessor(SessionRegistryInterface<Session>& registry,
                                   int32_t defaultLanguage)
    : registry_(registry), defaultLanguage_(defaultLanguage) {
    nVUAPALS100::tStatus::throwOnError(lock_.creationStatus());
}

int32_t LanguageAccessor::languageFor(const IviWrapperInterface* wrapper) {
    const ViSession session = wrapper != nullptr ? wrapper->getSession() : 0;
    if (session != 0) {
        if (const auto found = registry_.find(session)) return found->getLanguage();
    }
    const ReadLock lock(lock_);
    return defaultLanguage_;
}

void LanguageAccessor::setDefaultLanguage(int32_t language) {
    const WriteLock lock(lock_);
    defaultLanguage_ = language;
}

SessionRegistryInterface<Session>& sessionRegistry() {
    const GuardedConstruction guard(sessionRegistryGuard());
    // Never destroyed, as the accessor (calls from exit handlers).
    static nVUAPAL000::NeverDestroyed<SessionRegistry<Session>> registry;
    return *registry;
}

LanguageAccessorInterface& languageAccessor() {
    const GuardedConstruction guard(languageAccessorGuard());
    // Never destroyed: an error report from an exit handler, or from a
    // thread still running while the process ends, still finds it.
    static nVUAPAL000::NeverDestroyed<LanguageAccessor> accessor(sessionRegistry(),
                                                                 vumxl::getHostLanguageIndex());
    return *accessor;
}

}  // namespace miivi
