/*
 * Supplies the component and translator names that vuerr declares for this library.
 */
#include "support/status/LibraryIdentity.h"

namespace vuerr {

const char* libraryComponentName() noexcept {
    return "vuscope3710_aux";
}
const char* libraryTranslatorName() noexcept {
    return "mxlator_vuDavuv";
}

}  // namespace vuerr
