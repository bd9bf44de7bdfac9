// The planned real FFT's kernels, compiled once per instruction set: the
// including file defines VU_FFT_ISA (the namespace of that build) and the
// compiler flags of the set. Every value is a row of kLanes doubles of
// adjacent columns, so that the column transforms need no shuffles; the
// vector type maps onto the widest registers of the build.
#include <cstring>
#include <utility>

#include "FftTables.h"
#include "IsaDoubles.h"

// The vectors never cross this file's internal functions: how a wider vector
// would be passed between separately compiled code does not matter here.
#pragma GCC diagnostic ignored "-Wpsabi"

#ifndef VU_FFT_ISA
#error "VU_FFT_ISA names the instruction set of this build"
#endif

namespace measMath::fft::VU_FFT_ISA {
namespace {

constexpr long kWidth = VU_ISA_DOUBLES;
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

// The even and the odd ones of 2*kWidth consecutive values.
inline void deinterleave(const double* p, Native& evens, Native& odds) {
    Native lo, hi;
    std::memcpy(&lo, p, sizeof(Native));
    std::memcpy(&hi, p + kWidth, sizeof(Native));
#if defined(__AVX512F__)
    evens = __builtin_shufflevector(lo, hi, 0, 2, 4, 6, 8, 10, 12, 14);
    odds = __builtin_shufflevector(lo, hi, 1, 3, 5, 7, 9, 11, 13, 15);
#elif defined(__AVX__)
    evens = __builtin_shufflevector(lo, hi, 0, 2, 4, 6);
    odds = __builtin_shufflevector(lo, hi, 1, 3, 5, 7);
#else
    evens = __builtin_shufflevector(lo, hi, 0, 2);
    odds = __builtin_shufflevector(lo, hi, 1, 3);
#endif
}

struct Complex {
    Lanes re;
    Lanes im;
};

inline Complex loadRow(const double* re, const double* im, long row) {
    return {load(re + row * kLanes), load(im + row * kLanes)};
}

inline Complex times(const Complex& a, double wr, double wi) {
    return {a.re * wr - a.im * wi, a.re * wi + a.im * wr};
}

inline Native at(const double* p, long row, long part) {
    Native v;
    std::memcpy(&v, p + row * kLanes + part * kWidth, sizeof v);
    return v;
}

inline void put(double* p, long row, long part, const Native& v) {
    std::memcpy(p + row * kLanes + part * kWidth, &v, sizeof v);
}

// The rows a pass reads and writes, one register's worth (part) at a time:
// a working buffer of rows of kLanes values, split in real and imaginary parts.
struct Rows {
    double* re;
    double* im;

