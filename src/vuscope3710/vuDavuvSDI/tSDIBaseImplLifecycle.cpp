// The driver object's life: initialisation (bitfile path, device session, IVI
// tables, parsers), reset and close.
#include <cstdio>
#include <new>
#include <string>

#include "support/status/LibraryIdentity.h"
#include "support/vusysq/StandardPaths.h"
#include "vuDavuvCommon/APIAttribute.h"
#include "vuDavuvCommon/AttributeCallbacks.h"
#include "vuDavuvCommon/DriverStatusCodes.h"
#include "vuDavuvCommon/SessionObjects.h"
#include "vuDavuvCommon/StringConversions.h"
#include "vuDavuvSDI/DriverObjectSteps.h"
#include "vuDavuvSDI/ErrorConverter.h"
#include "vuDavuvSDI/attributetable/AttributeRegistration.h"
#include "vuDavuvSDI/tSDIBaseImpl.h"
#include "vuslid/DriverSetupParser.h"
#include "vuslid/SidlErrors.h"

namespace vuscopesdi {

namespace {
using vuscopecommon::kBadOptionValue;

constexpr ViAttr kDriverSetupAttribute = 1050007;
constexpr ViAttr kInstrumentModelAttribute = 1050512;
constexpr ViAttr kChannelCountAttribute = 1050203;
constexpr ViAttr kInputImpedanceAttribute = 1250103;
constexpr ViAttr kInvalidatedAtReset = 1050302;
constexpr uint32_t kTagValueSize = 256;
constexpr const char* kDefaultBitfile = "default.wsbitx";

// Sets 0xBFFA004C with the usage {"kSidlInvalidTag": tag} (the first code wins).
void refuseTag(vuerr::Status& status, const char* tag) {
    // An error other than kBadOptionValue stays as it is and gets no tag. When kBadOptionValue is
    // already set, the code is kept and this tag joins it, so two calls in a row give one error
    // that names both tags.
    if (status.isError() && status.code != kBadOptionValue) return;
    if (!status.isError())
        status.setCodeWithContext(kBadOptionValue,
                                  vuerr::ErrorContext{__FILE__, __LINE__, "vuDavuvSDI",
                                                      "kErrorBadOptionValue"});
    vuxlator::json1::beginOrderedData("mxlator_vuDavuv", status).addUsageString("kSidlInvalidTag", tag);
}

// The bitfile of a session of model: see tSDIBaseImpl::bitfilePath.
ViStatus bitfilePathOfModel(ViSession vi, const std::string& model, vuhtl::String& path) {
    // Every path out converts the status before releasing it, so the returned code is taken while
    // the status still holds its details. On failure path is left unassigned by the composing
    // step.
    vuerr::Status status;
    std::string setup;
    if (readString(vi, kDriverSetupAttribute, setup) < 0) {
        refuseTag(status, "DriverSetup");
        const ViStatus code = convertStatus(vi, status);
        status.release();
        return code;
    }

    vuslid::DriverSetupParser parser;
    // Both tags are registered although just VUBitfile may be used: Bitfile has to be known to the
    // parser so that its presence can be found and refused below.
    parser.addTag("VUBitfile", status);
    parser.addTag("Bitfile", status);
    parser.parse(setup.c_str(), false, status);
    char chosen[kTagValueSize] = {};
    char refused[kTagValueSize] = {};
    bool chosenFound = false;
    bool refusedFound = false;
    // After a failed parse the values are not read; both found flags stay false, so the parse
    // error goes out without a tag refusal added to it.
    if (!status.isError()) {
        parser.getValueString("VUBitfile", chosen, kTagValueSize, chosenFound, status);
        parser.getValueString("Bitfile", refused, kTagValueSize, refusedFound, status);
    }
    // Only Bitfile triggers the refusal. VUBitfile alone passes, while a setup with both yields
    // one error that names Bitfile first and VUBitfile second.
    if (refusedFound) {
        refuseTag(status, "Bitfile");
        if (chosenFound) refuseTag(status, "VUBitfile");
    }
    if (!status.isError()) {
        vuhtl::String dataRoot;
        vusysq::getDataRootDir(dataRoot, status);
        std::string composed;
        // std::string reports exhausted memory by throwing; the catch turns that into a status, so
        // this function fails by its return code like its other steps. With data root "/data",
        // model "M" and no VUBitfile, the result is "/data/vu-scope/bitfiles/M/default.wsbitx". An
        // empty VUBitfile value selects the default too.
        try {
            composed = std::string(dataRoot.c_str()) + "/vu-scope/bitfiles/" + model + "/" +
                       (chosenFound && chosen[0] != '\0' ? chosen : kDefaultBitfile);
        } catch (const std::bad_alloc&) {
            status.setCode(vuscopecommon::kOutOfMemory);
        }
        // The status may also carry an error from the data root lookup, in which case the composed
        // string is dropped instead of being handed out with a wrong root.
        if (!status.isError()) path.assign(composed.data(), composed.size(), status);
    }
    const ViStatus code = convertStatus(vi, status);
    status.release();
    return code;
}

}  // namespace

// Takes the model from the session's own attribute, whereas refuseDriverSetupOfOpen gets it from
// its caller; both then share the same composition and tag rules.
ViStatus tSDIBaseImpl::bitfilePath(ViSession vi, vuhtl::String& path) {
    std::string model;
    readString(vi, kInstrumentModelAttribute, model);
    return bitfilePathOfModel(vi, model, path);
}

ViStatus refuseDriverSetupOfOpen(ViSession vi, const char* model) {
    vuhtl::String path;
    const ViStatus built = recorded(vi, bitfilePathOfModel(vi, model, path));
    // A simulated session needs no bitfile on disk, so it leaves here once the setup tags have
    // been accepted, with any warning from building the path.
    if (built < 0 || Ivi_Simulating(vi) != VI_FALSE) return built;
    vuerr::Status status;
    refuseUninstalledBitfile(path.c_str(), status);
    refuseMissingBitfile(path.c_str(), status);
    const ViStatus missing = convertAndRelease(vi, status);
    // An error or warning from building the path is not lost when the file checks succeed: with
    // built 5 and missing 0 the result is 5.
    return missing < 0 ? missing : built;
}

// Builds the path first because the device session is opened with it; a refused driver setup
// therefore stops the call before the device is contacted.
ViStatus tSDIBaseImpl::initialize(ViSession vi, ViConstString resourceName, ViBoolean idQuery,
                                  ViBoolean reset) {
    vuhtl::String path;
    const ViStatus built = recorded(vi, bitfilePath(vi, path));
    if (built < 0) return built;
    const ViStatus opened = recorded(vi, initWithOptions(vi, resourceName, idQuery, reset, path.c_str()));
    // An error of the open wins, otherwise the earlier warning does. With built 5 and opened 3 the
    // result is 5; with built 0 and opened 3 it is 3.
    if (opened < 0 || built == VI_SUCCESS) return opened;
    return built;
}

ViStatus tSDIBaseImpl::initWithOptions(ViSession vi, ViConstString resourceName, ViBoolean,
                                       ViBoolean reset, ViConstString bitfile) {
    // An initialised session keeps its device session: a second
    // initialisation is refused before anything of the session is touched.
    if (bridge_ != nullptr && bridge_->handle() != 0) {
        Ivi_SetErrorInfo(vi, VI_FALSE, vuscopecommon::kSessionAlreadyInitialised, 0, VI_NULL);
        return vuscopecommon::kSessionAlreadyInitialised;
    }
    vuscopecommon::StatusSequence sequence;
    // Records each status in the session and then adds it to the sequence; a false return means
    // the initialisation must stop with sequence.result. Steps that call sequence.add directly
    // skip this recording.
    const auto step = [&](ViStatus status) { return sequence.add(recorded(vi, status)); };
    // A step whose warning is recorded only when no earlier warning was met.
    const auto deviceStep = [&](ViStatus status) {
        // Must run before sequence.add, since it looks at the result of the earlier steps. After a
        // first warning 5, a later warning 7 is not recorded, but an error still is.
        if (status < 0 || (status > 0 && sequence.result == VI_SUCCESS)) recorded(vi, status);
        return sequence.add(status);
    };

    vuhtl::String utf8Name;
    {
        vuerr::Status status;
        vusstutf8::mbsToUtf8(resourceName, false, utf8Name, status);
        const ViStatus code = convertStatus(vi, status);
        status.release();
        if (!step(code)) return sequence.result;
    }
    // Creates the device properties that the three name queries below read, so it has to come
    // before them; the names they yield are in turn the arguments of the bridge's open.
    if (!sequence.add(DavuvSysapiInterface::create(vi, utf8Name.c_str(), deviceProperties_)))
        return sequence.result;
    if (!step(deviceProperties_->getResourceName(vi, resourceName_)) ||
        !step(deviceProperties_->getTarnResourceName(vi, ioResourceName_)) ||
        !step(deviceProperties_->getRoutingDeviceName(vi, routingDeviceName_)))
        return sequence.result;
    if (!deviceStep(bridge_->open(vi, resourceName_.c_str(), ioResourceName_.c_str(),
                                  routingDeviceName_.c_str(), bitfile)))
        return sequence.result;
    if (!sequence.add(attributetable::defineBitfilePathAttribute(*this, vi, bitfile)))
        return sequence.result;

    // The channel count comes from the device, which is why the bridge must be open before the
    // channel table can be built.
    int32_t channels = 0;
    if (!deviceStep(bridge_->getAttributeViInt32("", kChannelCountAttribute, &channels)))
        return sequence.result;
    std::string list;
    // Builds the comma-separated names for the channel table: a count of 3 gives "0,1,2", and a
    // count of 0 gives an empty list. Sixteen bytes hold any non-negative int32_t with its NUL.
    for (int32_t i = 0; i < channels; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "%d", i);
        if (i > 0) list += ',';
        list += name;
    }
    const ViStatus built = Ivi_BuildChannelTable(vi, list.c_str(), VI_FALSE, nullptr);
    // Warnings take this way as well as errors, so both get the context of the failing call; only
    // the converted code decides whether the initialisation goes on.
    if (built != VI_SUCCESS) {
        vuerr::Status status;
        status.setCodeWithContext(built, vuerr::ErrorContext{__FILE__, __LINE__, "vuDavuvSDI",
                                                              "Ivi_BuildChannelTable"});
        const ViStatus code = convertStatus(vi, status);
        status.release();
        if (!sequence.add(code)) return sequence.result;
    }
    channelCount_ = channels;
    // The chain stops at the first failing step, so its order matters: the handler attribute is
    // added before the handler object is written. The cast selects the interface part of the
    // bridge, since a raw address keeps no type; bridge_ stays the owner. The last step reopens
    // the device only when reset is set, otherwise just the driver attributes are reset.
    if (!sequence.add(Ivi_BuildRepCapTable(vi, "P2PStreams", p2pStreamList())) ||
        !sequence.add(buildAttributeTable(vi)) ||
        !sequence.add(Ivi_AddAttributeViAddr(vi, vuscopecommon::kAttributeHandlerAttribute,
                                             "VUSCOPE_ATTR_ATTRIBUTE_HANDLER_PTR", nullptr, 0x18,
                                             nullptr, nullptr)) ||
        !sequence.add(vuscopecommon::writeSessionObject(
            vi, "", vuscopecommon::SessionObject::AttributeHandler, 4,
            static_cast<vuscopecommon::AttributeHandlerInterface*>(bridge_.get()))) ||
        !sequence.add(reset ? this->reset(vi) : resetDriverAttributes(vi)))
        return sequence.result;

