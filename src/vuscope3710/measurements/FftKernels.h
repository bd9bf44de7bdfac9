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

#if defined(__AVX__)
constexpr long kWidth = 4;
#else
constexpr long kWidth = 2;
#endif
constexpr long kParts = kLanes / kWidth;

typedef double Native __attribute__((vector_size(kWidth * sizeof(double))));
typedef long NativeIndex __attribute__((vector_size(kWidth * sizeof(long))));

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
#if defined(__AVX__)
    const NativeIndex backwards{3, 2, 1, 0};
#else
    const NativeIndex backwards{1, 0};
#endif
    Lanes r;
    for (long i = 0; i < kParts; ++i) r.part[i] = __builtin_shuffle(v.part[kParts - 1 - i], backwards);
    return r;
}

// The even and the odd ones of 2*kLanes consecutive values.
inline void deinterleave(const double* p, Lanes* evens, Lanes* odds) {
#if defined(__AVX__)
    const NativeIndex even{0, 2, 4, 6};
    const NativeIndex odd{1, 3, 5, 7};
#else
    const NativeIndex even{0, 2};
    const NativeIndex odd{1, 3};
#endif
    for (long i = 0; i < kParts; ++i) {
        Native lo, hi;
        std::memcpy(&lo, p + 2 * i * kWidth, sizeof(Native));
        std::memcpy(&hi, p + (2 * i + 1) * kWidth, sizeof(Native));
        evens->part[i] = __builtin_shuffle(lo, hi, even);
        odds->part[i] = __builtin_shuffle(lo, hi, odd);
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

// The four outputs of a radix-4 butterfly before their twiddles.
struct Quad {
    Complex y0, y1, y2, y3;
};

inline Quad butterfly(const Complex& a, const Complex& b, const Complex& c, const Complex& d) {
    const Lanes apcR = a.re + c.re, apcI = a.im + c.im;
    const Lanes amcR = a.re - c.re, amcI = a.im - c.im;
    const Lanes bpdR = b.re + d.re, bpdI = b.im + d.im;
    const Lanes bmdR = b.re - d.re, bmdI = b.im - d.im;
    return {{apcR + bpdR, apcI + bpdI},
            {amcR + bmdI, amcI - bmdR},
            {apcR - bpdR, apcI - bpdI},
            {amcR - bmdI, amcI + bmdR}};
}

// One pass of the self-sorting radix-4 transform over rows: sub-length len,
// stride s rows, twiddles W_len^p = W_L^(p*ts) from the table of length L.
void radix4Pass(long len, long s, long ts, const double* wr, const double* wi, const double* xr,
                const double* xi, double* yr, double* yi) {
    const long q4 = len / 4;
    for (long q = 0; q < s; ++q) {
        const Quad r = butterfly(loadRow(xr, xi, q), loadRow(xr, xi, q + s * q4),
                                 loadRow(xr, xi, q + s * 2 * q4), loadRow(xr, xi, q + s * 3 * q4));
        storeRow(yr, yi, q, r.y0);
        storeRow(yr, yi, q + s, r.y1);
        storeRow(yr, yi, q + 2 * s, r.y2);
        storeRow(yr, yi, q + 3 * s, r.y3);
    }
    for (long p = 1; p < q4; ++p) {
        const double w1r = wr[p * ts], w1i = wi[p * ts];
        const double w2r = wr[2 * p * ts], w2i = wi[2 * p * ts];
        const double w3r = wr[3 * p * ts], w3i = wi[3 * p * ts];
        for (long q = 0; q < s; ++q) {
            const Quad r = butterfly(loadRow(xr, xi, q + s * p), loadRow(xr, xi, q + s * (p + q4)),
                                     loadRow(xr, xi, q + s * (p + 2 * q4)), loadRow(xr, xi, q + s * (p + 3 * q4)));
            const long o = q + s * 4 * p;
            storeRow(yr, yi, o, r.y0);
            storeRow(yr, yi, o + s, times(r.y1, w1r, w1i));
            storeRow(yr, yi, o + 2 * s, times(r.y2, w2r, w2i));
            storeRow(yr, yi, o + 3 * s, times(r.y3, w3r, w3i));
        }
    }
}

// The closing radix-2 pass when the length is an odd power of two.
void radix2Pass(long s, const double* xr, const double* xi, double* yr, double* yi) {
    for (long q = 0; q < s; ++q) {
        const Complex a = loadRow(xr, xi, q);
        const Complex b = loadRow(xr, xi, q + s);
        storeRow(yr, yi, q, {a.re + b.re, a.im + b.im});
        storeRow(yr, yi, q + s, {a.re - b.re, a.im - b.im});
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

// Columns t1 of the n2 x n1 matrix z[t1 + n1*t2] (z[t] = x[2t] + i*x[2t+1]):
// transformed over t2, then stored transposed, row t1 of n2 points.
void columnsOfInput(const FftTables& t, const FftScratch& s, const double* x) {
    for (long c = 0; c < t.n1; c += kLanes) {
        for (long t2 = 0; t2 < t.n2; ++t2) {
            Complex v;
            deinterleave(x + 2 * (c + t.n1 * t2), &v.re, &v.im);
            storeRow(s.aRe, s.aIm, t2, v);
        }
        const double* re;
        const double* im;
        columnTransform(t.n2, t.w2Re, t.w2Im, s.aRe, s.aIm, s.bRe, s.bIm, &re, &im);
        for (long k2 = 0; k2 < t.n2; k2 += kLanes) {
            for (long j = 0; j < kLanes; ++j) {
                double* dRe = s.pointsRe + (c + j) * t.n2 + k2;
                double* dIm = s.pointsIm + (c + j) * t.n2 + k2;
                for (long i = 0; i < kLanes; ++i) {
                    dRe[i] = re[(k2 + i) * kLanes + j];
                    dIm[i] = im[(k2 + i) * kLanes + j];
                }
            }
        }
    }
}

// Rows t1 of the points, twiddled by W_half^(t1*k2) and transformed over t1
// for kLanes columns k2 at a time; the result Z[n2*k1 + k2] goes back in
// place, so the points end in natural order.
void columnsOfRows(const FftTables& t, const FftScratch& s) {
    for (long c = 0, b = 0; c < t.n2; c += kLanes, ++b) {
        const double* blockRe = t.blockRe + b * t.n1;
        const double* blockIm = t.blockIm + b * t.n1;
        for (long t1 = 0; t1 < t.n1; ++t1) {
            const Complex v{load(s.pointsRe + t1 * t.n2 + c), load(s.pointsIm + t1 * t.n2 + c)};
            const Complex w = times(loadRow(t.laneRe, t.laneIm, t1), blockRe[t1], blockIm[t1]);
            storeRow(s.aRe, s.aIm, t1, times(v, w));
        }
        const double* re;
        const double* im;
        columnTransform(t.n1, t.w1Re, t.w1Im, s.aRe, s.aIm, s.bRe, s.bIm, &re, &im);
        for (long k1 = 0; k1 < t.n1; ++k1) {
            store(s.pointsRe + k1 * t.n2 + c, load(re + k1 * kLanes));
            store(s.pointsIm + k1 * t.n2 + c, load(im + k1 * kLanes));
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
    x[0] = zRe[0] + zIm[0];
    x[h] = zRe[0] - zIm[0];
    x[h / 2] = zRe[h / 2];
    x[n - h / 2] = -zIm[h / 2];
    // The first block, whose partner would wrap past h, one line at a time.
    for (long k = 1; k < kLanes; ++k) {
        const double er = 0.5 * (zRe[k] + zRe[h - k]), ei = 0.5 * (zIm[k] - zIm[h - k]);
        const double orr = 0.5 * (zIm[k] + zIm[h - k]), oi = -0.5 * (zRe[k] - zRe[h - k]);
        const double wr = t.colRe[k], wi = t.colIm[k];
        const double wor = wr * orr - wi * oi, woi = wr * oi + wi * orr;
        x[k] = er + wor;
        x[n - k] = ei + woi;
        x[h - k] = er - wor;
        x[h + k] = woi - ei;
    }
    for (long k = kLanes; k < h / 2; k += kLanes) {
        const long p = h - k - (kLanes - 1);
        const Lanes zr = load(zRe + k), zi = load(zIm + k);
        const Lanes pr = reversed(load(zRe + p)), pi = reversed(load(zIm + p));
        const Lanes er = 0.5 * (zr + pr), ei = 0.5 * (zi - pi);
        const Lanes orr = 0.5 * (zi + pi), oi = (pr - zr) * 0.5;
        const long k1 = k / t.n2;
        const Complex w = times(loadRow(t.colRe, t.colIm, (k % t.n2) / kLanes), t.rowRe[k1], t.rowIm[k1]);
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
