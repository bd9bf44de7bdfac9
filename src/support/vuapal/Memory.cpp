/*
 * Allocates with the non-throwing new, so the bytes come uninitialised and a count of 0 still
 * gives a non-null buffer to release.
 */
#include "support/vuapal/Memory.h"

#include <new>

#include "support/status/LibraryIdentity.h"
#include "support/status/Status.h"

namespace nVUAPAL000 {

char* newArray(size_t byteCount, nVUAPALS100::tStatus& status) noexcept {
    if (status.isError()) return nullptr;
    char* buffer = new (std::nothrow) char[byteCount];
    if (buffer == nullptr) VUAPAL_SET_CODE(status, vuerr::kMemoryFull);
    return buffer;
}

}  // namespace nVUAPAL000
