// The device-independent layer of the driver object: a body for every
// operation of the interface except the 24 left to the device layer, the 16
// operations it adds (orders 215 to 230), and the members it holds. The
// calibration, EEPROM, register, memory, equalization and configuration-list
// families only refuse (function not supported).
#pragma once

#include "autosetup/AutoSetupInterface.h"
#include "vuDavuvCommon/APIAttributeMap.h"
#include "vuDavuvCommon/DriverStatusCodes.h"
#include "vuDavuvCommon/MeasurementLibrary.h"
#include "vuDavuvCommon/cvuDavuvBase.h"

namespace vuscopecommon {

// What the measurement fetches last read for a channel.
struct MeasurementFetchSignature {
    int32_t channelIndex;
    int32_t recordNumber;
    int32_t fetchRelativeTo;
    int32_t fetchOffset;
    int32_t sampleCount;
};

class cvuDavuvBasicImpl : public cvuDavuvBase {
  public:
    // Destroys every measurement library (2 x channel count entries, empty
    // ones skipped) and its array, the fetch signatures, then the attribute map
    // with its attribute objects. The auto-setup object, the IVI engine table
    // and the generic scope table go before the map, in that order.
    ~cvuDavuvBasicImpl() override;

#define VU_BASIC_DECLARE_Base_SDI_Destructor(name, result, parameters)
#define VU_BASIC_DECLARE_Base_SDI_Operation(name, result, parameters)
#define VU_BASIC_DECLARE_Base_SDI_Special(name, result, parameters)
#define VU_BASIC_DECLARE_Base_SDI_Overridden(name, result, parameters) result name parameters override;
#define VU_BASIC_DECLARE_Base_Basic_Operation VU_BASIC_DECLARE_Base_SDI_Overridden
#define VU_BASIC_DECLARE_Base_Basic_NotSupported VU_BASIC_DECLARE_Base_SDI_Overridden
#define VU_BASIC_DECLARE_Base_Basic_Silent VU_BASIC_DECLARE_Base_SDI_Overridden
#define VU_BASIC_DECLARE_Base_Basic_ConfigList VU_BASIC_DECLARE_Base_SDI_Overridden
#define VU_BASIC_DECLARE_Base_Basic_Special VU_BASIC_DECLARE_Base_SDI_Overridden
#define VU_BASIC_DECLARE_Basic_Basic_Operation(name, result, parameters) virtual result name parameters;
#define VU_BASIC_DECLARE_Basic_Basic_Special VU_BASIC_DECLARE_Basic_Basic_Operation
#define VU_BASIC_DECLARE_Basic_SDI_Operation(name, result, parameters) virtual result name parameters = 0;
#define VU_BASIC_DECLARE_Basic_SDI_Special VU_BASIC_DECLARE_Basic_SDI_Operation
#define VU_BASIC_DECLARE_SDI_SDI_Operation(name, result, parameters)
#define VU_DRIVER_OPERATION(order, name, declaredIn, implementedIn, kind, result, parameters) \
    VU_BASIC_DECLARE_##declaredIn##_##implementedIn##_##kind(name, result, parameters)
#include "vuDavuvCommon/DriverOperations.def"
#undef VU_DRIVER_OPERATION

    ViInt32 channelCount() const noexcept { return channelCount_; }
    ViConstString p2pStreamList() const noexcept { return p2pStreamList_; }
    ViInt32 p2pStreamCount() const noexcept { return p2pStreamCount_; }
    APIAttributeMap& attributeMap() noexcept { return attributeMap_; }
    // Marks every measurement library's samples stale (empty entries skipped):
    // a new acquisition or fetch makes their samples out of date.
    void markMeasurementsStale() noexcept;

  protected:
    cvuDavuvBasicImpl() noexcept = default;

    iMeasurementLibrary** measurementLibraries_ = nullptr;  // 2 x channel count, owned
    MeasurementFetchSignature* fetchSignatures_ = nullptr;  // channel count, owned
    ViInt32 channelCount_ = 0;
    ViConstString p2pStreamList_ = "default";  // identifiers of the "P2PStreams" capability
    ViInt32 p2pStreamCount_ = 1;
    APIAttributeMap attributeMap_;  // attribute identifier -> typed attribute object
    // Made by loadRuntimeLibraries at the first auto-setup; owned.
    vuscope_wrapper::VUDavuvLibrary* genericScopeTable_ = nullptr;
    ivi_wrapper::IVILibrary* iviEngineTable_ = nullptr;
    vuscopeautosetup::AutoSetupInterface* autoSetup_ = nullptr;  // over the two tables
};

}  // namespace vuscopecommon
