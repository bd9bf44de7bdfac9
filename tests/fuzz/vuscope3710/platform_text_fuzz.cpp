// Fuzz target of the texts the platform hands the driver: wide texts of the
// system-configuration library (length word, possibly unterminated or wrong)
// go through the byte and hexadecimal conversions; the first byte shapes the
// block. Only the conversions' status codes may come out.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "vuslid/COMString.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const uint8_t selector = data[0];
    ++data;
    --size;
    // Block: a length word taken from the input, then its wide characters,
    // terminated only when the input says so.
    const size_t count = size / sizeof(wchar_t);
    const bool terminated = (selector & 2) != 0;
    uint32_t lengthWord = static_cast<uint32_t>(count);
    if ((selector & 4) != 0 && count > 0) lengthWord = static_cast<uint32_t>(count - 1);
    const size_t bytes = sizeof(uint32_t) + (count + (terminated ? 1 : 0)) * sizeof(wchar_t);
    auto* block = static_cast<char*>(std::malloc(bytes));
    std::memcpy(block, &lengthWord, sizeof lengthWord);
    if (count) std::memcpy(block + sizeof(uint32_t), data, count * sizeof(wchar_t));
    if (terminated) std::memset(block + sizeof(uint32_t) + count * sizeof(wchar_t), 0, sizeof(wchar_t));
    // Without its NUL the text may only be read up to its length word, which
    // then must leave room for one: make the word no larger than count - 1.
    if (!terminated) {
        if (count == 0) {
            std::free(block);
            return 0;
        }
        lengthWord = static_cast<uint32_t>(count - 1);
        std::memcpy(block, &lengthWord, sizeof lengthWord);
    }
    vuslid::COMString text;
    *text.outPointer() = reinterpret_cast<wchar_t*>(block + sizeof(uint32_t));
    vuerr::Status status;
    vuhtl::String out;
    text.toString(out, status);
    if (status.code != 0 && status.code != -52027) std::abort();
    status.release();
    status = vuerr::Status();
    uint32_t value = 0;
    text.toHexUInt32(value, status);
    if (status.code != 0 && status.code != -52027 && status.code != -52003) std::abort();
    status.release();
    return 0;
}
