#include "impexp/importexport/DriverGetter.h"

#include <dlfcn.h>

#include "codes/AuxStatusCodes.h"

namespace impexp {

DriverGetter::DriverGetter(const std::string& library, const std::string& symbol) {
    {
        vuerr::ScopedStatus status;
        library_.load(library.c_str(), RTLD_NOW | RTLD_GLOBAL, status);
    }
    vuerr::ScopedStatus status;
    address_ = vudynlib_symbol(library_.handle(), symbol.c_str(), status);
}

void checkGetterResult(miivi::IviWrapperInterface& wrapper, ViStatus status, const char* source,
                       uint32_t line) {
    if (status < 0) vuerr::raise(vuerr::StatusCode{status, auxcodes::kEngineErrorConstant}, source, line);
    if (status > 0) wrapper.setErrorInfo(VI_FALSE, status, 0, nullptr, 0);
}

}  // namespace impexp
