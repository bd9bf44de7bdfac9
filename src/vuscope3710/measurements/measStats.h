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
    // Empties the statistics: minimum and maximum at the largest finite doubles.
    virtual void reset();
    virtual uint32_t count() const { return count_; }

  private:
    // Sets the units of the sums to 2^exponent (a value added).
    void setUnits(int exponent);

    uint32_t count_ = 0;
    uint32_t summed_ = 0;  // the values in the sums: those not infinite
    bool seen_ = false;    // minimum_ and maximum_ are values added
    int exponent_ = 0;     // sum_ counts in units of 2^exponent_, the squares in 2^(2·exponent_)
    bool scaled_ = false;  // exponent_ is that of a value added
    double down_ = 1.0;    // 2^-exponent_, or 0 where that is beyond the doubles
    double limit_ = 0.0;   // 2^(exponent_ + 1) once scaled_: smaller values keep the units
    double sum_ = 0.0;
    double sumOfSquares_ = 0.0;
    double minimum_ = 0.0;
    double maximum_ = 0.0;
};
