#include "vuDavuvSDI/tSDIBaseImpl.h"

namespace vuscopesdi {

tSDIBaseImpl::tSDIBaseImpl(ViSession vi, bool simulated, tSDI*& bridge) noexcept
    : vi_(vi), simulated_(simulated), bridge_(bridge) {
    bridge = nullptr;
}

// Operations of this layer whose behaviour is not written yet refuse with
// 0xBFFA0011 and error information, so that no caller mistakes them for success.
#define VU_SDI_PENDING(name, result, parameters)                                   \
    result tSDIBaseImpl::name VU_DRIVER_NAMED parameters {                       \
        Ivi_SetErrorInfo(vi, VI_FALSE, vuscopecommon::kFunctionNotSupported, 0, nullptr); \
        return vuscopecommon::kFunctionNotSupported;                               \
    }
#define VU_SDI_NONE(name, result, parameters)
#define VU_SDI_DEFINE_Base_SDI_Destructor VU_SDI_NONE
#define VU_SDI_DEFINE_Base_SDI_Operation VU_SDI_PENDING
#define VU_SDI_DEFINE_Base_SDI_Special VU_SDI_NONE
#define VU_SDI_DEFINE_Base_SDI_Overridden VU_SDI_NONE
#define VU_SDI_DEFINE_Basic_SDI_Operation VU_SDI_PENDING
#define VU_SDI_DEFINE_Basic_SDI_Special VU_SDI_NONE
// initWithOptions, the one operation of this layer's own, is written out.
#define VU_SDI_DEFINE_SDI_SDI_Operation VU_SDI_NONE
#define VU_SDI_DEFINE_Base_Basic_Operation VU_SDI_NONE
#define VU_SDI_DEFINE_Base_Basic_NotSupported VU_SDI_NONE
#define VU_SDI_DEFINE_Base_Basic_Silent VU_SDI_NONE
#define VU_SDI_DEFINE_Base_Basic_ConfigList VU_SDI_NONE
#define VU_SDI_DEFINE_Base_Basic_Special VU_SDI_NONE
#define VU_SDI_DEFINE_Basic_Basic_Operation VU_SDI_NONE
#define VU_SDI_DEFINE_Basic_Basic_Special VU_SDI_NONE
#define VU_DRIVER_OPERATION(order, name, declaredIn, implementedIn, kind, result, parameters) \
    VU_SDI_DEFINE_##declaredIn##_##implementedIn##_##kind(name, result, parameters)
#include "vuDavuvCommon/DriverOperations.def"
#undef VU_DRIVER_OPERATION

// Caching of fetched waveforms: on for a positive privilege, else off.
ViStatus tSDIBaseImpl::requestPrivilege(ViSession, ViInt32 privilege) {
    cachedChannelData_.setEnabled(privilege > 0);
    return VI_SUCCESS;
}

ViReal64 tSDIBaseImpl::inputImpedance() { return inputImpedance_; }

tDavuvChannelParser* tSDIBaseImpl::getChannelParser() { return channelParser_.get(); }

tP2PStreamListParser* tSDIBaseImpl::getP2PStreamListParser() { return streamParser_.get(); }

}  // namespace vuscopesdi
