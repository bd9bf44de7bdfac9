// The driver's exports the measurement benchmarks call, resolved by name in
// a driver library loaded at run time.
#pragma once

#include "BoundExports.h"
#include "vuDavuv3710.h"

// Pairs each driver function pointer with its export name, so that a benchmark constructs one
// object from a library handle, checks the inherited missing text, and then calls through the
// fields.
struct MeasurementExports : BoundExports {
    // The handle is not stored here, so the library must stay loaded by other means for as long as
    // the pointers are called.
    explicit MeasurementExports(void* library) {
        // The compiler does not check the name string against the field's type; a name paired with
        // the wrong field would call one function through another's signature.
        bind(library, initWithOptions, "vuDavuv3710_InitWithOptions");
        bind(library, close, "vuDavuv3710_close");
        bind(library, getError, "vuDavuv3710_GetError");
        bind(library, configureVertical, "vuDavuv3710_ConfigureVertical");
        bind(library, configureHorizontalTiming, "vuDavuv3710_ConfigureHorizontalTiming");
        bind(library, configureTriggerImmediate, "vuDavuv3710_ConfigureTriggerImmediate");
        bind(library, initiateAcquisition, "vuDavuv3710_InitiateAcquisition");
        bind(library, waitForAcquisition, "vuDavuv3710_WaitForAcquisitionToFinish");
        bind(library, fetchWaveform, "vuDavuv3710_FetchWaveform");
        bind(library, fetchArrayMeasurement, "vuDavuv3710_FetchArrayMeasurement");
        bind(library, fetchMeasurement, "vuDavuv3710_FetchMeasurement");
        bind(library, setInt32, "vuDavuv3710_SetAttributeViInt32");
        bind(library, setReal64, "vuDavuv3710_SetAttributeViReal64");
    }
    // decltype takes the signature from the header without evaluating the function. The null is
    // set before the constructor's body binds, so a field added without its own bind line stays
    // null.
    decltype(&vuDavuv3710_InitWithOptions) initWithOptions = nullptr;
    decltype(&vuDavuv3710_close) close = nullptr;
    decltype(&vuDavuv3710_GetError) getError = nullptr;
    decltype(&vuDavuv3710_ConfigureVertical) configureVertical = nullptr;
    decltype(&vuDavuv3710_ConfigureHorizontalTiming) configureHorizontalTiming = nullptr;
    decltype(&vuDavuv3710_ConfigureTriggerImmediate) configureTriggerImmediate = nullptr;
    decltype(&vuDavuv3710_InitiateAcquisition) initiateAcquisition = nullptr;
    decltype(&vuDavuv3710_WaitForAcquisitionToFinish) waitForAcquisition = nullptr;
    decltype(&vuDavuv3710_FetchWaveform) fetchWaveform = nullptr;
    decltype(&vuDavuv3710_FetchArrayMeasurement) fetchArrayMeasurement = nullptr;
    decltype(&vuDavuv3710_FetchMeasurement) fetchMeasurement = nullptr;
    decltype(&vuDavuv3710_SetAttributeViInt32) setInt32 = nullptr;
    decltype(&vuDavuv3710_SetAttributeViReal64) setReal64 = nullptr;
};
