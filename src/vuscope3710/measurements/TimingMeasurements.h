// The timing measurements of one waveform: crossings of the mid reference
// level found by a hysteresis detector, and the periods, frequencies, widths,
// duty cycles, transition times, slew rates, and the delay and phase to the
// partner channel derived from them.
#pragma once

#include "baseMeas.h"

// One level crossing: time from the record's first sample (without its first
// x); direction 0 falling, 1 rising.
struct measCrossing {
    double time;
    uint8_t direction;
};

// Period (id 3): the time from the first to the third crossing.
class measPeriod : public baseMeas {
  public:
    double compute(const double* data, uint32_t count, double increment, double firstX) override;
    // Records at most maxCount crossings of level into out. After each one
    // the detector waits until the signal has gone beyond the opposite
    // bound level ± hysteresis; the first is taken once it has been beyond one.
    virtual void findCrossings(const double* data, uint32_t n, measCrossing* out, uint32_t maxCount,
                               uint32_t* found, double increment, double level, double hysteresis);

  protected:
    // As findCrossings, recording only the crossings at or after time from
    // (the detector still watches the samples before it).
    static void crossingsFrom(const double* data, uint32_t n, measCrossing* out, uint32_t maxCount,
                              uint32_t* found, double increment, double level, double hysteresis,
                              double from);
    // Crossings of this record at the mid reference level (dependency 22);
    // false with a failed status.
    bool midCrossings(const double* data, uint32_t n, double increment, measCrossing* out, uint32_t maxCount,
                      uint32_t* found);
    // The positive or negative width from the first three crossings; the
    // width of the other kind, when found, is delivered to otherKey.
    double pulseWidth(const double* data, uint32_t n, double increment, bool positive, int32_t otherKey);
};

// Mean period over up to 256 crossings (id 1015).
class measAvgPeriod : public measPeriod {
  public:
    double compute(const double* data, uint32_t count, double increment, double firstX) override;
};

// Positive width (id 12); delivers the negative width it finds to 11.
class measWidthPositive : public measPeriod {
  public:
    double compute(const double* data, uint32_t count, double increment, double firstX) override;
};

// Negative width (id 11); delivers the positive width it finds to 12.
class measWidthNegative : public measPeriod {
  public:
    double compute(const double* data, uint32_t count, double increment, double firstX) override;
};

// Time delay to the partner channel's first crossing in this one's
// direction (id 1014), from absolute times. The partner's processing steps
// run first; both records are searched only over the time both cover, from
// the later of the two first x.
class measTimeDelay : public measPeriod {
  public:
    double compute(const double* data, uint32_t count, double increment, double firstX) override;
};

// 1 / dependency 3 (ids 2, 1016); 0.0 when that fails.
class measFrequency : public baseMeas {
  public:
    double compute(const double* data, uint32_t count, double increment, double firstX) override;
};

// 100 · positive width / period (id 14).
class measDutyCyclePositive : public baseMeas {
  public:
    double compute(const double* data, uint32_t count, double increment, double firstX) override;
};

// 100 − positive duty cycle (id 13).
class measDutyCycleNegative : public baseMeas {
  public:
    double compute(const double* data, uint32_t count, double increment, double firstX) override;
};

// Time from the last start-level crossing to the first end-level crossing
// after it (ids 0 and 1, levels from dependencies 64 and 65).
class measRiseFallTime : public baseMeas {
  public:
    double compute(const double* data, uint32_t count, double increment, double firstX) override;
};

// (dependency 64 − dependency 65) / transition time (ids 1010, 1011).
class measSlewRate : public baseMeas {
  public:
    double compute(const double* data, uint32_t count, double increment, double firstX) override;
};

// 360 · time delay / period, in degrees (id 1018).
class measPhaseDelay : public baseMeas {
  public:
    double compute(const double* data, uint32_t count, double increment, double firstX) override;
};
