#include "vuDavuvCommon/cvuDavuvBasicImpl.h"

#include "autosetup/AutoSetupInterface.h"
#include "entrypoints/IVILibrary.h"
#include "entrypoints/VUDavuvLibrary.h"
#include "measurements/measArray.h"

namespace vuscopecommon {

namespace {

ViStatus refuse(ViSession vi, ViStatus code) noexcept {
    Ivi_SetErrorInfo(vi, VI_FALSE, code, 0, nullptr);
    return code;
}

}  // namespace

cvuDavuvBasicImpl::~cvuDavuvBasicImpl() {
    if (measurementLibraries_ != nullptr) {
        for (ViInt32 i = 0; i < 2 * channelCount_; ++i) delete measurementLibraries_[i];
        delete[] measurementLibraries_;
        measurementLibraries_ = nullptr;
    }
    if (measurementSamples_ != nullptr) {
        for (ViInt32 i = 0; i < 2 * channelCount_; ++i) delete measurementSamples_[i];
        delete[] measurementSamples_;
        measurementSamples_ = nullptr;
    }
    delete[] fetchSignatures_;
    fetchSignatures_ = nullptr;
    delete[] requestSamples_;
    requestSamples_ = nullptr;
    delete arrivalSamples_;
    arrivalSamples_ = nullptr;
    delete autoSetup_;
    autoSetup_ = nullptr;
}

void cvuDavuvBasicImpl::markMeasurementsStale() noexcept {
    measurementAcquisition_ += 1;
    // (What was noted of the device's acquisition is taken.)
    anotherAcquisitionNoted_ = false;
    fetchCacheInvalidRead_ = false;
    for (ViInt32 c = 0; c < channelCount_; ++c) markChannelSamplesStale(c);
}

void cvuDavuvBasicImpl::noteFetchCacheInvalid(bool invalid) noexcept {
    if (!invalid && fetchCacheInvalidRead_) anotherAcquisitionNoted_ = true;
    fetchCacheInvalidRead_ = invalid;
}

void cvuDavuvBasicImpl::markChannelSamplesStale(ViInt32 c) noexcept {
    if (measurementLibraries_ == nullptr || c < 0 || c >= channelCount_) return;
    for (ViInt32 library : {c, channelCount_ + c})
        if (measurementLibraries_[library] != nullptr)
            measurementLibraries_[library]->markNewWaveform();
    if (fetchSignatures_ != nullptr) fetchSignatures_[c] = tMeasFetchSignature{};
}

void cvuDavuvBasicImpl::emptyMeasurementLibraries() {
    if (measurementLibraries_ == nullptr) return;
    constexpr int32_t kAllMeasurements = 10000;
    for (ViInt32 i = 0; i < 2 * channelCount_; ++i)
        if (measurementLibraries_[i] != nullptr) measurementLibraries_[i]->clearProcessingSteps();
    // The samples become a record of their own that no running set took, so
    // that the restart keeps nothing.
    markMeasurementsStale();
    for (ViInt32 i = 0; i < 2 * channelCount_; ++i)
        if (measurementLibraries_[i] != nullptr) measurementLibraries_[i]->clearStats(kAllMeasurements);
}

// Generated bodies. An operation whose behaviour is not part of this layer yet
// refuses like the unsupported ones, so that no caller mistakes it for success.
#define VU_BASIC_BODY(name, result, parameters, body) \
    result cvuDavuvBasicImpl::name VU_DRIVER_NAMED parameters { body }
#define VU_BASIC_DEFINE_Base_SDI_Destructor(name, result, parameters)
#define VU_BASIC_DEFINE_Base_SDI_Operation(name, result, parameters)
#define VU_BASIC_DEFINE_Base_SDI_Special(name, result, parameters)
#define VU_BASIC_DEFINE_Basic_SDI_Special(name, result, parameters)
#define VU_BASIC_DEFINE_Base_SDI_Overridden(name, result, parameters) \
    VU_BASIC_BODY(name, result, parameters, return refuse(vi, kFunctionNotSupported);)
#define VU_BASIC_DEFINE_Base_Basic_Operation VU_BASIC_DEFINE_Base_SDI_Overridden
#define VU_BASIC_DEFINE_Base_Basic_NotSupported VU_BASIC_DEFINE_Base_SDI_Overridden
#define VU_BASIC_DEFINE_Base_Basic_Silent(name, result, parameters) \
    VU_BASIC_BODY(name, result, parameters, (void)vi; return kFunctionNotSupported;)
#define VU_BASIC_DEFINE_Base_Basic_ConfigList(name, result, parameters) \
    VU_BASIC_BODY(name, result, parameters, return refuse(vi, kConfigurationListNotSupported);)
#define VU_BASIC_DEFINE_Base_Basic_Special(name, result, parameters)
#define VU_BASIC_DEFINE_Basic_Basic_Operation VU_BASIC_DEFINE_Base_SDI_Overridden
#define VU_BASIC_DEFINE_Basic_Basic_Special(name, result, parameters)
#define VU_BASIC_DEFINE_Basic_SDI_Operation(name, result, parameters)
#define VU_BASIC_DEFINE_SDI_SDI_Operation(name, result, parameters)
#define VU_DRIVER_OPERATION(order, name, declaredIn, implementedIn, kind, result, parameters) \
    VU_BASIC_DEFINE_##declaredIn##_##implementedIn##_##kind(name, result, parameters)
#include "vuDavuvCommon/DriverOperations.def"
#undef VU_DRIVER_OPERATION

// The frequency-response coefficients of a board without an equaliser: a flat
// response, 1.0 followed by zeros. Fewer than one coefficient or no buffer is
// refused with error information and nothing is written.
ViStatus cvuDavuvBasicImpl::calGetFREeprom(ViSession vi, ViInt32 count, ViReal32* coefficients) {
    if (count < 1) return refuse(vi, kInvalidValue);
    if (coefficients == nullptr) return refuse(vi, kNullPointer);
    for (ViInt32 i = 0; i < count; ++i) coefficients[i] = 0.0f;
    coefficients[0] = 1.0f;
    return VI_SUCCESS;
}

}  // namespace vuscopecommon
