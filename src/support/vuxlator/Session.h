// A translation session: finds translators by name (the library's registry
// first, then the external translator manager, bound on first need, and where
// the manager cannot be loaded the device library's exported translators) and
// keeps the ones it created until it is destroyed. The libraries it asks are
// kept for the process (KeptTranslatorLibraries.h): a session holds none.
#pragma once

#include <cstdint>

#include "support/status/Status.h"
#include "support/vuhtl/String.h"
#include "support/vuhtl/Vector.h"
#include "support/vuxlator/DestroyXlator.h"
#include "support/vuxlator/KeptTranslatorLibraries.h"
#include "support/vuxlator/Xlator.h"

namespace vuxlator {

class Session {
  public:
    Session() noexcept;
    ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    Xlator* getXlator(const char* name, vuerr::Status& status) noexcept;
    char* getStaticDesc(int32_t code, const char* translatorName, uint32_t langAde,
                        AllocateFn allocate, void* allocContext, vuerr::Status& status) noexcept;
    // The translator is the one named by the context's root "translator" member.
    char* getDynamicDesc(const char* contextJson, uint32_t langAde, const char* format,
                         AllocateFn allocate, void* allocContext, vuerr::Status& status) noexcept;
    // Ends the session's manager session; the library stays loaded.
    void unloadManager() noexcept;

    bool managerLoaded() const noexcept { return managerBound_; }
    size_t cachedXlatorCount() const noexcept { return cache_.size(); }

  private:
    friend class DestroyExportedXlator;

    struct CacheEntry {
        vuhtl::String name;
        Xlator* xlator = nullptr;
        DestroyXlator* deleter = nullptr;
    };

    Xlator* findCached(const char* name) const noexcept;
    // Appends to the cache; on failure destroys the translator and returns null.
    Xlator* cache(const char* name, Xlator* xlator, DestroyXlator& deleter,
                  vuerr::Status& status) noexcept;
    bool loadManager(vuerr::Status& status) noexcept;
    // Without a manager: the translator that vuxlator_exported_create of the
    // loaded device library (or of the process) creates under this library's
    // script-translator settings; null with status untouched when no loaded
    // library exports it.
    Xlator* createThroughExport(const char* name, vuerr::Status& status) noexcept;

    bool managerBound_ = false;
    vuerr::Status managerStatus_;
    ManagerFunctions manager_;
    void* managerSession_ = nullptr;
    DestroyLocalXlator destroyLocal_;
    DestroyExportedXlator destroyExported_;
    vuhtl::Vector<CacheEntry> cache_;
};

// Null at once when the status holds an error; -52000 when out of memory.
Session* createSession(vuerr::Status& status) noexcept;
// Destroys the cached translators in cache order, then the manager session.
void destroySession(Session* session) noexcept;

}  // namespace vuxlator
