// The array measurements that write their result straight into the context's
// result descriptor (never more than its capacity) and are computed again at
// every request: element-wise operations, windows, derivative, running
// integral, unit impulse and the two-channel arithmetic.
#pragma once

#include "baseMeas.h"

// Base of the direct writers: the computed flag is cleared after writing and
// the value is 1.0.
class measDirectWriter : public baseMeas {
  public:
    double getValue() override;

  protected:
    // Sets the result header; the number of values that fit in the result
    // buffer out of m (0 without a buffer).
    uint32_t startResult(uint32_t m, double firstX, double increment) const;
    // The same for the n - 2 inner samples, one increment in; fewer than
    // three samples leave none and give no result and status 7.
    uint32_t startInnerResult(uint32_t n, double firstX, double increment) const;
    // The refusal of startInnerResult for n samples (0: none).
    static int32_t innerRefusal(uint32_t n);
};

// value i = op(x[i]): ids 4000, 4025, 4026, 4008.
class measElementWise : public measDirectWriter {
  public:
    using Op = double (*)(double x, const measSettings& settings);
    explicit measElementWise(Op op) : op_(op) {}
    double compute(const double* data, uint32_t count, double increment, double firstX) override;

  private:
    Op op_;
};

// The samples times a window kernel: ids 4009, 4010, 4020, 4023, 4024.
class measWindow : public measDirectWriter {
  public:
    using Kernel = long (*)(double* w, long n) noexcept;
    explicit measWindow(Kernel kernel) : kernel_(kernel) {}
    double compute(const double* data, uint32_t count, double increment, double firstX) override;

  private:
    Kernel kernel_;
};

// (x[i+2] - x[i]) / (2 increment) over n - 2 values (id 4007).
class measDerivative : public measDirectWriter {
  public:
    uint32_t outputLength(uint32_t n) override { return n >= 2 ? n - 2 : 0; }
    int32_t recordRefusal(uint32_t n) override { return innerRefusal(n); }
    double compute(const double* data, uint32_t count, double increment, double firstX) override;
};

// Running integral with the 1-4-1 weights over n - 2 values (id 4006):
// value k is the running sum of the terms (x[j] + 4 x[j+1] + x[j+2]) · dt / 6,
// j <= k. Beside samples whose sums overflow, a value whose terms hold none
// of them is the plain running sum, bit for bit, and a later one lies
// within (k + 6) · 2^-53 times the sum of its terms' magnitudes of the
// exact sum.
class measArrayIntegral : public measDirectWriter {
  public:
    uint32_t outputLength(uint32_t n) override { return n >= 2 ? n - 2 : 0; }
    int32_t recordRefusal(uint32_t n) override { return innerRefusal(n); }
    double compute(const double* data, uint32_t count, double increment, double firstX) override;
};

// 1, 0, 0, ... with first x 0 and increment 1; sets the impulse mode (id 4027).
class measImpulse : public measDirectWriter {
  public:
    double outputIncrement(uint32_t, double) override { return 1.0; }
    double compute(const double* data, uint32_t count, double increment, double firstX) override;
};

// x[i] op q[i] with q the partner's processed waveform: ids 4012 to 4015.
class measChannelArithmetic : public measDirectWriter {
  public:
    using Op = double (*)(double x, double q);
    explicit measChannelArithmetic(Op op) : op_(op) {}
    // The partner's refusal of its processed record (a length query of it).
    int32_t recordRefusal(uint32_t n) override;
    double compute(const double* data, uint32_t count, double increment, double firstX) override;

  private:
    Op op_;
};