    {
        vuerr::Status status;
        // Remembered lists are dropped before the parser is replaced, so no list from the old
        // parser is used with the new one.
        rememberedLists_.forget();
        channelParser_.reset();
        channelParser_.reset(new (std::nothrow)
                                 vuscopecommon::tDavuvChannelParser(vi, resourceName_.c_str(), status));
        // A null pointer here means the allocation failed and the constructor never ran, so
        // nothing else would have set an error. Errors of the constructor itself arrive through
        // status.
        if (!channelParser_ && !status.isError()) status.setCode(vuscopecommon::kOutOfMemory);
        const ViStatus code = convertStatus(vi, status);
        status.release();
        if (!step(code)) return sequence.result;
    }
    {
        vuerr::Status status;
        // The stream parser follows the same order as the channel parser: forget the lists,
        // destroy the old parser, then create the new one.
        rememberedLists_.forget();
        streamParser_.reset();
        streamParser_.reset(new (std::nothrow) vuscopecommon::tP2PStreamListParser(
            vi, p2pStreamCount(), resourceName_.c_str(), status));
        if (!streamParser_ && !status.isError()) status.setCode(vuscopecommon::kOutOfMemory);
        const ViStatus code = convertStatus(vi, status);
        status.release();
        if (!step(code)) return sequence.result;
    }
    // Keeps the impedance of channel "0" in the object. As this is the last step, its outcome
    // needs no test: the sequence result is returned either way.
    deviceStep(bridge_->getAttributeViReal64("0", kInputImpedanceAttribute, &inputImpedance_));
    return sequence.result;
}

