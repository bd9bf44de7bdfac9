/*
 * Builds a session's driver object and attaches it to the session. It makes the bridge, then the
 * object that takes it over, adds three attributes and last stores the object's address in one of
 * them. Makers passed in replace the two allocations; what they return must come from new, as it
 * is freed with delete.
 */
#include "vuDavuvSDI/DriverObjectFactory.h"

#include <new>

#include "vuDavuvCommon/SessionObjects.h"

namespace vuscopesdi {

namespace {

constexpr IviAttrFlags kHidden = 0x18;
constexpr IviAttrFlags kNotWritable = 4;
constexpr ViInt32 kSetOptions = 4;

tSDI* makeBridge() noexcept { return new (std::nothrow) tSDI; }

// When the allocation fails the constructor does not run, so the bridge stays with the caller.
tSDIBaseImpl* makeObject(ViSession vi, bool simulated, tSDI*& bridge) noexcept {
    return new (std::nothrow) tSDIBaseImpl(vi, simulated, bridge);
}

}  // namespace

const DriverObjectMakers& defaultDriverObjectMakers() noexcept {
    static const DriverObjectMakers makers{&makeBridge, &makeObject};
    return makers;
}

ViStatus createDriverObject(ViSession vi, ViInt32 productCode, bool simulated,
                            const DriverObjectMakers& makers) noexcept {
    tSDI* bridge = makers.makeBridge();
    tSDIBaseImpl* object = bridge != nullptr ? makers.makeObject(vi, simulated, bridge) : nullptr;
    if (object == nullptr) {
        // Covers both failures: bridge is null when its own maker failed, and deleting null does
        // nothing.
        delete bridge;
        Ivi_SetErrorInfo(vi, VI_FALSE, vuscopecommon::kOutOfMemory, 0, nullptr);
        return vuscopecommon::kOutOfMemory;
    }
    ViStatus result = VI_SUCCESS;
    // Statuses 0, 5, 7 leave 5 as the result; a following -1 replaces it and, through the &&
    // chain, skips the remaining steps.
    const auto step = [&result](ViStatus status) {
        if (status < 0 || (status > 0 && result == VI_SUCCESS)) result = status;
        return status >= 0;
    };
    const bool done =
        step(Ivi_AddAttributeViInt32(vi, kAttrDaqDeviceId, "VUSCOPE_ATTR_DAQ_DEVICE_ID", 0, kHidden,
                                     nullptr, nullptr, nullptr)) &&
        step(Ivi_AddAttributeViInt32(vi, kAttrProductCode, "VUSCOPE_ATTR_PRODUCT_CODE", productCode,
                                     kNotWritable, nullptr, nullptr, nullptr)) &&
        step(Ivi_AddAttributeViAddr(vi, kAttrCppClassPtr, "VUSCOPE_ATTR_CPP_CLASS_PTR", nullptr,
                                    kHidden, nullptr, nullptr)) &&
        step(vuscopecommon::writeSessionObject(vi, "", vuscopecommon::SessionObject::DriverObject,
                                               kSetOptions,
                                               static_cast<vuscopecommon::cvuDavuvBase*>(object)));
    if (!done) delete object;
    return result;
}

}  // namespace vuscopesdi
