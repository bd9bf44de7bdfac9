// The defaults of the device attributes that depend on the device, computed
// by the device session from the device capabilities before the scope session
// exists. Each field has a presence flag, which no reader looks at: readers
// take the values once, during construction, and keep no reference.
#pragma once

#include <cstdint>

namespace vusdo {

template <typename T>
struct DeviceDefault {
    bool present = false;
    T value{};

    void set(const T& newValue) noexcept {
        value = newValue;
        present = true;
    }
};

struct DeviceDefaults {
    // Set to 1 by the device session; read by nobody in the scope session.
    DeviceDefault<int32_t> unused;
    // Ohms (1000000.0).
    DeviceDefault<double> inputImpedance;
    // The largest vertical range listed for input-impedance code 2.
    DeviceDefault<double> maxVerticalRange;
    // Bits (16).
    DeviceDefault<int32_t> binarySampleWidth;
    DeviceDefault<int32_t> resolution;
    // Hz.
    DeviceDefault<double> sampleClockTimebaseRate;
    // Hz; also the maximum RIS rate below.
    DeviceDefault<double> maxRealTimeSampleRate;
    DeviceDefault<double> maxRisRate;
    DeviceDefault<bool> interleavingOffsetCorrection;
    // A clocking terminal value (1: no source).
    DeviceDefault<int32_t> referenceClockSource;
};

}  // namespace vusdo
