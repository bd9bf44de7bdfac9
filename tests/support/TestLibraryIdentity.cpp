#include "support/status/LibraryIdentity.h"

// The support tests link the support runtime alone; they identify as the
// device library so that contexts read as they do there.
namespace vuerr {

const char* libraryComponentName() noexcept {
    return "vu3710api";
}
const char* libraryTranslatorName() noexcept {
    return "mxlator_vu3710API";
}

}  // namespace vuerr
