/*
 * Finds the functions a translation session needs from two outside libraries and keeps them in
 * process-wide variables. The manager's functions are bound as one table by library name, and the
 * caller gets a copy; the exported create is a single pointer, looked up only in what is already
 * loaded. The functions that touch these variables take the load lock first, since the variables
 * have no other protection. Replacing the manager's name also forgets its binding, so that the
 * next request binds under the new name.
 */
#include "support/vuxlator/KeptTranslatorLibraries.h"

#include <dlfcn.h>

#include <cstring>

#include "support/vudynlib/KeptBinding.h"
#include "support/vudynlib/LoadLock.h"

namespace vuxlator {

namespace {

constexpr const char* kDefaultManagerLibrary = "libvuxlator.so.1";
constexpr const char* kExportingLibrary = "libvu3710api.so.1";
constexpr const char* kExportedCreate = "vuxlator_exported_create";

template <typename Function>
bool lookUp(void* library, const char* name, Function& function, vuerr::Status& status) noexcept {
    // A missing symbol leaves function null, and the result turns that into false for the chain in
    // resolve.
    function = reinterpret_cast<Function>(vudynlib_symbol(library, name, status));
    return function != nullptr;
}

struct ManagerTable {
    ManagerFunctions functions;

    void resolve(void* library, vuerr::Status& status) noexcept {
        // The chain stops at the first symbol that is missing, so later lookups do not run with a
        // failed status and the functions after it stay null.
        lookUp(library, "vuxlatormgr_createSession", functions.createSession, status) &&
            lookUp(library, "vuxlatormgr_destroySession", functions.destroySession, status) &&
            lookUp(library, "vuxlatormgr_createXlator", functions.createXlator, status) &&
            lookUp(library, "vuxlatormgr_destroyXlator", functions.destroyXlator, status);
    }
};

// Each used with the load lock held.
const char* managerLibrary = kDefaultManagerLibrary;
// Initialized at compile time, so it is ready for code that runs while other files' static objects
// are still being built.
constinit vudynlib::KeptBinding<ManagerTable> manager;
void* exportingLibrary = nullptr;
ExportedCreateFn exportedCreate = nullptr;

}  // namespace

const char* managerLibraryName() noexcept {
    const vudynlib::LoadLock inside;
    return managerLibrary;
}

void setManagerLibraryForTesting(const char* name) noexcept {
    const vudynlib::LoadLock inside;
    managerLibrary = name != nullptr ? name : kDefaultManagerLibrary;
    manager.forget();
}

const char* exportingLibraryName() noexcept {
    return kExportingLibrary;
}

bool keptManagerFunctions(ManagerFunctions& functions, vuerr::Status& status) noexcept {
    const vudynlib::LoadLock inside;
    const ManagerTable* table = manager.bind(managerLibrary, RTLD_NOW, status);
    if (table == nullptr) return false;
    // Copied while the lock is held, so the caller can use its copy later without the lock, even
    // after forget.
    functions = table->functions;
    return true;
}

ExportedCreateFn keptExportedCreate() noexcept {
    const vudynlib::LoadLock inside;
    if (exportedCreate == nullptr) {
        // The device library's own copy when it is loaded, held from then on
        // (a library that does not export the create is held as well, and
        // the process asked instead).
        if (exportingLibrary == nullptr)
            exportingLibrary = dlopen(kExportingLibrary, RTLD_NOW | RTLD_NOLOAD);
        // Without a handle the search covers the process's global symbols.
        void* symbol =
            dlsym(exportingLibrary != nullptr ? exportingLibrary : RTLD_DEFAULT, kExportedCreate);
        // Copies the bits because standard C++ does not guarantee a cast from an object pointer to
        // a function pointer. A null symbol is not stored, which keeps the next call searching.
        if (symbol != nullptr) std::memcpy(&exportedCreate, &symbol, sizeof exportedCreate);
    }
    return exportedCreate;
}

}  // namespace vuxlator
