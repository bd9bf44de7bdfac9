#include "quorin_wrapper/QUORINClientFunctionsInitializerImpl.h"

#include <dlfcn.h>

#include <atomic>
#include <cstring>
#include <iterator>

#include "support/vudynlib/KeptBinding.h"
#include "support/vudynlib/LoadLock.h"
#include "support/vudynlib/vudynlib.h"

namespace quorin_wrapper {

namespace {

std::atomic<const char*> libraryOverride{nullptr};

// The eight functions as the library binds them.
struct BoundFunctions {
    QUORINLibraryFunctions functions{};

    // The record's members are function pointers in name order; each is
    // filled from the symbol of the same index (null once a lookup failed).
    void resolve(void* library, vuerr::Status& status) noexcept {
        void* symbols[std::size(kQuorinFunctionNames)];
        for (size_t i = 0; i < std::size(kQuorinFunctionNames); ++i)
            symbols[i] = vudynlib_symbol(library, kQuorinFunctionNames[i], status);
        std::memcpy(&functions, symbols, sizeof functions);
    }
};

// The process's binding (the load lock held): every client copies it, none
// unloads the library.
constinit vudynlib::KeptBinding<BoundFunctions> binding;

}  // namespace

QUORINClientFunctionsInitializerImpl::QUORINClientFunctionsInitializerImpl(
    QUORINLibraryFunctions& functions) noexcept {
    const vudynlib::LoadLock inside;
    const char* path = libraryOverride.load();
    const BoundFunctions* bound =
        binding.bind(path != nullptr ? path : kQuorinLibrary, RTLD_NOW | RTLD_GLOBAL, loadStatus_);
    functions = bound != nullptr ? bound->functions : QUORINLibraryFunctions{};
}

QUORINClientFunctionsInitializerImpl::~QUORINClientFunctionsInitializerImpl() {
    loadStatus_.release();
}

bool QUORINClientFunctionsInitializerImpl::isLoaded(vuerr::Status* status) {
    if (loadStatus_.code == 0) return true;
    if (status != nullptr) status->assign(loadStatus_);
    return false;
}

void QUORINClientFunctionsInitializerImpl::setLibraryForTesting(const char* path) noexcept {
    const vudynlib::LoadLock inside;
    if (libraryOverride.exchange(path) != path) binding.forget();
}

}  // namespace quorin_wrapper
