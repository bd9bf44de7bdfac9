// The planned real FFT's kernels, compiled once per instruction set: the
// including file defines VU_FFT_ISA (the namespace of that build) and the
// compiler flags of the set. Every value is a row of kLanes doubles of
// adjacent columns, so that the column transforms need no shuffles; the
// vector type maps onto the widest registers of the build.
#include <cstring>
#include <utility>

#include "FftTables.h"

// The vectors never cross this file's internal functions: how a wider vector
// would be passed between separately compiled code does not matter here.
#pragma GCC diagnostic ignored "-Wpsabi"

#ifndef VU_FFT_ISA
#error "VU_FFT_ISA names the instruction set of this build"
#endif

namespace measMath::fft::VU_FFT_ISA {
namespace {

#if defined(__AVX512F__)
constexpr long kWidth = 8;
#elif defined(__AVX__)
constexpr long kWidth = 4;
#else
constexpr long kWidth = 2;
#endif
constexpr long kParts = kLanes / kWidth;

// Shuffles are __builtin_shufflevector with constant lane numbers, which both
// GCC (from 12) and clang take; GCC makes the same code of it as of its own
// __builtin_shuffle, which clang lacks.
typedef double Native __attribute__((vector_size(kWidth * sizeof(double))));

// A row of kLanes doubles in kParts registers of the build's width.
struct Lanes {
    Native part[kParts];
};

inline Lanes operator+(const Lanes& a, const Lanes& b) {
    Lanes r;
    for (long i = 0; i < kParts; ++i) r.part[i] = a.part[i] + b.part[i];
    return r;
}

inline Lanes operator-(const Lanes& a, const Lanes& b) {
    Lanes r;
    for (long i = 0; i < kParts; ++i) r.part[i] = a.part[i] - b.part[i];
    return r;
}

inline Lanes operator*(const Lanes& a, const Lanes& b) {
    Lanes r;
    for (long i = 0; i < kParts; ++i) r.part[i] = a.part[i] * b.part[i];
    return r;
}

inline Lanes operator*(const Lanes& a, double b) {
    Lanes r;
    for (long i = 0; i < kParts; ++i) r.part[i] = a.part[i] * b;
    return r;
}

inline Lanes operator*(double a, const Lanes& b) { return b * a; }

inline Lanes load(const double* p) {
    Lanes v;
    for (long i = 0; i < kParts; ++i) std::memcpy(&v.part[i], p + i * kWidth, sizeof(Native));
    return v;
}

inline void store(double* p, const Lanes& v) {
    for (long i = 0; i < kParts; ++i) std::memcpy(p + i * kWidth, &v.part[i], sizeof(Native));
}

inline Lanes reversed(const Lanes& v) {
    Lanes r;
    for (long i = 0; i < kParts; ++i) {
        const Native& a = v.part[kParts - 1 - i];
#if defined(__AVX512F__)
        r.part[i] = __builtin_shufflevector(a, a, 7, 6, 5, 4, 3, 2, 1, 0);
#elif defined(__AVX__)
        r.part[i] = __builtin_shufflevector(a, a, 3, 2, 1, 0);
#else
        r.part[i] = __builtin_shufflevector(a, a, 1, 0);
#endif
    }
    return r;
}

// The even and the odd ones of 2*kLanes consecutive values.
inline void deinterleave(const double* p, Lanes* evens, Lanes* odds) {
    for (long i = 0; i < kParts; ++i) {
        Native lo, hi;
        std::memcpy(&lo, p + 2 * i * kWidth, sizeof(Native));
        std::memcpy(&hi, p + (2 * i + 1) * kWidth, sizeof(Native));
#if defined(__AVX512F__)
        evens->part[i] = __builtin_shufflevector(lo, hi, 0, 2, 4, 6, 8, 10, 12, 14);
        odds->part[i] = __builtin_shufflevector(lo, hi, 1, 3, 5, 7, 9, 11, 13, 15);
#elif defined(__AVX__)
        evens->part[i] = __builtin_shufflevector(lo, hi, 0, 2, 4, 6);
        odds->part[i] = __builtin_shufflevector(lo, hi, 1, 3, 5, 7);
#else
        evens->part[i] = __builtin_shufflevector(lo, hi, 0, 2);
        odds->part[i] = __builtin_shufflevector(lo, hi, 1, 3);
#endif
    }
}

struct Complex {
    Lanes re;
    Lanes im;
};

inline Complex loadRow(const double* re, const double* im, long row) {
    return {load(re + row * kLanes), load(im + row * kLanes)};
}

inline void storeRow(double* re, double* im, long row, const Complex& v) {
    store(re + row * kLanes, v.re);
    store(im + row * kLanes, v.im);
}

inline Complex times(const Complex& a, double wr, double wi) {
    return {a.re * wr - a.im * wi, a.re * wi + a.im * wr};
}

inline Complex times(const Complex& a, const Complex& w) {
    return {a.re * w.re - a.im * w.im, a.re * w.im + a.im * w.re};
}

inline Native at(const double* p, long row, long part) {
    Native v;
    std::memcpy(&v, p + row * kLanes + part * kWidth, sizeof v);
    return v;
}

inline void put(double* p, long row, long part, const Native& v) {
    std::memcpy(p + row * kLanes + part * kWidth, &v, sizeof v);
}

// One pass of the self-sorting radix-4 transform over rows: sub-length len,
// stride s rows, twiddles W_len^p = W_L^(p*ts) from the table of length L.
// Each register's worth of a row is done on its own, which keeps the
// butterfly within the register file.
template <bool kTwiddled>
inline void radix4Butterflies(long s, long in, long q4, long out, const double* xr, const double* xi, double* yr,
                              double* yi, const double* w) {
    for (long q = 0; q < s; ++q) {
        for (long i = 0; i < kParts; ++i) {
            const Native ar = at(xr, in + q, i), ai = at(xi, in + q, i);
            const Native br = at(xr, in + q + s * q4, i), bi = at(xi, in + q + s * q4, i);
            const Native cr = at(xr, in + q + 2 * s * q4, i), ci = at(xi, in + q + 2 * s * q4, i);
            const Native dr = at(xr, in + q + 3 * s * q4, i), di = at(xi, in + q + 3 * s * q4, i);
            const Native apcR = ar + cr, apcI = ai + ci;
            const Native amcR = ar - cr, amcI = ai - ci;
            const Native bpdR = br + dr, bpdI = bi + di;
            const Native bmdR = br - dr, bmdI = bi - di;
            const long o = out + q;
            put(yr, o, i, apcR + bpdR);
            put(yi, o, i, apcI + bpdI);
            const Native y1r = amcR + bmdI, y1i = amcI - bmdR;
            const Native y2r = apcR - bpdR, y2i = apcI - bpdI;
            const Native y3r = amcR - bmdI, y3i = amcI + bmdR;
            if constexpr (kTwiddled) {
                put(yr, o + s, i, y1r * w[0] - y1i * w[1]);
                put(yi, o + s, i, y1r * w[1] + y1i * w[0]);
                put(yr, o + 2 * s, i, y2r * w[2] - y2i * w[3]);
                put(yi, o + 2 * s, i, y2r * w[3] + y2i * w[2]);
                put(yr, o + 3 * s, i, y3r * w[4] - y3i * w[5]);
                put(yi, o + 3 * s, i, y3r * w[5] + y3i * w[4]);
            } else {
                put(yr, o + s, i, y1r);
                put(yi, o + s, i, y1i);
                put(yr, o + 2 * s, i, y2r);
                put(yi, o + 2 * s, i, y2i);
                put(yr, o + 3 * s, i, y3r);
                put(yi, o + 3 * s, i, y3i);
            }
        }
    }
}

void radix4Pass(long len, long s, long ts, const double* wr, const double* wi, const double* xr,
                const double* xi, double* yr, double* yi) {
    const long q4 = len / 4;
    radix4Butterflies<false>(s, 0, q4, 0, xr, xi, yr, yi, nullptr);
    for (long p = 1; p < q4; ++p) {
        const double w[6] = {wr[p * ts], wi[p * ts], wr[2 * p * ts], wi[2 * p * ts], wr[3 * p * ts], wi[3 * p * ts]};
        radix4Butterflies<true>(s, s * p, q4, s * 4 * p, xr, xi, yr, yi, w);
    }
}

// The closing radix-2 pass when the length is an odd power of two.
void radix2Pass(long s, const double* xr, const double* xi, double* yr, double* yi) {
    for (long q = 0; q < s; ++q) {
        for (long i = 0; i < kParts; ++i) {
            const Native ar = at(xr, q, i), ai = at(xi, q, i);
            const Native br = at(xr, q + s, i), bi = at(xi, q + s, i);
            put(yr, q, i, ar + br);
            put(yi, q, i, ai + bi);
            put(yr, q + s, i, ar - br);
            put(yi, q + s, i, ai - bi);
        }
    }
}

// Length-L transforms of kLanes columns at once: rows 0..L-1 in (a), the
// result in natural order in whichever buffer the last pass wrote, which is
// returned through re and im.
void columnTransform(long L, const double* wr, const double* wi, double* aRe, double* aIm, double* bRe,
                     double* bIm, const double** re, const double** im) {
    long len = L;
    long s = 1;
    while (len >= 4) {
        radix4Pass(len, s, L / len, wr, wi, aRe, aIm, bRe, bIm);
        std::swap(aRe, bRe);
        std::swap(aIm, bIm);
        len /= 4;
        s *= 4;
    }
    if (len == 2) {
        radix2Pass(s, aRe, aIm, bRe, bIm);
        std::swap(aRe, bRe);
        std::swap(aIm, bIm);
    }
    *re = aRe;
    *im = aIm;
}

// The square block of rows row .. row+kWidth-1, register part `part`, written
// transposed: column j of the block to to + j*stride.
inline void putNative(double* p, const Native& v) { std::memcpy(p, &v, sizeof v); }

inline void transposeInto(const double* rows, long row, long part, double* to, long stride) {
#if defined(__AVX512F__)
    Native a[4], b[4];
    for (long k = 0; k < 4; ++k) {
        const Native r0 = at(rows, row + 2 * k, part), r1 = at(rows, row + 2 * k + 1, part);
        a[k] = __builtin_shufflevector(r0, r1, 0, 8, 2, 10, 4, 12, 6, 14);
        b[k] = __builtin_shufflevector(r0, r1, 1, 9, 3, 11, 5, 13, 7, 15);
    }
    // c[j] holds columns j and j+4 of rows 0-3, d[j] those of rows 4-7: pairs
    // of lanes from the low and the high halves of each 256-bit half.
#define VU_FFT_PAIRS_LOW 0, 1, 8, 9, 4, 5, 12, 13
#define VU_FFT_PAIRS_HIGH 2, 3, 10, 11, 6, 7, 14, 15
    const Native c0 = __builtin_shufflevector(a[0], a[1], VU_FFT_PAIRS_LOW);
    const Native c2 = __builtin_shufflevector(a[0], a[1], VU_FFT_PAIRS_HIGH);
    const Native c1 = __builtin_shufflevector(b[0], b[1], VU_FFT_PAIRS_LOW);
    const Native c3 = __builtin_shufflevector(b[0], b[1], VU_FFT_PAIRS_HIGH);
    const Native d0 = __builtin_shufflevector(a[2], a[3], VU_FFT_PAIRS_LOW);
    const Native d2 = __builtin_shufflevector(a[2], a[3], VU_FFT_PAIRS_HIGH);
    const Native d1 = __builtin_shufflevector(b[2], b[3], VU_FFT_PAIRS_LOW);
    const Native d3 = __builtin_shufflevector(b[2], b[3], VU_FFT_PAIRS_HIGH);
#undef VU_FFT_PAIRS_LOW
#undef VU_FFT_PAIRS_HIGH
    // The low and the high 256-bit halves of two registers.
#define VU_FFT_HALVES_LOW 0, 1, 2, 3, 8, 9, 10, 11
#define VU_FFT_HALVES_HIGH 4, 5, 6, 7, 12, 13, 14, 15
    putNative(to, __builtin_shufflevector(c0, d0, VU_FFT_HALVES_LOW));
    putNative(to + stride, __builtin_shufflevector(c1, d1, VU_FFT_HALVES_LOW));
    putNative(to + 2 * stride, __builtin_shufflevector(c2, d2, VU_FFT_HALVES_LOW));
    putNative(to + 3 * stride, __builtin_shufflevector(c3, d3, VU_FFT_HALVES_LOW));
    putNative(to + 4 * stride, __builtin_shufflevector(c0, d0, VU_FFT_HALVES_HIGH));
    putNative(to + 5 * stride, __builtin_shufflevector(c1, d1, VU_FFT_HALVES_HIGH));
    putNative(to + 6 * stride, __builtin_shufflevector(c2, d2, VU_FFT_HALVES_HIGH));
    putNative(to + 7 * stride, __builtin_shufflevector(c3, d3, VU_FFT_HALVES_HIGH));
#undef VU_FFT_HALVES_LOW
#undef VU_FFT_HALVES_HIGH
#elif defined(__AVX__)
    const Native r0 = at(rows, row, part), r1 = at(rows, row + 1, part);
    const Native r2 = at(rows, row + 2, part), r3 = at(rows, row + 3, part);
    const Native t0 = __builtin_shufflevector(r0, r1, 0, 4, 2, 6);
    const Native t1 = __builtin_shufflevector(r0, r1, 1, 5, 3, 7);
    const Native t2 = __builtin_shufflevector(r2, r3, 0, 4, 2, 6);
    const Native t3 = __builtin_shufflevector(r2, r3, 1, 5, 3, 7);
    putNative(to, __builtin_shufflevector(t0, t2, 0, 1, 4, 5));
    putNative(to + stride, __builtin_shufflevector(t1, t3, 0, 1, 4, 5));
    putNative(to + 2 * stride, __builtin_shufflevector(t0, t2, 2, 3, 6, 7));
    putNative(to + 3 * stride, __builtin_shufflevector(t1, t3, 2, 3, 6, 7));
#else
    const Native r0 = at(rows, row, part), r1 = at(rows, row + 1, part);
    putNative(to, __builtin_shufflevector(r0, r1, 0, 2));
    putNative(to + stride, __builtin_shufflevector(r0, r1, 1, 3));
#endif
}

// Columns t1 of the n2 x n1 matrix z[t1 + n1*t2] (z[t] = x[2t] + i*x[2t+1]):
// transformed over t2, then stored transposed, row t1 of n2 points.
void columnsOfInput(const FftTables& t, const FftScratch& s, const double* x) {
    const long stride = pointsRowStride(t);
    for (long c = 0; c < t.n1; c += kLanes) {
        for (long t2 = 0; t2 < t.n2; ++t2) {
            Complex v;
            deinterleave(x + 2 * (c + t.n1 * t2), &v.re, &v.im);
            storeRow(s.aRe, s.aIm, t2, v);
        }
        const double* re;
        const double* im;
        columnTransform(t.n2, t.w2Re, t.w2Im, s.aRe, s.aIm, s.bRe, s.bIm, &re, &im);
        for (long k2 = 0; k2 < t.n2; k2 += kWidth) {
            for (long i = 0; i < kParts; ++i) {
                const long column = c + i * kWidth;
                transposeInto(re, k2, i, s.pointsRe + column * stride + k2, stride);
                transposeInto(im, k2, i, s.pointsIm + column * stride + k2, stride);
            }
        }
    }
}

// Rows t1 of the points, twiddled by W_half^(t1*k2) and transformed over t1
// for kLanes columns k2 at a time; the result Z[n2*k1 + k2] goes back in
// place, so the points end in natural order.
void columnsOfRows(const FftTables& t, const FftScratch& s) {
    const long stride = pointsRowStride(t);
    for (long c = 0, b = 0; c < t.n2; c += kLanes, ++b) {
        const double* blockRe = t.blockRe + b * t.n1;
        const double* blockIm = t.blockIm + b * t.n1;
        for (long t1 = 0; t1 < t.n1; ++t1) {
            const Complex v{load(s.pointsRe + t1 * stride + c), load(s.pointsIm + t1 * stride + c)};
            const Complex w = times(loadRow(t.laneRe, t.laneIm, t1), blockRe[t1], blockIm[t1]);
            storeRow(s.aRe, s.aIm, t1, times(v, w));
        }
        const double* re;
        const double* im;
        columnTransform(t.n1, t.w1Re, t.w1Im, s.aRe, s.aIm, s.bRe, s.bIm, &re, &im);
        for (long k1 = 0; k1 < t.n1; ++k1) {
            store(s.pointsRe + k1 * stride + c, load(re + k1 * kLanes));
            store(s.pointsIm + k1 * stride + c, load(im + k1 * kLanes));
        }
        if (c == 0) {
            // Each row's first point again after the previous row's end.
            for (long k1 = 1; k1 < t.n1; ++k1) {
                s.pointsRe[k1 * stride - kLanes] = re[k1 * kLanes];
                s.pointsIm[k1 * stride - kLanes] = im[k1 * kLanes];
            }
        }
    }
}

// The real spectrum from the half-length complex one Z: with E = (Z[k] +
// conj Z[h-k])/2, O = (Z[k] - conj Z[h-k])/(2i) and W = W_n^k, X[k] = E + W*O
// and X[h-k] = conj(E - W*O); packed as x[k] = Re X[k], x[n-k] = Im X[k].
void realSpectrum(const FftTables& t, const FftScratch& s, double* x) {
    const long n = t.n;
    const long h = t.half;
    const double* zRe = s.pointsRe;
    const double* zIm = s.pointsIm;
    // Point k = n2*k1 + k2 is at k1*stride + k2 (n2 a power of two).
    const long stride = pointsRowStride(t);
    const int rowShift = __builtin_ctzl(static_cast<unsigned long>(t.n2));
    const long columnMask = t.n2 - 1;
    const auto place = [=](long k) { return (k >> rowShift) * stride + (k & columnMask); };
    x[0] = zRe[0] + zIm[0];
    x[h] = zRe[0] - zIm[0];
    x[h / 2] = zRe[place(h / 2)];
    x[n - h / 2] = -zIm[place(h / 2)];
    // The first block, whose partner would wrap past h, one line at a time.
    for (long k = 1; k < kLanes; ++k) {
        const long p = place(h - k);
        const double er = 0.5 * (zRe[k] + zRe[p]), ei = 0.5 * (zIm[k] - zIm[p]);
        const double orr = 0.5 * (zIm[k] + zIm[p]), oi = -0.5 * (zRe[k] - zRe[p]);
        const double wr = t.colRe[k], wi = t.colIm[k];
        const double wor = wr * orr - wi * oi, woi = wr * oi + wi * orr;
        x[k] = er + wor;
        x[n - k] = ei + woi;
        x[h - k] = er - wor;
        x[h + k] = woi - ei;
    }
    for (long k = kLanes; k < h / 2; k += kLanes) {
        // The partners' kLanes points may run into the next row's first (in
        // the padding).
        const long p = place(h - k - (kLanes - 1));
        const Lanes zr = load(zRe + place(k)), zi = load(zIm + place(k));
        const Lanes pr = reversed(load(zRe + p)), pi = reversed(load(zIm + p));
        const Lanes er = 0.5 * (zr + pr), ei = 0.5 * (zi - pi);
        const Lanes orr = 0.5 * (zi + pi), oi = (pr - zr) * 0.5;
        const long k1 = k >> rowShift;
        const Complex w = times(loadRow(t.colRe, t.colIm, (k & columnMask) / kLanes), t.rowRe[k1], t.rowIm[k1]);
        const Lanes wor = w.re * orr - w.im * oi, woi = w.re * oi + w.im * orr;
        store(x + k, er + wor);
        store(x + n - k - (kLanes - 1), reversed(ei + woi));
        store(x + h - k - (kLanes - 1), reversed(er - wor));
        store(x + h + k, woi - ei);
    }
}

}  // namespace

// The whole planned transform of t.n real values in place.
void plannedRealFft(const FftTables& t, const FftScratch& s, double* x) noexcept {
    columnsOfInput(t, s, x);
    columnsOfRows(t, s);
    realSpectrum(t, s, x);
}

}  // namespace measMath::fft::VU_FFT_ISA
