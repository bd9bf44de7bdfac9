// A 64-byte aligned array of doubles owned by one object; allocation failure
// is reported through ok() rather than thrown.
#pragma once

#include <cstddef>
#include <new>

namespace measMath {

class AlignedDoubles {
  public:
    static constexpr std::size_t kAlignment = 64;

    AlignedDoubles() noexcept = default;
    explicit AlignedDoubles(std::size_t count) noexcept
        : data_(count > 0 && count <= PTRDIFF_MAX / sizeof(double)
                    ? static_cast<double*>(::operator new(count * sizeof(double),
                                                          std::align_val_t(kAlignment), std::nothrow))
                    : nullptr) {}
    ~AlignedDoubles() { ::operator delete(data_, std::align_val_t(kAlignment)); }
    AlignedDoubles(const AlignedDoubles&) = delete;
    AlignedDoubles& operator=(const AlignedDoubles&) = delete;

    bool ok() const noexcept { return data_ != nullptr; }
    double* get() const noexcept { return data_; }
    void swap(AlignedDoubles& other) noexcept {
        double* mine = data_;
        data_ = other.data_;
        other.data_ = mine;
    }

  private:
    double* data_ = nullptr;
};

}  // namespace measMath
