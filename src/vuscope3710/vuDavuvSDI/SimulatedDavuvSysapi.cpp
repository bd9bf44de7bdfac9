/*
 * Answers device property calls without a device: calibrations and self-tests return 0, and
 * temperatures and dates come from constants. The names are built once in the constructor and
 * copied out by the getters through copyName. A failure while building them is kept as a status,
 * which the owner has to ask for after construction.
 */
#include "vuDavuvSDI/SimulatedDavuvSysapi.h"

#include <cstdio>

#include "vuDavuvSDI/ErrorConverter.h"

namespace vuscopesdi {

namespace {

constexpr double kTemperature = 25.0;
constexpr int32_t kYear = 1999, kMonth = 12, kDay = 21;

// Each output may be null and is then skipped, so a caller can ask for the year alone.
int32_t fixedDate(int32_t* year, int32_t* month, int32_t* day) {
    if (year != nullptr) *year = kYear;
    if (month != nullptr) *month = kMonth;
    if (day != nullptr) *day = kDay;
    return 0;
}

}  // namespace

// Both assignments share one status, which is converted once into constructionStatus_. A null
// resource name is stored as an empty string. For session 7 the simulated name is "Simulated_7",
// and the 32-character buffer has room for any 32-bit number.
SimulatedDavuvSysapiImpl::SimulatedDavuvSysapiImpl(ViSession vi, const char* resourceName) {
    vuerr::Status status;
    char name[32];
    std::snprintf(name, sizeof name, "Simulated_%u", static_cast<unsigned>(vi));
    resourceName_.assignCString(resourceName != nullptr ? resourceName : "", status);
    simulatedName_.assignCString(name, status);
    constructionStatus_ = convertAndRelease(vi, status);
}

int32_t SimulatedDavuvSysapiImpl::selfCalibrate(ViSession) {
    return 0;
}

int32_t SimulatedDavuvSysapiImpl::selfTest(ViSession) {
    return 0;
}

int32_t SimulatedDavuvSysapiImpl::getSelfCalTemperature(ViSession, double* out) {
    if (out != nullptr) *out = kTemperature;
    return 0;
}

int32_t SimulatedDavuvSysapiImpl::getExternalCalTemperature(ViSession, double* out) {
    if (out != nullptr) *out = kTemperature;
    return 0;
}

int32_t SimulatedDavuvSysapiImpl::getSelfCalDate(ViSession, int32_t* year, int32_t* month,
                                                 int32_t* day) {
    return fixedDate(year, month, day);
}

int32_t SimulatedDavuvSysapiImpl::getExternalCalDate(ViSession, int32_t* year, int32_t* month,
                                                     int32_t* day) {
    return fixedDate(year, month, day);
}

int32_t SimulatedDavuvSysapiImpl::getResourceName(ViSession vi, vuhtl::String& out) {
    return copyName(vi, resourceName_, out);
}

int32_t SimulatedDavuvSysapiImpl::getTarnResourceName(ViSession vi, vuhtl::String& out) {
    return copyName(vi, simulatedName_, out);
}

int32_t SimulatedDavuvSysapiImpl::getRoutingDeviceName(ViSession vi, vuhtl::String& out) {
    return copyName(vi, simulatedName_, out);
}

}  // namespace vuscopesdi
