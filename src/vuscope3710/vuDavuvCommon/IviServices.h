// The IVI engine and driver calls the session helpers make, gathered in one
// replaceable table: the driver installs the engine's functions and its own
// at load, tests install fakes. A call whose function is not installed fails
// with -52003 and does nothing.
#pragma once

#include <cstdint>

#include "ivi.h"
#include "support/status/Status.h"

namespace vuscopecommon {

struct IviServices {
    // The engine's string attribute read (IVI buffer convention).
    ViStatus (*getAttributeViString)(ViSession vi, ViConstString channel, ViAttr attribute,
                                     ViInt32 bufferSize, ViChar* buffer) = nullptr;
    ViStatus (*setErrorInfo)(ViSession vi, ViBoolean overwrite, ViStatus primary,
                             ViStatus secondary, ViConstString elaboration) = nullptr;
    ViStatus (*lockSession)(ViSession vi, ViBoolean* callerHasLock) = nullptr;
    ViStatus (*unlockSession)(ViSession vi, ViBoolean* callerHasLock) = nullptr;
    // The engine's read of the hidden attribute that holds the driver object.
    ViStatus (*getDriverObject)(ViSession vi, ViAttr attribute, void** object) = nullptr;
    // The driver's exported string read with options (1 reads the desired value).
    ViStatus (*getAttributeWithOptionsViString)(ViSession vi, ViConstString channel,
                                                ViAttr attribute, ViInt32 options,
                                                ViInt32 bufferSize, ViChar* buffer) = nullptr;
    // The driver's exported channel name by one-based index (IVI buffer rule).
    ViStatus (*getChannelName)(ViSession vi, ViInt32 index, ViInt32 bufferSize,
                               ViChar* buffer) = nullptr;
    // The driver object's start of a calibration session.
    ViStatus (*startCalibration)(void* driverObject, ViSession vi,
                                 ViConstString password) = nullptr;
};

inline constexpr ViStatus kServiceMissing = vuerr::kSoftwareFault;

// The installed table (all missing until installed).
const IviServices& iviServices() noexcept;
// Replaces the table and returns the previous one.
IviServices installIviServices(const IviServices& services) noexcept;

// The fork handlers' part (ForkHandlers.cpp): the install lock is held
// across a fork and made afresh in the child.
void holdIviServicesForFork() noexcept;
void releaseIviServicesAfterFork() noexcept;
void renewIviServicesInChild() noexcept;

}  // namespace vuscopecommon
