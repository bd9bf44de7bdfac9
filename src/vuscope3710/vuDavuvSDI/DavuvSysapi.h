// What the driver learns about its device from the system-configuration
// library: the names under which the reconfigurable-I/O and route-control
// layers know it, calibration dates and temperatures, and the self-test and
// self-calibration operations; a simulated session answers fixed values.
// Every operation converts its status (so failures are in the session's
// error information) and returns the IVI code.
#pragma once

#include <cstdint>
#include <memory>

#include "ivi.h"
#include "support/vuhtl/String.h"

namespace vuscopesdi {

// The system-configuration properties of one calibration, in the order the
// device lists them: self-calibration first.
struct CalibrationProperties {
    uint32_t temperature;
    uint32_t date;
};
inline constexpr CalibrationProperties kSelfCalibrationProperties{0x1016000, 0x1015000};
inline constexpr CalibrationProperties kExternalCalibrationProperties{0x1012000, 0x1011000};

class DavuvSysapiInterface {
  public:
    virtual int32_t selfCalibrate(ViSession vi) = 0;
    virtual int32_t selfTest(ViSession vi) = 0;
    virtual int32_t getSelfCalTemperature(ViSession vi, double* out) = 0;
    virtual int32_t getExternalCalTemperature(ViSession vi, double* out) = 0;
    virtual int32_t getSelfCalDate(ViSession vi, int32_t* year, int32_t* month, int32_t* day) = 0;
    virtual int32_t getExternalCalDate(ViSession vi, int32_t* year, int32_t* month,
                                       int32_t* day) = 0;
    // Names in UTF-8.
    virtual int32_t getResourceName(ViSession vi, vuhtl::String& out) = 0;
    virtual int32_t getTarnResourceName(ViSession vi, vuhtl::String& out) = 0;
    virtual int32_t getRoutingDeviceName(ViSession vi, vuhtl::String& out) = 0;
    // The IVI status construction ended with.
    virtual int32_t getConstructionStatus() = 0;
    virtual ~DavuvSysapiInterface() = default;

    // Replaces holder's accessor by a new one for the session (simulated when
    // the session simulates) and returns its construction status, which is
    // also recorded; 0xBFFF003C without memory (holder unchanged). The
    // accessor stays in holder when its construction failed.
    static int32_t create(ViSession vi, const char* resourceName,
                          std::unique_ptr<DavuvSysapiInterface>& holder);
};

// Copies a stored name into out and returns the converted status of the copy.
int32_t copyName(ViSession vi, const vuhtl::String& name, vuhtl::String& out) noexcept;

}  // namespace vuscopesdi
