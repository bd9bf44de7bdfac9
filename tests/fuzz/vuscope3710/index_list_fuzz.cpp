// Fuzz target of the index-list grammar: only its status codes may come out,
// and no list selects more indices than the count it selects from plus its
// own length.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "vuslid/indexParser/parseIndicesString.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string list(reinterpret_cast<const char*>(data), size);
    vuerr::Status status;
    vuhtl::Vector<uint32_t> indices;
    constexpr uint32_t kCount = 64;
    vuslid::parseIndicesString(list.c_str(), indices, status, kCount);
    const auto code = static_cast<uint32_t>(status.code);
    if (code != 0 && code != 0xBFFA0054 && code != 0xBFFA003D) std::abort();
    if (indices.size() > kCount + size) std::abort();
    status.release();
    return 0;
}
