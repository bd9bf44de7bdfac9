/*
 * Gives the status code this library's two names as static strings.
 */
#include "support/status/LibraryIdentity.h"

namespace vuerr {

const char* libraryComponentName() noexcept {
    return "vu3710api";
}
const char* libraryTranslatorName() noexcept {
    return "mxlator_vu3710API";
}

}  // namespace vuerr
