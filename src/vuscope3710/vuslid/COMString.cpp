// Wide texts of the system-configuration library.
#include "vuslid/COMString.h"

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <memory>
#include <new>

#include "support/status/Exception.h"

namespace vuslid {

namespace {

// The length word stands right in front of the text.
const uint32_t* lengthWord(const wchar_t* text) noexcept {
    return reinterpret_cast<const uint32_t*>(reinterpret_cast<const char*>(text) -
                                             sizeof(uint32_t));
}

void raise(vuerr::Status& status, int32_t code, const char* constant, const char* elaboration,
           const char* file, uint32_t line) {
    const vuerr::ErrorContext context{file, line, vuerr::libraryComponentName(), constant};
    if (!status.setCodeWithContext(code, context)) return;
    vuerr::StatusContextWriter::openWithTranslator(vuerr::libraryTranslatorName(), status)
        .addElaboration(elaboration);
}

}  // namespace

uint32_t COMString::length() const noexcept {
    return text_ != nullptr ? *lengthWord(text_) : 0;
}

void COMString::release() noexcept {
    if (text_ == nullptr) return;
    std::free(const_cast<uint32_t*>(lengthWord(text_)));
    text_ = nullptr;
}

void COMString::toString(vuhtl::String& out, vuerr::Status& status) const {
    if (status.isError() || text_ == nullptr) return;
    // The text is measured within its length word: a text without its NUL
    // there is refused rather than read past its block.
    const size_t bound = length();
    const size_t n = wcsnlen(text_, bound + 1);
    if (n > bound) {
        raise(status, vuerr::kMultibyteConversionFailed, "vuapalerr_multibyteConversionFailed",
              "Unterminated string", __FILE__, __LINE__);
        return;
    }
    // One character at a time into a buffer of the locale's longest
    // sequence per character: a character the locale cannot convert fails
    // (the C library's whole-string conversion does not size every wide
    // value consistently between its counting and its writing pass).
    const size_t longest = MB_CUR_MAX;
    std::unique_ptr<char[]> buffer(new (std::nothrow) char[n * longest + 1]);
    if (!buffer) {
        raise(status, vuerr::kSoftwareFault, "vuapalerr_softwareFaultAPALInternalUseOnly",
              "Memory full", __FILE__, __LINE__);
        return;
    }
    std::mbstate_t state{};
    size_t bytes = 0;
    for (size_t i = 0; i < n; ++i) {
        const size_t k = std::wcrtomb(buffer.get() + bytes, text_[i], &state);
        if (k == static_cast<size_t>(-1)) {
            raise(status, vuerr::kMultibyteConversionFailed,
                  "vuapalerr_multibyteConversionFailed", "Invalid character", __FILE__, __LINE__);
            return;
        }
        bytes += k;
    }
    buffer[bytes] = '\0';
    out.assign(buffer.get(), bytes, status);
}

void COMString::toHexUInt32(uint32_t& value, vuerr::Status& status) const {
    if (status.isError()) return;
    vuhtl::String text;
    toString(text, status);
    if (status.isError()) return;
    // Like "%x": leading blanks, an optional sign and "0x" are accepted.
    const char* begin = text.c_str();
    char* end = nullptr;
    errno = 0;
    const unsigned long long read = std::strtoull(begin, &end, 16);
    if (end == begin) {
        raise(status, vuerr::kSoftwareFault, "vuapalerr_softwareFaultAPALInternalUseOnly",
              "Integer not found in string!", __FILE__, __LINE__);
        return;
    }
    // A number beyond 32 bits is refused instead of being cut.
    const bool negative = std::strchr(begin, '-') != nullptr && std::strchr(begin, '-') < end;
    if (errno == ERANGE || (!negative && read > UINT32_MAX) ||
        (negative && read < 0xFFFFFFFF00000000ull)) {
        raise(status, vuerr::kSoftwareFault, "vuapalerr_softwareFaultAPALInternalUseOnly",
              "Integer out of range", __FILE__, __LINE__);
        return;
    }
    value = static_cast<uint32_t>(read);
}

}  // namespace vuslid
