// The per-size data of the planned real FFT: the read-only twiddle tables
// and one call's working areas, as the instruction-set builds of the
// transform see them.
#pragma once

namespace measMath::fft {

// Every column transform works on this many adjacent columns at once.
constexpr long kLanes = 8;

// The complex transform of h = n/2 points runs as h = n1 x n2: n1 transforms
// of length n2 over the columns of the input, a twiddle, then n2 transforms of
// length n1; the real spectrum follows in one pass. Tables are split into
// real and imaginary parts; W_L^j stands for exp(-2*pi*i*j/L).
struct FftTables {
    long n = 0;
    long half = 0;
    long n1 = 0;
    long n2 = 0;
    const double* w1Re = nullptr;  // W_n1^j, j < n1
    const double* w1Im = nullptr;
    const double* w2Re = nullptr;  // W_n2^j, j < n2
    const double* w2Im = nullptr;
    const double* laneRe = nullptr;  // W_half^(t1*j), [t1][j], n1 x kLanes
    const double* laneIm = nullptr;
    const double* blockRe = nullptr;  // W_half^(kLanes*b*t1), [b][t1], n2/kLanes x n1
    const double* blockIm = nullptr;
    const double* rowRe = nullptr;  // W_n^(n2*k1), k1 < n1
    const double* rowIm = nullptr;
    const double* colRe = nullptr;  // W_n^k2, k2 < n2
    const double* colIm = nullptr;
};

// The complex points are kept as n1 rows of n2 values each, a row followed
// by one line of padding: rows a power of two apart would share the cache
// sets, and the column passes, which take a line from every row, would evict
// their own lines before writing them back. The padding's first value repeats
// the next row's first, so that kLanes values read across a row's end are
// the consecutive points.
inline long pointsRowStride(const FftTables& t) { return t.n2 + kLanes; }
inline long pointsDoubles(const FftTables& t) { return t.n1 * pointsRowStride(t); }

// One call's working areas, 64-byte aligned: the complex points split in
// real and imaginary parts (pointsDoubles each) and two pairs of column
// buffers of max(n1, n2) rows of kLanes values.
struct FftScratch {
    double* pointsRe;
    double* pointsIm;
    double* aRe;
    double* aIm;
    double* bRe;
    double* bIm;
};

}  // namespace measMath::fft
