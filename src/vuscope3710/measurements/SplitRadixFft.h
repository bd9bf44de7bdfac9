// The real FFT computed in place without tables or working memory (split
// radix): sizes without cached tables and the case where none can be made.
#pragma once

namespace measMath::fft {

// Transforms n = 2^m real values in place, packed as realFFT packs them.
void splitRadixRealFft(double* x, long n, long m) noexcept;

}  // namespace measMath::fft
