// The spectral measurements: amplitude and phase spectra of one waveform
// (zero-padded to a power of two), the frequency and amplitude of the
// strongest non-DC line, and the spectrum in dB relative to that line.
#pragma once

#include "baseMeas.h"

// Largest power of two below n (0 for n < 2): the lines of a spectrum of n samples.
uint32_t measSpectrumLines(uint32_t n);

// The spacing of those lines in hertz for samples increment seconds apart:
// 1 / (N increment), N the transform length (twice the lines).
double measSpectrumLineSpacing(uint32_t n, double increment);

// line[i] := 20 log10(line[i] / reference), i < m; where the ratio is not a
// normal double, 20 (log10 line[i] - log10 reference), but a line of 0 with
// a finite ratio keeps -inf.
void measDecibels(double* line, uint32_t m, double reference);

// Amplitude spectrum (id 4003): RMS amplitudes, first x 0 Hz, increment df;
// also writes the phases into the phase spectrum (dependency 30). The value
// is the transform length.
class measAmpSpectrum : public baseArrayMeas {
  public:
    double compute(const double* data, uint32_t count, double increment, double firstX) override;
    uint32_t outputLength(uint32_t n) override { return measSpectrumLines(n); }
    double outputIncrement(uint32_t n, double increment) override {
        return measSpectrumLineSpacing(n, increment);
    }
    // Fewer than two samples, or more than 2^31.
    int32_t recordRefusal(uint32_t n) override;
    // The amplitudes themselves, elementCount() of them.
    const double* lines() const { return array.data; }

  private:
    measArray transformed_;  // the record zero-padded to a power of two, then its transform
};

// Phase spectrum (id 4002): unwrapped phases in radians, computed by the
// amplitude spectrum (dependency 29).
class measPhaseSpectrum : public measAmpSpectrum {
  public:
    double compute(const double* data, uint32_t count, double increment, double firstX) override;
};

// Frequency of the largest non-DC line (id 1008); delivers its amplitude to 1009.
class measFFTFrequency : public baseMeas {
  public:
    double compute(const double* data, uint32_t count, double increment, double firstX) override;
};

// The amplitude spectrum in dB relative to the FFT amplitude (id 4019),
// computed afresh at every request.
class measDbConversion : public baseMeas {
  public:
    double compute(const double* data, uint32_t count, double increment, double firstX) override;
    uint32_t outputLength(uint32_t n) override { return measSpectrumLines(n); }
    double outputIncrement(uint32_t n, double increment) override {
        return measSpectrumLineSpacing(n, increment);
    }
    // The spectrum's refusal, or two lines or fewer (no line beside DC to
    // refer to).
    int32_t recordRefusal(uint32_t n) override;
    // A spectrum whose reference line holds nothing has no decibels.
    bool refusesOnValues() const override { return true; }
};
