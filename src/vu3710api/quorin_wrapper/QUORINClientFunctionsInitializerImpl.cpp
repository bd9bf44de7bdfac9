#include "quorin_wrapper/QUORINClientFunctionsInitializerImpl.h"

#include <dlfcn.h>

#include <atomic>
#include <cstring>
#include <iterator>

#include "support/vudynlib/vudynlib.h"

namespace quorin_wrapper {

namespace {

std::atomic<const char*> libraryOverride{nullptr};

}  // namespace

QUORINClientFunctionsInitializerImpl::QUORINClientFunctionsInitializerImpl(
    QUORINLibraryFunctions& functions) noexcept
    : handle_(nullptr) {
    const char* path = libraryOverride.load();
    handle_ =
        vudynlib_load(path != nullptr ? path : kQuorinLibrary, RTLD_NOW | RTLD_GLOBAL, loadStatus_);
    // The record's members are function pointers in name order; each is
    // filled from the symbol of the same index (null once a lookup failed).
    void* symbols[std::size(kQuorinFunctionNames)];
    for (size_t i = 0; i < std::size(kQuorinFunctionNames); ++i) {
        symbols[i] = vudynlib_symbol(handle_, kQuorinFunctionNames[i], loadStatus_);
    }
    std::memcpy(&functions, symbols, sizeof functions);
}

QUORINClientFunctionsInitializerImpl::~QUORINClientFunctionsInitializerImpl() {
    loadStatus_.release();
    if (handle_ != nullptr) vudynlib_close(handle_);
}

bool QUORINClientFunctionsInitializerImpl::isLoaded(vuerr::Status* status) {
    if (loadStatus_.code == 0) return true;
    if (status != nullptr) status->assign(loadStatus_);
    return false;
}

void QUORINClientFunctionsInitializerImpl::setLibraryForTesting(const char* path) noexcept {
    libraryOverride = path;
}

}  // namespace quorin_wrapper
