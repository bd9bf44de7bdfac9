/*
 * Answers device questions by turning the resource name from locale text into UTF-8 and looking it
 * up in the system configuration or the cross-process session table. The session table is reached
 * through a singleton, and the reservation and auto-close queries hold its scoped lock while they
 * use it. Library failures are collected in a status object and turned into an IVI code with error
 * information at the end. The readiness query builds on the reservation query and then asks the
 * device layer.
 */
#include "vuDavuvCommon/DeviceQueries.h"

#include <new>

#include "vuDavuvCommon/DriverStatusCodes.h"
#include "vuDavuvCommon/ErrorReporting.h"
#include "vuDavuvCommon/SessionHelpers.h"
#include "vuDavuvCommon/StringConversions.h"
#include "vuDavuvSDI/SDI.h"
#include "vuslid/SessionInformationJSONEncoder.h"
#include "vuslid/SessionInformationManagerSingleton.h"
#include "vuslid/SidlErrors.h"
#include "vuslid/SystemAPIDeviceInformationRetriever.h"

namespace vuscopecommon {

namespace {

using OwnedStatus = vuslid::LocalStatus;

// The first error, else the first warning.
void merge(ViStatus& result, ViStatus status) noexcept {
    if (status < 0 || (status > 0 && result == VI_SUCCESS)) result = status;
}

// A non-zero status becomes error information of vi with its text; its code.
ViStatus recorded(ViSession vi, const vuerr::Status& status) {
    // Stays 0 unless setErrorInfoFromStatus stores a code, so callers can pass a status without
    // checking it first.
    ViStatus code = 0;
    setErrorInfoFromStatus(vi, status, static_cast<uint32_t>(getGlobalLanguage()), &code);
    return code;
}

// Recorded on no session, since the queries that use it are given a resource name and not a
// session.
ViStatus nullPointer() noexcept {
    Ivi_SetErrorInfo(VI_NULL, VI_FALSE, kNullPointer, 0, VI_NULL);
    return kNullPointer;
}

// A null list and an empty one both count as no channels.
bool hasChannels(const char* channelList) noexcept {
    return channelList != nullptr && *channelList != '\0';
}

// Runs body; an allocation failure inside becomes 0xBFFF003C, recorded on vi.
template <typename Body>
ViStatus guarded(ViSession vi, Body&& body) noexcept {
    // Only an allocation failure is turned into a status. The function is noexcept, so an
    // exception of another type would end the process.
    try {
        return body();
    } catch (const std::bad_alloc&) {
        Ivi_SetErrorInfo(vi, VI_FALSE, kOutOfMemory, 0, VI_NULL);
        return kOutOfMemory;
    }
}

}  // namespace

ViStatus queryDeviceReservation(const char* resourceName, const char* channelList,
                                int16_t* reserved, int32_t* productCode) noexcept {
    if (resourceName == nullptr) return nullPointer();
    return guarded(VI_NULL, [&]() -> ViStatus {
        vuslid::DeviceInformation device;
        {
            // This status covers the name conversion and the device lookup; the session table
            // query below starts with a fresh one.
            OwnedStatus status;
            vuhtl::String utf8Name;
            vusstutf8::mbsToUtf8(resourceName, false, utf8Name, status);
            if (!status.isError())
                device = vuslid::deviceInformationRetriever().retrieve(utf8Name.c_str(), status);
            if (status.isError()) return recorded(VI_NULL, status);
        }
        // Checked only after the lookup, so an unknown device is reported as such even when
        // reserved is null or channels are named.
        if (reserved == nullptr || hasChannels(channelList)) return nullPointer();
        // Stored before the session table is asked, so the product code is set even if that query
        // then fails.
        if (productCode != nullptr) *productCode = device.productCode;

        OwnedStatus status;
        bool isReserved = false;
        if (vuslid::SessionInformationManager* manager =
                vuslid::SessionInformationManagerSingleton::getInstance(status)) {
            // The guard is handed to isDeviceReserved, so the lock has to be taken first; if
            // taking it fails, the table is not queried.
            vuslid::ScopedLock guard(*manager, status);
            if (!status.isError())
                isReserved = manager->isDeviceReserved(guard, device.identifier, status);
        }
        // An error leaves *reserved untouched; a warning is returned together with a valid answer.
        const ViStatus code = recorded(VI_NULL, status);
        if (code < 0) return code;
        *reserved = isReserved ? 1 : 0;
        return code;
    });
}

ViStatus queryDeviceReadiness(const char* resourceName, const char* channelList,
                              uint32_t* flags) noexcept {
    if (flags == nullptr || hasChannels(channelList)) return nullPointer();
    *flags = 0;
    // Checked after *flags is cleared, so a null name still leaves the caller with 0.
    if (resourceName == nullptr) return nullPointer();
    ViChar resolved[IVI_MAX_MESSAGE_BUF_SIZE] = {};
    ViChar options[IVI_MAX_MESSAGE_BUF_SIZE] = {};
    ViBoolean logicalName = VI_FALSE;
    const ViStatus lookup = Ivi_GetInfoFromResourceName(const_cast<ViRsrc>(resourceName), "",
                                                        resolved, options, &logicalName);
    // Only errors stop here; a warning from the lookup is not passed on.
    if (lookup < 0) return lookup;
    int16_t reserved = 0;
    // The resolved name is used from here on, because the caller's may be a logical name. The
    // empty channel list passes the reservation query's own check.
    const ViStatus reservation = queryDeviceReservation(resolved, "", &reserved, nullptr);
    if (reservation != VI_SUCCESS) Ivi_SetErrorInfo(VI_NULL, VI_FALSE, reservation, 0, VI_NULL);
    if (reservation < 0) return reservation;
    if (reserved != 0) *flags |= kDeviceReserved;
    // *flags already holds 0x100 for a reserved device when it is handed on, and channelList can
    // only be null or empty here.
    return vuscopesdi::queryDeviceReadyFlags(resolved, channelList, flags);
}

ViStatus getOpenSessionsInformation(const char* resourceName, char* info, size_t bufferSize,
                                    uint64_t* requiredSize) noexcept {
    if (resourceName == nullptr || info == nullptr || requiredSize == nullptr) return nullPointer();
    return guarded(VI_NULL, [&]() -> ViStatus {
        ViStatus result = VI_SUCCESS;
        // Kept apart from the status below, so a warning from getting the manager does not mix
        // with the outcome of the conversion and encoding.
        OwnedStatus found;
        vuslid::SessionInformationManager* manager =
            vuslid::SessionInformationManagerSingleton::getInstance(found);
        merge(result, found.code);
        OwnedStatus status;
        vuhtl::String utf8Name;
        vusstutf8::mbsToUtf8(resourceName, false, utf8Name, status);
        // The encoder writes both the text and *requiredSize, so neither is written when there is
        // no manager or the name could not be converted.
        if (manager != nullptr && !status.isError()) {
            vuslid::encodeOpenSessionsInformation(vuslid::deviceInformationRetriever(), *manager,
                                                  utf8Name.c_str(), info, bufferSize, *requiredSize,
                                                  status);
        }
        merge(result, recorded(VI_NULL, status));
        return result;
    });
}

ViStatus disableParentSessionAutoClose(ViSession vi) noexcept {
    return guarded(vi, [&]() -> ViStatus {
        OwnedStatus status;
        // The change is made under the table's lock, and its outcome is recorded on vi itself
        // because this query does have a session.
        if (vuslid::SessionInformationManager* manager =
                vuslid::SessionInformationManagerSingleton::getInstance(status)) {
            vuslid::ScopedLock guard(*manager, status);
            if (!status.isError()) manager->disableParentAutoClose(guard, vi, status);
        }
        return recorded(vi, status);
    });
}

}  // namespace vuscopecommon
