// Setter policy of read-only attributes: refuses every public write (before
// and after the store) with its status code and the attribute's identity, and
// lets resets pass.
#pragma once

#include <cstdint>

#include "atat/attributes/AttributeStatusCodes.h"
#include "atat/attributes/Setter.h"
#include "atat/attributes/ValueTypes.h"
#include "iattr/AttributeInfoBaseInterface.h"

namespace atat {

// Raises the refusal; the line tells the before-set and after-set sites apart.
[[noreturn]] void raiseNotSettable(int32_t code, uint32_t line,
                                   const iattr::AttributeInfoBaseInterface& attribute);

template <typename T>
class NotSettable : public virtual Setter<T> {
  public:
    static constexpr uint32_t kPreSetLine = 62;
    static constexpr uint32_t kPostSetLine = 70;

    explicit NotSettable(int32_t code) noexcept : code_(refusalCode(code)) {}
    ~NotSettable() override = default;

    void preSet(iattr::AttributeInterface<T>& attribute) override {
        raiseNotSettable(code_, kPreSetLine, attribute);
    }
    void preReset(iattr::AttributeInterface<T>&) override {}
    void postSet(iattr::AttributeInterface<T>& attribute) override {
        raiseNotSettable(code_, kPostSetLine, attribute);
    }
    void postReset(iattr::AttributeInterface<T>&) override {}

    int32_t code() const noexcept { return code_; }

  private:
    int32_t code_;
};

#define VU_DECLARE_NOT_SETTABLE(T) extern template class NotSettable<T>;
VU_NOT_SETTABLE_TYPES(VU_DECLARE_NOT_SETTABLE)
#undef VU_DECLARE_NOT_SETTABLE

}  // namespace atat
