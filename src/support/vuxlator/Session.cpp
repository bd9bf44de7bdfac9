// Translation sessions and their translator cache.
#include "support/vuxlator/Session.h"

#include <cstring>
#include <new>

#include "support/status/LibraryIdentity.h"
#include "support/vuxlator/ContextJson.h"
#include "support/vuxlator/Registration.h"
#include "support/vuxlator/XlatorDebug.h"

namespace vuxlator {

// Finds a translator by name, creating it on first use, and runs its static or dynamic description
// function. getXlator asks the session's cache, then the local registry, then the manager, and
// turns to the exported create function when the manager cannot be bound. A new translator enters
// the cache with the deleter that suits how it was made: its own destroy function, or the
// manager's. The second kind needs the manager's functions and session handle, so cached
// translators have to be destroyed before the manager session ends.
void DestroyLocalXlator::destroy(Xlator* xlator) noexcept {
    if (xlator != nullptr && xlator->destroy != nullptr) xlator->destroy(xlator);
}

void DestroyExportedXlator::destroy(Xlator* xlator) noexcept {
    if (xlator != nullptr && session_.manager_.destroyXlator != nullptr)
        session_.manager_.destroyXlator(session_.managerSession_, xlator);
}

// The deleter is given the session itself, because the manager functions and the handle that it
// reads are filled in only later, by loadManager.
Session::Session() noexcept : destroyExported_(*this) {}

Session::~Session() {
    // Has to run before unloadManager, which clears the functions and the handle that entries with
    // the exported deleter still use.
    for (CacheEntry& entry : cache_) entry.deleter->destroy(entry.xlator);
    cache_.freeStorage();
    if (managerLoaded()) unloadManager();
    managerStatus_.release();
}

Xlator* Session::findCached(const char* name) const noexcept {
    const size_t length = std::strlen(name);
    // getXlator calls cache only after a miss here, so a name has at most one entry and the first
    // match is the right one.
    for (const CacheEntry& entry : cache_) {
        if (entry.name.equals(name, length)) return entry.xlator;
    }
    return nullptr;
}

Xlator* Session::cache(const char* name, Xlator* xlator, DestroyXlator& deleter,
                       vuerr::Status& status) noexcept {
    CacheEntry entry;
    entry.name.assignCString(name, status);
    entry.xlator = xlator;
    entry.deleter = &deleter;
    cache_.pushBack(static_cast<CacheEntry&&>(entry), status);
    // One check covers the name copy, the append and an error that a create function left beside a
    // non-null translator. The caller gets null and can no longer free the translator, so it is
    // destroyed here.
    if (status.isError()) {
        deleter.destroy(xlator);
        return nullptr;
    }
    return xlator;
}

bool Session::loadManager(vuerr::Status& status) noexcept {
    managerBound_ = keptManagerFunctions(manager_, status);
    if (managerBound_) managerSession_ = manager_.createSession(&status);
    // managerBound_ may already be true when createSession fails, so unloadManager resets it. The
    // error is kept in managerStatus_, which getXlator reads to decide against another attempt.
    if (status.isError()) {
        unloadManager();
        managerStatus_.mergeCopy(status);
        return false;
    }
    return true;
}

Xlator* Session::createThroughExport(const char* name, vuerr::Status& status) noexcept {
    const ExportedCreateFn create = keptExportedCreate();
    if (create == nullptr) return nullptr;
    // No registration and a registration with null information both end as "{}", so the exported
    // function receives a JSON object rather than null.
    const Registration* script = localRegistry().find(vuerr::libraryTranslatorName());
    const char* settings = script != nullptr ? script->registrationInfo() : nullptr;
    return create(name, settings != nullptr ? settings : "{}", &status);
}

Xlator* Session::getXlator(const char* name, vuerr::Status& status) noexcept {
    // A null name returns null without setting an error.
    if (status.isError() || name == nullptr) return nullptr;
    if (Xlator* cached = findCached(name)) return cached;

    // A local registration takes precedence over a manager translator of the same name. If its
    // factory returns null, the search ends here and the manager is not asked.
    if (const Registration* registration = localRegistry().find(name)) {
        Xlator* xlator = registration->create(status);
        if (xlator == nullptr) return nullptr;
        return cache(name, xlator, destroyLocal_, status);
    }

    if (!managerLoaded()) {
        // A failed load is not retried for the life of the session.
        if (!managerStatus_.isError()) {
            // The load error goes into a status of its own, so that the caller's status stays free
            // of it while the export route is tried.
            vuerr::Status loading;
            loadManager(loading);
            loading.release();
        }
        if (!managerLoaded()) {
            // Without the manager the device library, when loaded, creates its
            // translators itself, so that the texts keep their details.
            if (Xlator* xlator = createThroughExport(name, status))
                return cache(name, xlator, destroyLocal_, status);
            // The kept load error is reported only when the export route set no error itself.
            if (!status.isError()) status.mergeCopy(managerStatus_);
            return nullptr;
        }
    }
    Xlator* xlator = manager_.createXlator(managerSession_, name, &status, 0);
    if (xlator == nullptr) {
        // A manager that finds nothing must not read as success.
        raiseDebug(status, vuerr::kResourceNotFound,
                   VUERR_CONTEXT_CODE("vuapalerr_resourceNotFound"),
                   {{"debug", "could not create xlator"}, {"xlatorName", name}});
        return nullptr;
    }
    // A translator that arrives together with an error is not cached but handed straight back to
    // the manager.
    if (status.isError()) {
        manager_.destroyXlator(managerSession_, xlator);
        return nullptr;
    }
    return cache(name, xlator, destroyExported_, status);
}

char* Session::getStaticDesc(int32_t code, const char* translatorName, uint32_t langAde,
                             AllocateFn allocate, void* allocContext,
                             vuerr::Status& status) noexcept {
    Xlator* xlator = getXlator(translatorName, status);
    if (xlator == nullptr) return nullptr;
    if (xlator->getStaticDesc == nullptr) {
        raiseDebug(
            status, vuerr::kResourceNotFound, VUERR_CONTEXT_CODE("vuapalerr_resourceNotFound"),
            {{"debug", "xlator doesn't support getStaticDesc"}, {"xlatorName", translatorName}});
        return nullptr;
    }
    return xlator->getStaticDesc(xlator, code, langAde, allocate, allocContext, &status);
}

char* Session::getDynamicDesc(const char* contextJson, uint32_t langAde, const char* format,
                              AllocateFn allocate, void* allocContext,
                              vuerr::Status& status) noexcept {
    if (status.isError()) return nullptr;
    const RawString raw = findRootString(contextJson, "translator");
    if (raw.body == nullptr || raw.length == 0) {
        raiseDebug(status, vuerr::kResourceNotFound,
                   VUERR_CONTEXT_CODE("vuapalerr_resourceNotFound"),
                   {{"debug", "could not find translator key in json"}, {"json", contextJson}});
        return nullptr;
    }
    // The name in the JSON text is still escaped, while the cache and the registry compare plain
    // text.
    vuhtl::String name;
    if (!unescapeInto(raw, name)) {
        raiseDebug(status, vuerr::kInvalidParameter,
                   VUERR_CONTEXT_CODE("vuapalerr_invalidParameter"),
                   {{"debug", "failed to allocate xlatorName"}});
        return nullptr;
    }
    Xlator* xlator = getXlator(name.c_str(), status);
    if (xlator == nullptr) return nullptr;
    if (xlator->getDynamicDesc == nullptr) {
        raiseDebug(
            status, vuerr::kResourceNotFound, VUERR_CONTEXT_CODE("vuapalerr_resourceNotFound"),
            {{"debug", "xlator doesn't support getDynamicDesc"}, {"xlatorName", name.c_str()}});
        return nullptr;
    }
    return xlator->getDynamicDesc(xlator, contextJson, langAde, format, allocate, allocContext,
                                  &status);
}

// Leaves managerStatus_ alone, so after an unload without a load error the next uncached,
// unregistered name binds the manager again.
void Session::unloadManager() noexcept {
    // After a failed createSession the handle may be null, and then there is no session to end.
    if (manager_.destroySession != nullptr && managerSession_ != nullptr)
        manager_.destroySession(managerSession_);
    managerSession_ = nullptr;
    manager_ = ManagerFunctions{};
    managerBound_ = false;
}

Session* createSession(vuerr::Status& status) noexcept {
    if (status.isError()) return nullptr;
    auto* session = new (std::nothrow) Session();
    if (session == nullptr) {
        raiseDebug(status, vuerr::kMemoryFull, VUERR_CONTEXT_CODE("vuapalerr_memoryFull"),
                   {{"debug", "failed to allocate Session memory"}});
    }
    return session;
}

void destroySession(Session* session) noexcept {
    delete session;
}

}  // namespace vuxlator
