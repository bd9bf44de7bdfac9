// FFTW's real-to-complex transform of one size as the real FFT's same-run
// baseline, planned two ways: FFTW_ESTIMATE, and FFTW_MEASURE without a time
// limit from wisdom kept in the build folder (planned once, then reused).
#pragma once

#include <fftw3.h>

namespace vubench {

class FftwBaseline {
  public:
    enum Rigor { kEstimate, kMeasure };

    // Plans n points (a power of two); a MEASURE plan missing from the wisdom
    // file is planned in full (minutes at the largest sizes) and added to it.
    explicit FftwBaseline(long n);
    ~FftwBaseline();
    FftwBaseline(const FftwBaseline&) = delete;
    FftwBaseline& operator=(const FftwBaseline&) = delete;

    bool ok() const { return estimate_ != nullptr && measure_ != nullptr; }
    // The plans' input of n values (their output is a separate array).
    double* input() const { return in_; }
    void run(Rigor rigor) const { fftw_execute(rigor == kEstimate ? estimate_ : measure_); }

  private:
    double* in_ = nullptr;
    fftw_complex* out_ = nullptr;
    fftw_plan estimate_ = nullptr;
    fftw_plan measure_ = nullptr;
};

}  // namespace vubench
