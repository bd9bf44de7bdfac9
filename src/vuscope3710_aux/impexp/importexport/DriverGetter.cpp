#include "impexp/importexport/DriverGetter.h"

#include <dlfcn.h>

#include <new>
#include <vector>

#include "codes/AuxStatusCodes.h"
#include "support/status/Exception.h"
#include "support/vudynlib/LoadLock.h"
#include "support/vudynlib/vudynlib.h"

namespace impexp {

namespace {

// The libraries loaded and the getters found so far, each by name. Made and
// grown under the load lock, never freed (the libraries stay loaded).
struct BoundGetters {
    struct Library {
        std::string name;
        void* handle;
    };
    struct Getter {
        std::string library;
        std::string symbol;
        void* address;
    };
    std::vector<Library> libraries;
    std::vector<Getter> getters;
};
constinit BoundGetters* boundGetters = nullptr;

// With the load lock held: the library's handle, loaded now when the process
// has none yet (null with the failure in status).
void* libraryNamed(BoundGetters& bound, const std::string& name, vuerr::Status& status) {
    for (const BoundGetters::Library& library : bound.libraries)
        if (library.name == name) return library.handle;
    void* handle = vudynlib_load(name.c_str(), RTLD_NOW | RTLD_GLOBAL, status);
    if (handle != nullptr) bound.libraries.push_back({name, handle});
    return handle;
}

// With the load lock held: the getter's address, looked up now when it was
// not found before (null with the failure in status).
void* getterNamed(const std::string& library, const std::string& symbol, vuerr::Status& status) {
    if (boundGetters == nullptr) boundGetters = new BoundGetters();
    BoundGetters& bound = *boundGetters;
    for (const BoundGetters::Getter& getter : bound.getters)
        if (getter.library == library && getter.symbol == symbol) return getter.address;
    void* handle = libraryNamed(bound, library, status);
    void* address = vudynlib_symbol(handle, symbol.c_str(), status);
    if (address != nullptr) bound.getters.push_back({library, symbol, address});
    return address;
}

}  // namespace

DriverGetter::DriverGetter(const std::string& library, const std::string& symbol) {
    vuerr::ScopedStatus status;
    const vudynlib::LoadLock inside;
    address_ = getterNamed(library, symbol, status);
}

void checkGetterResult(miivi::IviWrapperInterface& wrapper, ViStatus status, const char* source,
                       uint32_t line) {
    if (status < 0) vuerr::raise(vuerr::StatusCode{status, auxcodes::kEngineErrorConstant}, source, line);
    if (status > 0) wrapper.setErrorInfo(VI_FALSE, status, 0, nullptr, 0);
}

}  // namespace impexp