ViStatus tSDIBaseImpl::close(ViSession) {
    // The lists and the channel parser go before the device session is closed, in the same order
    // as when the parser is replaced.
    rememberedLists_.forget();
    channelParser_.reset();
    return bridge_->close();
}

// Common tail of reset and resetDevice. The reopen has already run when this is entered, as its
// status is the argument; if it failed, the attributes are left alone.
ViStatus tSDIBaseImpl::reopenAndReset(ViSession vi, ViStatus reopened) {
    vuscopecommon::StatusSequence sequence;
    // Cached attribute values describe the device before the reopen, so they are invalidated
    // before the driver attributes are reset.
    if (!sequence.add(recorded(vi, reopened)) || !sequence.add(Ivi_InvalidateAllAttributes(vi)))
        return sequence.result;
    // The measurements start again as after an open once the reset succeeded.
    if (sequence.add(resetDriverAttributes(vi))) emptyMeasurementLibraries();
    return sequence.result;
}

ViStatus tSDIBaseImpl::reset(ViSession vi) { return reopenAndReset(vi, bridge_->reopen()); }

// Differs from reset only in reopening with a download; the attribute handling afterwards is the
// same.
ViStatus tSDIBaseImpl::resetDevice(ViSession vi) {
    return reopenAndReset(vi, bridge_->reopenWithDownload());
}

ViStatus tSDIBaseImpl::resetDriverAttributes(ViSession vi) {
    const ViStatus invalidated = Ivi_InvalidateAttribute(vi, "", kInvalidatedAtReset);
    if (invalidated < 0) return invalidated;
    const ViStatus reset = resetAllAttributes(vi, VI_TRUE);
    // The first warning survives, as in initialize: invalidated 1 and reset 3 give 1, while a
    // negative reset wins over both.
    if (reset < 0 || invalidated == VI_SUCCESS) return reset;
    return invalidated;
}

}  // namespace vuscopesdi
