// A register of the running bitfile, reached through the FPGA interface library
// by session handle and register number. T is uint32_t or uint64_t.
#pragma once

#include <cstdint>

#include "vuisl/Register.h"

namespace vuisl {

template <typename T>
class RegisterFpgaHw : public Register<T> {
  public:
    RegisterFpgaHw(uint32_t session, uint32_t number) noexcept
        : session_(session), number_(number) {}

    T read(nVUAPALS100::tStatus& status) override;
    void write(T value, nVUAPALS100::tStatus& status) override;

    uint32_t session() const noexcept { return session_; }
    uint32_t number() const noexcept { return number_; }

  private:
    uint32_t session_;
    uint32_t number_;
};

extern template class RegisterFpgaHw<unsigned int>;
extern template class RegisterFpgaHw<unsigned long>;

}  // namespace vuisl
