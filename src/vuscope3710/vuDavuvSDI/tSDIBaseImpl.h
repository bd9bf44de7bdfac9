// The device layer of the driver object: the operations the device-independent
// layer leaves open, the few refusals it replaces, and the members that tie an
// IVI session to its device: the bridge (handed over at construction), the
// device-properties object, the device names, the list parsers and the cached
// channel data. Nothing in construction talks to the IVI engine or the device.
#pragma once

#include <memory>

#include "support/vuhtl/String.h"
#include "vuDavuvCommon/CachedChannelData.h"
#include "vuDavuvCommon/RepCapParser.h"
#include "vuDavuvCommon/cvuDavuvBasicImpl.h"
#include "vuDavuvSDI/DavuvSysapi.h"
#include "vuDavuvSDI/SDI.h"

namespace vuscopesdi {

// Names the operation table uses.
using vuscopecommon::iFetchDestination;
using vuscopecommon::tDavuvChannelParser;
using vuscopecommon::tP2PStreamListParser;
using vuscopecommon::ViReal32;
using vuscopecommon::WaveformInfoRecord;

class tSDIBaseImpl : public vuscopecommon::cvuDavuvBasicImpl {
  public:
    // Takes bridge over (bridge is left null). vi and simulated are the
    // session the object serves and whether it simulates its device.
    tSDIBaseImpl(ViSession vi, bool simulated, tSDI*& bridge) noexcept;
    // Releases, in this order: the stream parser, the channel parser, the three
    // device names, the device-properties object, the bridge, the cached data;
    // then the device-independent members.
    ~tSDIBaseImpl() override = default;

#define VU_SDI_DECLARE_NONE(name, result, parameters)
#define VU_SDI_DECLARE(name, result, parameters) result name parameters override;
#define VU_SDI_DECLARE_Base_SDI_Destructor VU_SDI_DECLARE_NONE
#define VU_SDI_DECLARE_Base_SDI_Operation VU_SDI_DECLARE
#define VU_SDI_DECLARE_Base_SDI_Special VU_SDI_DECLARE
#define VU_SDI_DECLARE_Base_SDI_Overridden VU_SDI_DECLARE
#define VU_SDI_DECLARE_Basic_SDI_Operation VU_SDI_DECLARE
#define VU_SDI_DECLARE_Basic_SDI_Special VU_SDI_DECLARE
#define VU_SDI_DECLARE_SDI_SDI_Operation(name, result, parameters) virtual result name parameters;
#define VU_SDI_DECLARE_Base_Basic_Operation VU_SDI_DECLARE_NONE
#define VU_SDI_DECLARE_Base_Basic_NotSupported VU_SDI_DECLARE_NONE
#define VU_SDI_DECLARE_Base_Basic_Silent VU_SDI_DECLARE_NONE
#define VU_SDI_DECLARE_Base_Basic_ConfigList VU_SDI_DECLARE_NONE
#define VU_SDI_DECLARE_Base_Basic_Special VU_SDI_DECLARE_NONE
#define VU_SDI_DECLARE_Basic_Basic_Operation VU_SDI_DECLARE_NONE
#define VU_SDI_DECLARE_Basic_Basic_Special VU_SDI_DECLARE_NONE
#define VU_DRIVER_OPERATION(order, name, declaredIn, implementedIn, kind, result, parameters) \
    VU_SDI_DECLARE_##declaredIn##_##implementedIn##_##kind(name, result, parameters)
#include "vuDavuvCommon/DriverOperations.def"
#undef VU_DRIVER_OPERATION

    // Rows 220 to 225 of the attribute table, defined last by buildAttributeTable.
    ViStatus addHiddenAttributes(ViSession vi);

    ViSession session() const noexcept { return vi_; }
    bool simulated() const noexcept { return simulated_; }
    tSDI* bridge() const noexcept { return bridge_.get(); }
    vuscopecommon::tCachedChannelData& cachedChannelData() noexcept { return cachedChannelData_; }

  protected:
    // The bitfile of the session's model: the DriverSetup tag "VUBitfile" or
    // "default.wsbitx" below <data root>/vu-scope/bitfiles/<model>; the tag
    // "Bitfile" is refused with 0xBFFA004C.
    ViStatus bitfilePath(ViSession vi, vuhtl::String& path);
    // reset and resetDevice after the bridge's reopen gave reopened.
    ViStatus reopenAndReset(ViSession vi, ViStatus reopened);
    // The probe-compensation and cable-sense signals on or off, under the session lock.
    ViStatus writeProbeCompensation(ViSession vi, ViBoolean on);
    ViStatus writeCableSense(ViSession vi, ViBoolean on);
    // 0xBFFA4001 with error information before the session's open made the
    // channel parser.
    ViStatus requireChannelParser(ViSession vi);
    // Parses channelList into indices and marks those channels on the device
    // as the next fetch's.
    ViStatus markFetchChannels(ViSession vi, ViConstString channelList,
                               vuhtl::Vector<uint32_t>& indices);
    // The device's count of waveforms the next fetch returns; a count outside
    // 0 to 2^31 - 1 is refused with 0xBFFA4001 and error information.
    ViStatus deviceWaveformCount(ViSession vi, int32_t& count);
    // fetchIntoDestination but for the zeroing of the records of a failed
    // fetch; waveforms receives the fetch's count of waveforms once known,
    // channels the list's count of channels once known.
    ViStatus fetchWaveforms(ViSession vi, ViConstString channelList, ViInt32 numSamples,
                            ViInt32 sampleType, void* samples, ViReal64 timeout,
                            WaveformInfoRecord* info, iFetchDestination* destination,
                            int32_t& waveforms, size_t& channels);
    // getScalingCoefficients (scaling) or getNormalizationCoefficients.
    ViStatus coefficients(ViSession vi, ViConstString channelList, ViInt32 bufferSize,
                          void* records, ViInt32* numberOfSets, bool scaling);

    ViSession vi_;
    bool simulated_;
    vuscopecommon::tCachedChannelData cachedChannelData_;
    std::unique_ptr<tSDI> bridge_;
    ViReal64 inputImpedance_ = 1000000.0;  // of channel "0", read at open
    std::unique_ptr<DavuvSysapiInterface> deviceProperties_;
    vuhtl::String resourceName_;
    vuhtl::String ioResourceName_;
    vuhtl::String routingDeviceName_;
    std::unique_ptr<vuscopecommon::tDavuvChannelParser> channelParser_;
    std::unique_ptr<vuscopecommon::tP2PStreamListParser> streamParser_;
    // The channel indices and sample pointers of the fetch in progress, kept
    // so that a session's fetches reuse their memory (a fetch runs under the
    // session lock).
    vuhtl::Vector<uint32_t> fetchIndices_;
    vuscopecommon::SamplePointers fetchPointers_;
};

}  // namespace vuscopesdi
