// The level measurements of one waveform: extremes, histogram states, top and
// base, reference levels in volts, averages and RMS values, areas, the
// integral, overshoot and preshoot, and the Hann-weighted DC and AC estimates.
#pragma once

#include "baseMeas.h"

// Maximum (id 6); delivers the minimum to dependency 7.
class measVoltageMax : public baseMeas {
  public:
    double compute(const double* data, uint32_t count, double increment, double firstX) override;
    // Extremes of count samples from the first (NaN samples change nothing).
    virtual void scanMinMax(const double* data, uint32_t count, double* min, double* max);
};

// Minimum (id 7); delivers the maximum to dependency 6.
class measVoltageMin : public measVoltageMax {
  public:
    double compute(const double* data, uint32_t count, double increment, double firstX) override;
};

// Overshoot after the first complete edge, in percent of the amplitude (id 18).
class measOvershoot : public measVoltageMax {
  public:
    double compute(const double* data, uint32_t count, double increment, double firstX) override;
};

// Preshoot before the second (else the first) complete edge, in percent (id 19).
class measPreshoot : public measVoltageMax {
  public:
    double compute(const double* data, uint32_t count, double increment, double firstX) override;
};

// High state (id 8): the fullest bin of the upper 40 % of the last-acquisition
// histogram; delivered to the top when it holds more than 5 % of the samples.
class measVoltageHi : public baseMeas {
  public:
    double compute(const double* data, uint32_t count, double increment, double firstX) override;
};

// Low state (id 9): the fullest bin of the lower 40 %; delivered to the base.
class measVoltageLo : public baseMeas {
  public:
    double compute(const double* data, uint32_t count, double increment, double firstX) override;
};

// Top (id 1007): the high state when it delivered one, else the maximum.
class measVoltageTop : public baseMeas {
  public:
    double compute(const double* data, uint32_t count, double increment, double firstX) override;
};

// Base (id 1006): the low state when it delivered one, else the minimum.
class measVoltageBase : public baseMeas {
  public:
    double compute(const double* data, uint32_t count, double increment, double firstX) override;
};

// Low reference level in volts (id 1000); its subclasses the mid and high ones.
class measLowRefVolts : public baseMeas {
  public:
    double compute(const double* data, uint32_t count, double increment, double firstX) override;
    // A reference setting in volts: itself, or a percentage of the span
    // chosen by the percentage method above its base level.
    virtual double levelToVolts(double setting);

  protected:
    virtual double referenceSetting() const;
};

class measMidRefVolts : public measLowRefVolts {
  protected:
    double referenceSetting() const override;
};

class measHighRefVolts : public measLowRefVolts {
  protected:
    double referenceSetting() const override;
};

// Mean of the samples (id 10).
class measVoltageAverage : public baseMeas {
  public:
    double compute(const double* data, uint32_t count, double increment, double firstX) override;
};

// Root mean square of the samples (id 4).
class measVoltageRMS : public baseMeas {
  public:
    double compute(const double* data, uint32_t count, double increment, double firstX) override;
};

// Mean over the samples of one period (id 17).
class measVoltageCycleAverage : public measVoltageAverage {
  public:
    double compute(const double* data, uint32_t count, double increment, double firstX) override;
};

// RMS over the samples of one period (id 16).
class measVoltageCycleRMS : public measVoltageRMS {
  public:
    double compute(const double* data, uint32_t count, double increment, double firstX) override;
};

// count · increment · average (id 1003).
class measArea : public baseMeas {
  public:
    double compute(const double* data, uint32_t count, double increment, double firstX) override;
};

// The area of one period (id 1004).
class measCycleArea : public baseMeas {
  public:
    double compute(const double* data, uint32_t count, double increment, double firstX) override;
};

// Simpson's rule, with a closing trapezoid for an even count (id 1005).
class measIntegral : public baseMeas {
  public:
    double compute(const double* data, uint32_t count, double increment, double firstX) override;
};

// Hann-weighted mean (id 1013).
class measDCEstimate : public baseMeas {
  public:
    double compute(const double* data, uint32_t count, double increment, double firstX) override;
};

// Hann-weighted RMS about the DC estimate (id 1012).
class measACEstimate : public baseMeas {
  public:
    double compute(const double* data, uint32_t count, double increment, double firstX) override;
};
