// The driver exports the side-by-side benchmarks call, resolved by name from
// a driver library loaded at run time (any build's: the exports of the
// public header, which earlier builds have too), and the one session a
// benchmark's child opens through them.
#pragma once

#include <dlfcn.h>

#include <string>

#include "BoundExports.h"
#include "vuDavuv3710.h"

struct DriverCalls : BoundExports {
    explicit DriverCalls(void* library) {
        bind(library, initWithOptions, "vuDavuv3710_InitWithOptions");
        bind(library, close, "vuDavuv3710_close");
        bind(library, getError, "vuDavuv3710_GetError");
        bind(library, configureVertical, "vuDavuv3710_ConfigureVertical");
        bind(library, configureHorizontalTiming, "vuDavuv3710_ConfigureHorizontalTiming");
        bind(library, configureTriggerImmediate, "vuDavuv3710_ConfigureTriggerImmediate");
        bind(library, initiateAcquisition, "vuDavuv3710_InitiateAcquisition");
        bind(library, waitForAcquisitionToFinish, "vuDavuv3710_WaitForAcquisitionToFinish");
        bind(library, setInt32, "vuDavuv3710_SetAttributeViInt32");
        bind(library, setInt64, "vuDavuv3710_SetAttributeViInt64");
        bind(library, setReal64, "vuDavuv3710_SetAttributeViReal64");
        bind(library, addWaveformProcessing, "vuDavuv3710_AddWaveformProcessing");
        bind(library, fetch, "vuDavuv3710_Fetch");
        bind(library, fetchWaveform, "vuDavuv3710_FetchWaveform");
        bind(library, fetchBinary16, "vuDavuv3710_FetchBinary16");
        bind(library, fetchMeasurement, "vuDavuv3710_FetchMeasurement");
        bind(library, fetchMeasurementStats, "vuDavuv3710_FetchMeasurementStats");
        bind(library, fetchArrayMeasurement, "vuDavuv3710_FetchArrayMeasurement");
    }

    // The session's last error as text ("" when there is none to read).
    std::string errorOf(ViSession vi) const {
        ViStatus code = 0;
        ViChar text[1024] = "";
        if (getError == nullptr || getError(vi, &code, sizeof text, text) < 0) return "";
        return text;
    }

    decltype(&vuDavuv3710_InitWithOptions) initWithOptions = nullptr;
    decltype(&vuDavuv3710_close) close = nullptr;
    decltype(&vuDavuv3710_GetError) getError = nullptr;
    decltype(&vuDavuv3710_ConfigureVertical) configureVertical = nullptr;
    decltype(&vuDavuv3710_ConfigureHorizontalTiming) configureHorizontalTiming = nullptr;
    decltype(&vuDavuv3710_ConfigureTriggerImmediate) configureTriggerImmediate = nullptr;
    decltype(&vuDavuv3710_InitiateAcquisition) initiateAcquisition = nullptr;
    decltype(&vuDavuv3710_WaitForAcquisitionToFinish) waitForAcquisitionToFinish = nullptr;
    decltype(&vuDavuv3710_SetAttributeViInt32) setInt32 = nullptr;
    decltype(&vuDavuv3710_SetAttributeViInt64) setInt64 = nullptr;
    decltype(&vuDavuv3710_SetAttributeViReal64) setReal64 = nullptr;
    decltype(&vuDavuv3710_AddWaveformProcessing) addWaveformProcessing = nullptr;
    decltype(&vuDavuv3710_Fetch) fetch = nullptr;
    decltype(&vuDavuv3710_FetchWaveform) fetchWaveform = nullptr;
    decltype(&vuDavuv3710_FetchBinary16) fetchBinary16 = nullptr;
    decltype(&vuDavuv3710_FetchMeasurement) fetchMeasurement = nullptr;
    decltype(&vuDavuv3710_FetchMeasurementStats) fetchMeasurementStats = nullptr;
    decltype(&vuDavuv3710_FetchArrayMeasurement) fetchArrayMeasurement = nullptr;
};

// A driver loaded from a path and one session of it, closed with the object;
// each step records the first failure (empty while every step succeeded).
class DriverSession {
  public:
    explicit DriverSession(const char* driverPath)
        : calls_(dlopen(driverPath, RTLD_NOW | RTLD_LOCAL)) {
        if (!calls_.missing.empty()) failure = "unresolved: " + calls_.missing;
    }
    ~DriverSession() {
        if (vi != VI_NULL) calls_.close(vi);
    }
    DriverSession(const DriverSession&) = delete;
    DriverSession& operator=(const DriverSession&) = delete;

    // Opens "PXI1Slot2" with options, then enables channel "0" (10 V, DC),
    // sets records of length samples at rate with the reference in the
    // middle and the immediate trigger.
    bool open(const char* options, ViReal64 rate, ViInt32 length, ViInt32 records) {
        return step("open", failure.empty() ? calls_.initWithOptions(const_cast<ViRsrc>("PXI1Slot2"),
                                                                    VI_FALSE, VI_TRUE, options, &vi)
                                            : -1) &&
               step("vertical", calls_.configureVertical(vi, "0", 10.0, 0.0,
                                                         VUSCOPE_VAL_VERTICAL_COUPLING_DC, 1.0,
                                                         VI_TRUE)) &&
               step("horizontal",
                    calls_.configureHorizontalTiming(vi, rate, length, 50.0, records, VI_TRUE)) &&
               step("trigger", calls_.configureTriggerImmediate(vi));
    }
    // False with the failure recorded (the step, the code, the session's
    // error text) when status is an error.
    bool step(const char* name, long status) {
        if (status >= 0) return true;
        if (failure.empty())
            failure = std::string(name) + " " + std::to_string(status) + " " + calls_.errorOf(vi);
        return false;
    }
    const DriverCalls& calls() const { return calls_; }

    ViSession vi = VI_NULL;
    std::string failure;

  private:
    DriverCalls calls_;
};
