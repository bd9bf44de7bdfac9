// A 64-byte aligned array of doubles owned by one object (LargeDoubles: huge
// pages from 2 MiB on); allocation failure is reported through ok() rather
// than thrown.
#pragma once

#include <cstddef>

#include "LargeDoubles.h"

namespace measMath {

class AlignedDoubles {
  public:
    static constexpr std::size_t kAlignment = 64;

    AlignedDoubles() noexcept = default;
    explicit AlignedDoubles(std::size_t count) noexcept
        : data_(allocateDoubles(count)), count_(data_ != nullptr ? count : 0) {}
    ~AlignedDoubles() { freeDoubles(data_, count_); }
    AlignedDoubles(const AlignedDoubles&) = delete;
    AlignedDoubles& operator=(const AlignedDoubles&) = delete;

    bool ok() const noexcept { return data_ != nullptr; }
    double* get() const noexcept { return data_; }
    void swap(AlignedDoubles& other) noexcept {
        double* mine = data_;
        const std::size_t count = count_;
        data_ = other.data_;
        count_ = other.count_;
        other.data_ = mine;
        other.count_ = count;
    }

  private:
    double* data_ = nullptr;
    std::size_t count_ = 0;
};

}  // namespace measMath
