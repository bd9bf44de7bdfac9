// Running statistics of one measurement: count, sum, sum of squares,
// minimum and maximum of the values added. The sums are held in units of a
// power of two near the largest magnitude added, so that values at either
// end of the range of doubles neither overflow nor vanish when squared.
// An infinite value counts in the count, the minimum and the maximum, which
// are the values seen (+inf or -inf among them); the mean and the standard
// deviation are those of the values that are not infinite, so that a series
// holding infinities never makes them not a number.
#pragma once

#include <cstdint>

class measStats {
  public:
    measStats() { reset(); }
    virtual ~measStats() = default;

    virtual void add(const double* x);
    // Mean (0 for no value that is not infinite), sample standard deviation
    // (0 below two such values or for a non-positive variance sum), minimum,
    // maximum and count (of every value added).
    virtual void results(double* mean, double* stdev, double* min, double* max,
                         int32_t* count) const;
    // Empties the statistics: until a value that is not a NaN, the minimum
    // and maximum are the largest finite doubles.
    virtual void reset();
    virtual uint32_t count() const { return count_; }

  private:
    // Adds a value that is not a magnitude below limit_ to the sums (an
    // infinite one only to the count of those left out). Kept apart, so that
    // the common case takes no frame.
    [[gnu::noinline]] void addBeyondUnits(double value);
    // Sets the units of the sums to 2^exponent (a value added).
    void setUnits(int exponent);

    uint32_t count_ = 0;
    uint32_t infinite_ = 0;  // the values left out of the sums
    int exponent_ = 0;       // sum_ counts in units of 2^exponent_, the squares in 2^(2·exponent_)
    bool scaled_ = false;    // exponent_ is that of a value added
    double down_ = 1.0;      // 2^-exponent_, or 0 where that is beyond the doubles
    // 2^(exponent_ + 1) once scaled_ where down_ is not 0, else 0: a smaller
    // magnitude keeps the units and scales by down_.
    double limit_ = 0.0;
    double sum_ = 0.0;
    double sumOfSquares_ = 0.0;
    // The least and the largest value added that is not a NaN: +inf and
    // -inf while there is none.
    double minimum_ = 0.0;
    double maximum_ = 0.0;
};
