#include "FftwBaseline.h"

#include <cstdio>
#include <string>

namespace vubench {
namespace {

// Beside the build (the CMake build folder), unless the build names none.
#ifdef VU_BENCH_FFTW_WISDOM
const char* const kWisdomFile = VU_BENCH_FFTW_WISDOM;
#else
const char* const kWisdomFile = "fftw.wisdom";
#endif

}  // namespace

FftwBaseline::FftwBaseline(long n) {
    in_ = fftw_alloc_real(static_cast<std::size_t>(n));
    out_ = fftw_alloc_complex(static_cast<std::size_t>(n / 2 + 1));
    if (in_ == nullptr || out_ == nullptr) return;
    const int size = static_cast<int>(n);
    // Wisdom of a more patient plan would serve an ESTIMATE plan too: that one
    // is planned with none loaded.
    fftw_forget_wisdom();
    estimate_ = fftw_plan_dft_r2c_1d(size, in_, out_, FFTW_ESTIMATE);
    fftw_forget_wisdom();
    fftw_import_wisdom_from_filename(kWisdomFile);
    measure_ = fftw_plan_dft_r2c_1d(size, in_, out_, FFTW_MEASURE | FFTW_WISDOM_ONLY);
    if (measure_ != nullptr) return;
    std::fprintf(stderr, "planning FFTW_MEASURE for %ld points without a time limit (once; kept in %s)\n", n,
                 kWisdomFile);
    fftw_set_timelimit(FFTW_NO_TIMELIMIT);
    measure_ = fftw_plan_dft_r2c_1d(size, in_, out_, FFTW_MEASURE);
    if (measure_ == nullptr) return;
    // Written whole under another name first, so that a run stopped meanwhile
    // leaves the previous file as it was.
    const std::string part = std::string(kWisdomFile) + ".part";
    if (fftw_export_wisdom_to_filename(part.c_str()) == 0 || std::rename(part.c_str(), kWisdomFile) != 0) {
        std::fprintf(stderr, "cannot write the FFTW wisdom file %s\n", kWisdomFile);
        std::remove(part.c_str());
    }
}

FftwBaseline::~FftwBaseline() {
    if (estimate_ != nullptr) fftw_destroy_plan(estimate_);
    if (measure_ != nullptr) fftw_destroy_plan(measure_);
    fftw_free(in_);
    fftw_free(out_);
}

}  // namespace vubench