    void get(long row, long part, Native& r, Native& i) const {
        r = at(re, row, part);
        i = at(im, row, part);
    }
    void put(long row, long part, const Native& r, const Native& i) const {
        VU_FFT_ISA::put(re, row, part, r);
        VU_FFT_ISA::put(im, row, part, i);
    }
};

// One pass of the self-sorting radix-4 transform over rows: sub-length len,
// stride s rows, twiddles W_len^p = W_L^(p*ts) from the table of length L.
// Each register's worth of a row is done on its own, which keeps the
// butterfly within the register file. Reads every row of from before it
// writes the same row of to, so from and to may not be one area.
template <bool kTwiddled, typename From, typename To>
inline void radix4Butterflies(long s, long in, long q4, long out, const From& from, const To& to,
                              const double* w) {
    for (long q = 0; q < s; ++q) {
        for (long i = 0; i < kParts; ++i) {
            Native ar, ai, br, bi, cr, ci, dr, di;
            from.get(in + q, i, ar, ai);
            from.get(in + q + s * q4, i, br, bi);
            from.get(in + q + 2 * s * q4, i, cr, ci);
            from.get(in + q + 3 * s * q4, i, dr, di);
            const Native apcR = ar + cr, apcI = ai + ci;
            const Native amcR = ar - cr, amcI = ai - ci;
            const Native bpdR = br + dr, bpdI = bi + di;
            const Native bmdR = br - dr, bmdI = bi - di;
            const long o = out + q;
            to.put(o, i, apcR + bpdR, apcI + bpdI);
            const Native y1r = amcR + bmdI, y1i = amcI - bmdR;
            const Native y2r = apcR - bpdR, y2i = apcI - bpdI;
            const Native y3r = amcR - bmdI, y3i = amcI + bmdR;
            if constexpr (kTwiddled) {
                to.put(o + s, i, y1r * w[0] - y1i * w[1], y1r * w[1] + y1i * w[0]);
                to.put(o + 2 * s, i, y2r * w[2] - y2i * w[3], y2r * w[3] + y2i * w[2]);
                to.put(o + 3 * s, i, y3r * w[4] - y3i * w[5], y3r * w[5] + y3i * w[4]);
            } else {
                to.put(o + s, i, y1r, y1i);
                to.put(o + 2 * s, i, y2r, y2i);
                to.put(o + 3 * s, i, y3r, y3i);
            }
        }
    }
}

template <typename From, typename To>
void radix4Pass(long len, long s, long ts, const double* wr, const double* wi, const From& from,
                const To& to) {
    const long q4 = len / 4;
    radix4Butterflies<false>(s, 0, q4, 0, from, to, nullptr);
    for (long p = 1; p < q4; ++p) {
        const double w[6] = {wr[p * ts], wi[p * ts], wr[2 * p * ts], wi[2 * p * ts], wr[3 * p * ts], wi[3 * p * ts]};
        radix4Butterflies<true>(s, s * p, q4, s * 4 * p, from, to, w);
    }
}

// The closing radix-2 pass when the length is an odd power of two.
template <typename From, typename To>
void radix2Pass(long s, const From& from, const To& to) {
    for (long q = 0; q < s; ++q) {
        for (long i = 0; i < kParts; ++i) {
            Native ar, ai, br, bi;
            from.get(q, i, ar, ai);
            from.get(q + s, i, br, bi);
            to.put(q, i, ar + br, ai + bi);
            to.put(q + s, i, ar - br, ai - bi);
        }
    }
}

// Length-L transforms (L >= 8) of kLanes columns at once: the first pass
// reads rows 0..L-1 through source, the last writes the result in natural
// order through sink, and the passes between go back and forth between the
// working buffers a and b. Source and sink may be one area (each row is read
// by the first pass, which writes a working buffer, before the last pass
// writes any). Sink may be a working buffer itself: the one the last pass
// does not read, which is then passed back through lastRows.
template <typename Source, typename Sink>
void columnTransform(long L, const double* wr, const double* wi, const Source& source, const Sink& sink,
                     Rows a, Rows b) {
    long len = L;
    long s = 1;
    // One pass from `from` to `to`: radix-4 while the sub-length allows, else
    // the closing radix-2. True when it was the last.
    const auto pass = [&](const auto& from, const auto& to) {
        if (len >= 4) {
            radix4Pass(len, s, L / len, wr, wi, from, to);
            len /= 4;
            s *= 4;
        } else {
            radix2Pass(s, from, to);
            len = 1;
        }
    };
    pass(source, a);
    for (;;) {
        if (len == 2 || len == 4) {
            pass(a, sink);
            return;
        }
        pass(a, b);
        std::swap(a, b);
    }
}

// The working buffer that column transforms whose sink is one of a and b
// write last: the one that the last pass does not read.
inline Rows lastRows(long L, Rows a, Rows b) {
    long passes = 0;
    for (long len = L; len > 1; len = len >= 4 ? len / 4 : 1) ++passes;
    // The first pass writes a, the second b, and so on.
    return passes % 2 == 1 ? a : b;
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

// Rows t2 of the input's columns c .. c+kLanes-1, read by the first pass of
// their transform: the n2 x n1 matrix z[t1 + n1*t2], z[t] = x[2t] + i*x[2t+1].
struct InputRows {
    const double* x;
    long n1;
    long c;

    void get(long t2, long part, Native& r, Native& i) const {
        deinterleave(x + 2 * (c + n1 * t2 + part * kWidth), r, i);
    }
};

// Columns t1 of the input: transformed over t2, then stored transposed, row
// t1 of n2 points.
void columnsOfInput(const FftTables& t, const FftScratch& s, const double* x) {
    const long stride = pointsRowStride(t);
    const Rows a{s.aRe, s.aIm}, b{s.bRe, s.bIm};
    const Rows result = lastRows(t.n2, a, b);
    for (long c = 0; c < t.n1; c += kLanes) {
        columnTransform(t.n2, t.w2Re, t.w2Im, InputRows{x, t.n1, c}, result, a, b);
        for (long k2 = 0; k2 < t.n2; k2 += kWidth) {
            for (long i = 0; i < kParts; ++i) {
                const long column = c + i * kWidth;
                transposeInto(result.re, k2, i, s.pointsRe + column * stride + k2, stride);
                transposeInto(result.im, k2, i, s.pointsIm + column * stride + k2, stride);
            }
        }
    }
}

// Rows of the points, columns c .. c+kLanes-1 (row t1 at t1 * stride): read
// twiddled by W_half^(t1*k2) by the first pass of their transform, and written
// back in place by the last.
struct PointRows {
    double* re;
    double* im;
    long stride;
    long c;
    const double* laneRe;  // the tables' W_half^(t1*j), j < kLanes
    const double* laneIm;
    const double* blockRe;  // the tables' W_half^(c*t1)
    const double* blockIm;

    void get(long t1, long part, Native& r, Native& i) const {
        Native vr, vi;
        std::memcpy(&vr, re + t1 * stride + c + part * kWidth, sizeof vr);
        std::memcpy(&vi, im + t1 * stride + c + part * kWidth, sizeof vi);
        const Native lr = at(laneRe, t1, part), li = at(laneIm, t1, part);
        const double br = blockRe[t1], bi = blockIm[t1];
        const Native wr = lr * br - li * bi, wi = lr * bi + li * br;
        r = vr * wr - vi * wi;
        i = vr * wi + vi * wr;
    }
    void put(long k1, long part, const Native& r, const Native& i) const {
        std::memcpy(re + k1 * stride + c + part * kWidth, &r, sizeof r);
        std::memcpy(im + k1 * stride + c + part * kWidth, &i, sizeof i);
    }
};

// Rows t1 of the points, twiddled by W_half^(t1*k2) and transformed over t1
// for kLanes columns k2 at a time; the result Z[n2*k1 + k2] goes back in
// place, so the points end in natural order.
void columnsOfRows(const FftTables& t, const FftScratch& s) {
    const long stride = pointsRowStride(t);
    const Rows a{s.aRe, s.aIm}, b{s.bRe, s.bIm};
    for (long c = 0, block = 0; c < t.n2; c += kLanes, ++block) {
        const PointRows points{s.pointsRe, s.pointsIm, stride, c, t.laneRe, t.laneIm,
                               t.blockRe + block * t.n1, t.blockIm + block * t.n1};
        columnTransform(t.n1, t.w1Re, t.w1Im, points, points, a, b);
    }
    // Each row's first point again after the previous row's end.
    for (long k1 = 1; k1 < t.n1; ++k1) {
        s.pointsRe[k1 * stride - kLanes] = s.pointsRe[k1 * stride];
        s.pointsIm[k1 * stride - kLanes] = s.pointsIm[k1 * stride];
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
