// The translator record: a fixed binary layout shared with the external
// translator manager, whose functions give the static description of a code
// and the dynamic description of a status context.
#pragma once

#include <cstddef>
#include <cstdint>

#include "vuStatus.h"

namespace vuxlator {

struct Xlator;

// Allocates (size > 0) or frees (size 0) the texts that translators return.
using AllocateFn = void* (*)(void* oldBuffer, size_t size, void* allocContext, vuStatus* status);

using DestroyFn = void (*)(Xlator* xlator);
using GetStaticDescFn = char* (*)(Xlator* xlator, int32_t code, uint32_t langAde,
                                  AllocateFn allocate, void* allocContext, vuStatus* status);
using GetDynamicDescFn = char* (*)(Xlator* xlator, const char* contextJson, uint32_t langAde,
                                   const char* format, AllocateFn allocate, void* allocContext,
                                   vuStatus* status);

struct Xlator {
    uint64_t structSize;
    DestroyFn destroy;
    GetStaticDescFn getStaticDesc;    // null when unsupported
    GetDynamicDescFn getDynamicDesc;  // null when unsupported
};
static_assert(sizeof(Xlator) == 32, "the record layout is shared with the manager library");

inline constexpr uint64_t kXlatorStructSize = sizeof(Xlator);

// The langAde word: bits 0-7 language index, bits 8-11 development environment.
constexpr uint32_t languageOf(uint32_t langAde) noexcept {
    return langAde & 0xFFu;
}
constexpr uint32_t adeOf(uint32_t langAde) noexcept {
    return (langAde >> 8) & 0xFu;
}

// The allocator that sessions hand to translators: size 0 frees and returns
// null; a status holding an error returns null; otherwise realloc, reporting
// -52000 when it fails.
void* reallocWithStatus(void* oldBuffer, size_t size, void* allocContext,
                        vuStatus* status) noexcept;

// Owns a text returned by a translator and frees it through reallocWithStatus.
class XlatorText {
  public:
    XlatorText() noexcept = default;
    explicit XlatorText(char* text) noexcept : text_(text) {}
    XlatorText(const XlatorText&) = delete;
    XlatorText& operator=(const XlatorText&) = delete;
    ~XlatorText() { reset(); }

    void reset(char* text = nullptr) noexcept;
    const char* get() const noexcept { return text_; }
    explicit operator bool() const noexcept { return text_ != nullptr; }

  private:
    char* text_ = nullptr;
};

}  // namespace vuxlator
