// Feeds arbitrary bytes to the error description file parser: the first four
// bytes choose the code asked for, the rest is the file. The parser must end
// with a description, nothing, or a resource-not-found error.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "support/vuxlator/ErrorDescriptionFile.h"

namespace {

void check(bool condition) {
    if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size <= 4) return 0;
    int32_t code = 0;
    std::memcpy(&code, data, sizeof code);
    std::FILE* stream = fmemopen(const_cast<uint8_t*>(data + 4), size - 4, "r");
    if (stream == nullptr) return 0;
    vuerr::Status status;
    vuhtl::String out;
    vuxlator::findErrorDescriptionInStream(stream, code, out, status);
    std::fclose(stream);
    check(status.code == 0 || status.code == vuerr::kResourceNotFound ||
          status.code == vuerr::kMemoryFull);
    if (status.code != 0) check(out.empty());
    if (!out.empty()) {
        const char last = out[out.size() - 1];
        check(last != '\n' && last != '\r');
    }
    status.release();
    return 0;
}
