/*
 * Frees array storage through the nothrow operator delete[], running no destructors.
 */
#include "vuapal/PlatformArray.h"

#include <new>

namespace nVUAPAL000 {

void deleteArray(void* array) noexcept {
    ::operator delete[](array, std::nothrow);
}

}  // namespace nVUAPAL000
