// A driver object of the device-independent layer for its unit tests: the
// operations it leaves to the device layer answer trivially (tests override
// the ones they script), so that the layer's own bodies can run.
#pragma once

#include <vector>

#include "autosetup/AutoSetupInterface.h"
#include "measurements/measArray.h"
#include "vuDavuvCommon/cvuDavuvBasicImpl.h"

namespace vutest {

using vuscopecommon::iFetchDestination;
using vuscopecommon::iMeasurementLibrary;
using vuscopecommon::tMeasFetchSignature;
using vuscopecommon::tDavuvChannelParser;
using vuscopecommon::tP2PStreamListParser;
using vuscopecommon::ViReal32;
using vuscopecommon::WaveformInfoRecord;

class DeviceLayerStub : public vuscopecommon::cvuDavuvBasicImpl {
  public:
    // Two libraries and two sample arrays per channel, some of them empty
    // (no arrays: the sample table stays missing).
    void installLibraries(ViInt32 channels, const std::vector<iMeasurementLibrary*>& libraries,
                          const std::vector<measArray*>& samples = {}) {
        channelCount_ = channels;
        measurementLibraries_ = new iMeasurementLibrary*[libraries.size()];
        for (size_t i = 0; i < libraries.size(); ++i) measurementLibraries_[i] = libraries[i];
        if (!samples.empty()) {
            measurementSamples_ = new measArray*[samples.size()];
            for (size_t i = 0; i < samples.size(); ++i) measurementSamples_[i] = samples[i];
        }
        fetchSignatures_ = new tMeasFetchSignature[static_cast<size_t>(channels)]{};
    }
    // The run-time function tables (the caller's) and the auto-setup object
    // (owned from now on).
    void installRuntimeMembers(vuscope_wrapper::VUDavuvLibrary* scope, ivi_wrapper::IVILibrary* ivi,
                               vuscopeautosetup::AutoSetupInterface* autoSetup) {
        genericScopeTable_ = scope;
        iviEngineTable_ = ivi;
        autoSetup_ = autoSetup;
    }
#define VU_STUB_Base_SDI_Operation(name, result, parameters) \
    result name parameters override { return {}; }
#define VU_STUB_Basic_SDI_Operation VU_STUB_Base_SDI_Operation
#define VU_STUB_CHOOSE(declaredIn, implementedIn, kind) \
    VU_STUB_CHOOSE_##declaredIn##_##implementedIn##_##kind
#define VU_STUB_CHOOSE_Base_SDI_Operation VU_STUB_Base_SDI_Operation
#define VU_STUB_CHOOSE_Basic_SDI_Operation VU_STUB_Basic_SDI_Operation
#define VU_STUB_CHOOSE_Base_SDI_Special VU_STUB_Base_SDI_Operation
#define VU_STUB_CHOOSE_Basic_SDI_Special VU_STUB_Base_SDI_Operation
#define VU_STUB_CHOOSE_Base_SDI_Destructor(name, result, parameters)
#define VU_STUB_CHOOSE_Base_SDI_Overridden(name, result, parameters)
#define VU_STUB_CHOOSE_SDI_SDI_Operation(name, result, parameters)
#define VU_STUB_CHOOSE_Base_Basic_Operation(name, result, parameters)
#define VU_STUB_CHOOSE_Base_Basic_NotSupported(name, result, parameters)
#define VU_STUB_CHOOSE_Base_Basic_Silent(name, result, parameters)
#define VU_STUB_CHOOSE_Base_Basic_ConfigList(name, result, parameters)
#define VU_STUB_CHOOSE_Base_Basic_Special(name, result, parameters)
#define VU_STUB_CHOOSE_Basic_Basic_Operation(name, result, parameters)
#define VU_STUB_CHOOSE_Basic_Basic_Special(name, result, parameters)
#define VU_DRIVER_OPERATION(order, name, declaredIn, implementedIn, kind, result, parameters) \
    VU_STUB_CHOOSE(declaredIn, implementedIn, kind)(name, result, parameters)
#include "vuDavuvCommon/DriverOperations.def"
#undef VU_DRIVER_OPERATION
};

}  // namespace vutest
