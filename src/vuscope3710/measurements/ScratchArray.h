// A scratch array of doubles owned by one kernel call: allocation failure
// is reported through ok() rather than thrown.
#pragma once

#include <cstddef>
#include <cstdint>
#include <new>

namespace measMath {

class ScratchArray {
  public:
    explicit ScratchArray(long count) noexcept
        : data_(count > 0 && static_cast<std::uint64_t>(count) <= PTRDIFF_MAX / sizeof(double)
                    ? new (std::nothrow) double[static_cast<std::size_t>(count)]
                    : nullptr) {}
    ~ScratchArray() { delete[] data_; }
    ScratchArray(const ScratchArray&) = delete;
    ScratchArray& operator=(const ScratchArray&) = delete;

    bool ok() const noexcept { return data_ != nullptr; }
    double* get() const noexcept { return data_; }

  private:
    double* data_;
};

}  // namespace measMath
