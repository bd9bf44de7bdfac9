// A measurement library over its own sample array for the tests of the
// measurement classes: loading waveforms, scalar and array requests, and
// generated waveforms.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <vector>

#include "measurements/measLib.h"

namespace meastest {

inline constexpr double kTwoPi = 6.283185307179586;

// n samples of f(i).
inline std::vector<double> generate(int n, const std::function<double(int)>& f) {
    std::vector<double> v(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) v[static_cast<std::size_t>(i)] = f(i);
    return v;
}

// amplitude · sin(2π i / samplesPerPeriod + phase).
inline std::vector<double> sine(int n, double amplitude, double samplesPerPeriod, double phase = 0.0) {
    return generate(n, [=](int i) { return amplitude * std::sin(kTwoPi * i / samplesPerPeriod + phase); });
}

class MeasLibFixture : public testing::Test {
  protected:
    struct Scalar {
        int32_t status;
        double value;
    };
    struct Array {
        int32_t status;
        std::vector<double> values;
        double firstX;
        double increment;
    };

    // Tells the library before it writes the samples, as the driver does
    // (it counts only where the test made the library take the tellings).
    static void load(measArray& s, measLib& l, const std::vector<double>& values, double firstX = 0.0,
                     double increment = 1.0) {
        l.samplesChanging();
        s.allocate(static_cast<uint32_t>(values.size()));
        std::copy(values.begin(), values.end(), s.data);
        s.count = static_cast<uint32_t>(values.size());
        s.firstX = firstX;
        s.increment = increment;
        l.markNewWaveform();
    }
    void load(const std::vector<double>& values, double firstX = 0.0, double increment = 1.0) {
        load(samples, lib, values, firstX, increment);
    }
    static Scalar scalar(measLib& l, uint32_t id) {
        Scalar s{0, 0.0};
        s.status = l.computeScalar(id, &s.value);
        return s;
    }
    Scalar scalar(uint32_t id) { return scalar(lib, id); }
    // The value of id, which must succeed.
    double value(uint32_t id) {
        const Scalar s = scalar(id);
        EXPECT_EQ(s.status, 0) << "id " << id;
        return s.value;
    }
    static Array array(measLib& l, uint32_t id, uint32_t capacity = 100000) {
        Array a{0, std::vector<double>(capacity), 0, 0};
        uint32_t count = 0;
        a.status = l.computeArray(id, capacity, a.values.data(), &count, &a.firstX, &a.increment);
        a.values.resize(std::min(count, capacity));
        return a;
    }
    Array array(uint32_t id, uint32_t capacity = 100000) { return array(lib, id, capacity); }

    measArray samples;
    measLib lib{&samples};
};

}  // namespace meastest
