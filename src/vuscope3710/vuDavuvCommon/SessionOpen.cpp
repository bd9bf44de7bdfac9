// The session open sequence and the IVI initialisation of the driver object.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "support/status/Status.h"
#include "support/vumxl/Translate.h"
#include "vuDavuvCommon/AuxiliaryLibrary.h"
#include "vuDavuvCommon/CloseFunction.h"
#include "vuDavuvCommon/DriverStatusCodes.h"
#include "vuDavuvCommon/Elaborations.h"
#include "vuDavuvCommon/ErrorReporting.h"
#include "vuDavuvCommon/ModelTable.h"
#include "vuDavuvCommon/OpenedSessions.h"
#include "vuDavuvCommon/PlatformCallGate.h"
#include "vuDavuvCommon/RemoteSessionManager.h"
#include "vuDavuvCommon/SessionHelpers.h"
#include "vuDavuvCommon/SessionLifecycle.h"
#include "vuDavuvCommon/SessionObjects.h"
#include "vuDavuvCommon/SessionRegistration.h"
#include "vuDavuvCommon/StringConversions.h"
#include "vuDavuvSDI/DriverObjectFactory.h"
#include "vuDavuvSDI/SDI.h"
#include "vuDavuvSDI/tSDIBaseImpl.h"
#include "vusidl/ErrorMessages.h"
#include "vusidl/SpecificDriverSession.h"
#include "vuslid/SessionInformationManagerSingleton.h"
#include "vuslid/SidlErrors.h"
#include "vuslid/SystemAPIDeviceInformationRetriever.h"
#include "vuslid/utilities/parserStringUtils.h"
#include "vuDavuvCommon/SessionTurns.h"

namespace vuscopecommon {

namespace {

constexpr int kNullSessionPointerMessage = 3181;
constexpr uint32_t kTagSize = 256;
constexpr IviAttrFlags kHidden = 0x18;
constexpr ViInt32 kDriverWrite = 4;

constexpr ViAttr kRangeCheck = 1050002;
constexpr ViAttr kQueryInstrumentStatus = 1050003;
constexpr ViAttr kCache = 1050004;
constexpr ViAttr kSimulate = 1050005;
constexpr ViAttr kResourceDescriptor = 1050304;
constexpr ViAttr kInstrumentModel = 1050512;
constexpr ViAttr kSerialNumber = 1150104;
constexpr ViAttr kDriverVersion = 1150513;
constexpr ViAttr kEngineRevision = 1050553;
constexpr ViAttr kProductCode = 1100105;
constexpr ViAttr kChannelTerminalConfiguration = 1150107;
constexpr ViAttr kVerticalCoupling = 1250003;
constexpr ViAttr kInputImpedance = 1250103;
constexpr ViAttr kSignalConditioningGain = 1150279;
constexpr ViAttr kAccessorySession = 1150323;
constexpr ViAttr kAccessoryType = 1150324;
constexpr ViAttr kAccessoryName = 1150325;
constexpr ViAttr kScopeSessionOfAccessory = 1150326;

ViStatus recorded(ViSession vi, ViStatus status) {
    if (status != VI_SUCCESS) Ivi_SetErrorInfo(vi, VI_FALSE, status, 0, nullptr);
    return status;
}

// The first error, else the first warning.
struct Merge {
    ViStatus result = VI_SUCCESS;
    bool add(ViStatus status) {
        if (status < 0 || (status > 0 && result == VI_SUCCESS)) result = status;
        return status >= 0;
    }
};

std::string setupValue(ViSession vi, const char* tag, ViStatus& status) {
    char value[kTagSize] = {};
    status = getDriverSetupValue(vi, tag, kTagSize, value);
    return value;
}

// The DriverSetup entries that choose the model a simulated accessory opens
// as, each as given or, when not given, its default (AccModel 7716,
// AccBoardType PXI).
struct AccessoryEntries {
    std::string model;
    std::string board;
    bool modelGiven = false;
    bool boardGiven = false;
};

AccessoryEntries accessoryEntries(ViSession vi) {
    AccessoryEntries entries;
    ViStatus status = 0;
    entries.model = setupValue(vi, "AccModel", status);
    entries.board = setupValue(vi, "AccBoardType", status);
    entries.modelGiven = !entries.model.empty();
    entries.boardGiven = !entries.board.empty();
    if (!entries.modelGiven) entries.model = "7716";
    if (!entries.boardGiven) entries.board = "PXI";
    return entries;
}

// The decimal number a DriverSetup value gives (0 for none).
long decimal(const std::string& text) {
    return std::strtol(text.c_str(), nullptr, 10);
}

using OwnedStatus = vuslid::LocalStatus;

// 0xBFFA402F in record naming the DriverSetup entry refused (entry.tag, the
// model's entry or the bus's), its value (model or board) and the values it
// may take.
void describeModelRefusal(OwnedStatus& record, const RefusedModelEntry& entry,
                          const std::string& model, const std::string& board) {
    const bool modelRefused = std::string(entry.tag).find("BoardType") == std::string::npos;
    record.setCodeWithContext(
        kModelNotFound, vuerr::ErrorContext{"vuDavuvCommon/SessionOpen", __LINE__, "vuscope3710",
                                            "kModelNotFound"});
    vuxlator::json1::beginOrderedData("mxlator_vuDavuv", record)
        .addUsageString("kSidlInvalidTag", entry.tag)
        .addUsageString("kUsageTypeInvalidValue", (modelRefused ? model : board).c_str())
        .addUsageString("kUsageTypeValidValues", entry.validValues.c_str());
}

// One session's error information, read and cleared.
struct ErrorRecord {
    ViStatus primary = 0;
    ViStatus secondary = 0;
    std::string elaboration;
};

// The elaboration is read whole through its attribute first: the buffer of
// Ivi_GetErrorInfo holds only IVI_MAX_MESSAGE_BUF_SIZE - 1 characters of it,
// and a text moved from one session to another must not lose its end.
ErrorRecord takeErrorInfo(ViSession vi) {
    ErrorRecord record;
    std::vector<ViChar> whole(IVI_MAX_ELABORATION_LENGTH + 1, '\0');
    if (Ivi_GetAttributeViString(vi, "", IVI_ATTR_ERROR_ELABORATION, 0,
                                 static_cast<ViInt32>(whole.size()), whole.data()) < 0)
        whole[0] = '\0';
    whole.back() = '\0';
    ViChar cut[IVI_MAX_MESSAGE_BUF_SIZE] = {};
    if (Ivi_GetErrorInfo(vi, &record.primary, &record.secondary, cut) < 0) return ErrorRecord{};
    record.elaboration = whole[0] != '\0' ? whole.data() : cut;
    return record;
}

// One open: what it made so far, so that a failure undoes it in reverse.
class SessionOpening {
  public:
    SessionOpening(ViSession vi, int32_t language, int16_t kind, ViSession opening)
        : vi_(vi), language_(language), kind_(kind), opening_(opening) {}

    ViStatus run(vuslid::SessionInformationManager& manager, ViRsrc resourceName,
                 const vuhtl::String& resolved, ViBoolean logicalName, ViBoolean idQuery,
                 ViBoolean reset);

  private:
    bool step(ViStatus status) { return merge_.add(status); }
    bool recordedStep(ViStatus status) { return merge_.add(recorded(vi_, status)); }
    // Gives record to the session's error information; false on an error.
    bool convertedStep(const vuerr::Status& record) {
        ViStatus code = 0;
        setErrorInfoFromStatus(vi_, record, static_cast<uint32_t>(language_), &code);
        return merge_.add(code);
    }
    bool findSimulatedProductCode(const char* utf8Name);
    bool openAccessory(const std::string& resource);
    bool accessoryStep(const std::string& resource, ViStatus opened);
    ViStatus refuseAccessory(const std::string& resource);
    ViStatus refuseSimulatedAccessoryModel();
    bool refuseOwnInputs();
    bool refuseModel(const std::string& model, const std::string& board);
    bool registerRealSession(vuslid::SessionInformationManager& manager,
                             const vuslid::ScopedLock& guard, ViRsrc resourceName,
                             const char* utf8Name);
    bool publishIdentification(const vuhtl::String& resolved);
    void unwind();

    ViSession vi_;
    int32_t language_;
    int16_t kind_;
    ViSession opening_;  // the session whose open runs this one (VI_NULL: none)
    Merge merge_;
    int32_t productCode_ = 0;
    vuslid::DeviceInformation device_;
    std::string parentResource_;
    std::unique_ptr<tSessionRegistration> registration_;
    std::unique_ptr<RemoteSessionManager> remote_;
    OwnedStatus record_;
    bool driverObjectMade_ = false;
};

bool SessionOpening::findSimulatedProductCode(const char* utf8Name) {
    ViStatus read = 0;
    const std::string model = setupValue(vi_, "Model", read);
    if (!step(read)) return false;
    const std::string board = setupValue(vi_, "BoardType", read);
    if (!step(read)) return false;
    productCode_ = productCodeForModel(model.c_str(), board.c_str());
    if (productCode_ == 0) return refuseModel(model, board);
    if (model.empty() && board.empty() && *utf8Name != '\0') {
        OwnedStatus lookup;
        device_ = vuslid::deviceInformationRetriever().retrieve(utf8Name, lookup);
        if (lookup.code == 0) productCode_ = device_.productCode;
    }
    return true;
}

// 0xBFFA402F naming the DriverSetup entry that is refused, its value and the
// values it may take.
bool SessionOpening::refuseModel(const std::string& model, const std::string& board) {
    OwnedStatus record;
    describeModelRefusal(record, refusedModelEntry(model.c_str()), model, board);
    return convertedStep(record);
}

// A simulated session's accessory opens as the model AccModel names on the
// bus AccBoardType names: a model or bus the driver does not know is refused
// (0xBFFA402F naming that entry and the values it may take), a model that is
// no accessory too (0xBFFA0007), before anything is opened. 0 otherwise, the
// refusal's code recorded on the session.
ViStatus SessionOpening::refuseSimulatedAccessoryModel() {
    if (Ivi_Simulating(vi_) == VI_FALSE) return 0;
    const AccessoryEntries entries = accessoryEntries(vi_);
    const int32_t productCode = productCodeForModel(entries.model.c_str(), entries.board.c_str());
    if (productCode == kProductCodeAccessory) return 0;
    if (productCode != 0) return recorded(vi_, kNotAnAccessory);
    OwnedStatus record;
    describeModelRefusal(record, refusedAccessoryEntry(entries.model.c_str()), entries.model,
                         entries.board);
    ViStatus code = kModelNotFound;
    setErrorInfoFromStatus(vi_, record, static_cast<uint32_t>(language_), &code);
    return code;
}

// The accessory that resource (the Accessory entry) names, checked before
// anything is opened: a simulated session's model entries
// (refuseSimulatedAccessoryModel); for a real session, the device the
// resource stands for (a logical name's resource) must be one the system has
// (as its open looks it up), an accessory and not the device being opened,
// however its name is written (0xBFFA0007). 0 otherwise, the refusal recorded
// on the session.
ViStatus SessionOpening::refuseAccessory(const std::string& resource) {
    if (Ivi_Simulating(vi_) != VI_FALSE) return refuseSimulatedAccessoryModel();
    char resolved[kTagSize * 2] = {};
    char options[kTagSize * 2] = {};
    ViBoolean logical = VI_FALSE;
    ViStatus looked = 0;
    {
        // The engine's resource-name lookup passes the platform-call gate.
        const PlatformCall inside;
        looked = Ivi_GetInfoFromResourceName(const_cast<ViRsrc>(resource.c_str()), "", resolved,
                                             options, &logical);
    }
    // A name the engine cannot look up is the accessory's own open's to refuse.
    if (looked < 0) return 0;
    OwnedStatus lookup;
    vuhtl::String utf8Name;
    vusstutf8::mbsToUtf8(logical != VI_FALSE ? resolved : resource.c_str(), false, utf8Name,
                         lookup);
    vuslid::DeviceInformation accessory;
    if (!lookup.isError())
        accessory = vuslid::deviceInformationRetriever().retrieve(utf8Name.c_str(), lookup);
    ViStatus code = 0;
    if (lookup.isError()) {
        setErrorInfoFromStatus(vi_, lookup, static_cast<uint32_t>(language_), &code);
        return code;
    }
    const bool opened = std::memcmp(accessory.identifier, device_.identifier,
                                    sizeof accessory.identifier) == 0;
    return accessory.productCode == kProductCodeAccessory && !opened
               ? 0
               : recorded(vi_, kNotAnAccessory);
}

// Opens the accessory the Accessory entry names.
bool SessionOpening::openAccessory(const std::string& resource) {
    ViStatus opened = refuseAccessory(resource);
    if (opened == 0) opened = openAccessorySession(vi_, resource.c_str());
    return accessoryStep(resource, opened);
}

// opened: the accessory's check or open. A failure's error information names
// the entries that chose the accessory (Accessory and, for a simulated
// session, AccModel and AccBoardType as given or defaulted), then what the
// check or the accessory's own open said.
bool SessionOpening::accessoryStep(const std::string& resource, ViStatus opened) {
    if (opened >= 0) return step(opened);
    ErrorRecord failure = takeErrorInfo(vi_);
    if (failure.primary != opened) {
        ErrorRecord unattached = takeErrorInfo(VI_NULL);
        failure = unattached.primary == opened ? unattached : ErrorRecord{opened, 0, {}};
    }
    OwnedStatus record;
    record.setCodeWithContext(opened, vuerr::ErrorContext{"vuDavuvCommon/SessionOpen", __LINE__,
                                                          "vuscope3710", "kAccessoryOpenFailed"});
    {
        // The entries' names stand as they are written in DriverSetup.
        auto data = vuxlator::json1::beginOrderedData("mxlator_vuDavuv", record);
        const bool simulated = Ivi_Simulating(vi_) != VI_FALSE;
        data.addElaboration(simulated ? "kSidlAccessoryNotOpened" : "kSidlAccessoryDeviceNotOpened")
            .addUsageString("Accessory", resource.c_str());
        if (simulated) {
            const AccessoryEntries entries = accessoryEntries(vi_);
            const std::string model = entries.model + (entries.modelGiven ? "" : " (default)");
            const std::string board = entries.board + (entries.boardGiven ? "" : " (default)");
            data.addUsageString("AccModel", model.c_str())
                .addUsageString("AccBoardType", board.c_str());
        }
    }
    vuhtl::String text;
    OwnedStatus render;
    vumxl::translateStatusToText(record, static_cast<uint32_t>(language_), 0x40000002, text,
                                 render);
    std::string elaboration = text.c_str();
    if (!failure.elaboration.empty()) {
        elaboration += "\n" + failure.elaboration;
    } else {
        // An open that said nothing more (a device the system configuration
        // does not know): its reason is its code's description.
        vuhtl::String reason;
        if (vusidl::getErrorMessage(opened, language_, reason) >= 0 && !reason.empty())
            elaboration.append(1, '\n').append(reason.c_str());
    }
    Ivi_SetErrorInfo(vi_, VI_TRUE, opened, failure.secondary, elaboration.c_str());
    return step(opened);
}

// What the open's own inputs would make it fail later (its DriverSetup text,
// the bitfile and the accessory it names), checked before the registration
// may close another process's session for an open that is then refused.
bool SessionOpening::refuseOwnInputs() {
    if (!step(vuscopesdi::refuseDriverSetupOfOpen(vi_,
                                                  modelNameForProductCode(productCode_).c_str())))
        return false;
    ViStatus read = 0;
    const std::string accessory = setupValue(vi_, "Accessory", read);
    if (!step(read)) return false;
    return accessory.empty() || accessoryStep(accessory, refuseAccessory(accessory));
}

bool SessionOpening::registerRealSession(vuslid::SessionInformationManager& manager,
                                         const vuslid::ScopedLock& guard, ViRsrc resourceName,
                                         const char* utf8Name) {
    {
        OwnedStatus lookup;
        device_ = vuslid::deviceInformationRetriever().retrieve(utf8Name, lookup);
        if (!convertedStep(lookup)) return false;
    }
    if (device_.isSimulated != 0 &&
        !step(Ivi_SetAttributeViBoolean(vi_, "", kSimulate, kDriverWrite, VI_TRUE)))
        return false;
    productCode_ = device_.productCode;

    ViStatus read = 0;
    const std::string priority = setupValue(vi_, "Priority", read);
    if (!step(read)) return false;
    int32_t autoClose = 0;
    if (kind_ == kOrdinarySession) {
        const std::string word = setupValue(vi_, "AutoCloseBehavior", read);
        if (!recordedStep(read)) return false;
        OwnedStatus parsed;
        vuhtl::String text;
        text.assignCString(word.c_str(), parsed);
        autoClose = parseAutoCloseBehavior(text, parsed);
        if (!recordedStep(parsed.code)) return false;
    }
    uint32_t tokens[4] = {};
    for (int i = 0; i < 4; ++i) {
        char tag[] = "Token0";
        tag[5] = static_cast<char>('0' + i);
        const std::string text = setupValue(vi_, tag, read);
        if (!recordedStep(read)) return false;
        if (text.empty()) continue;
        OwnedStatus parsed;
        tokens[i] = vuslid::parseUInt32(text, parsed);
        if (!recordedStep(parsed.code)) return false;
    }
    const std::string parentSession = setupValue(vi_, "ParentSession", read);
    if (!step(read)) return false;
    const long parent = parentSession.empty() ? -1 : decimal(parentSession);
    parentResource_ = setupValue(vi_, "ParentResource", read);
    if (!step(read)) return false;

    if (!refuseOwnInputs()) return false;

    // A device that this process has open without a record of its own in
    // the table (which the registration would close, or refuse the open for)
    // is refused here, before the registration may close another process's
    // session for an open that the device library then refuses.
    {
        OwnedStatus looked;
        const bool recorded = manager.hasSessionOfThisProcess(guard, device_.identifier, looked);
        if (!convertedStep(looked)) return false;
        if (!recorded && !step(vuscopesdi::refuseDeviceOpenInThisProcess(vi_, utf8Name)))
            return false;
    }

    SessionRegistrationRequest request;
    request.device = device_;
    request.session.session = vi_;
    request.session.parent =
        parent == -1 ? vuslid::SessionDescription::kNoParent : static_cast<uint64_t>(parent);
    request.session.autoClose = autoClose;
    request.session.kind = 0;
    request.session.channelMask = vuslid::SessionInformationManager::kAllChannels;
    request.session.channelCount = 64;
    request.session.priority = static_cast<int32_t>(decimal(priority));
    request.session.tokens.low = tokens[0] | (static_cast<uint64_t>(tokens[1]) << 32);
    request.session.tokens.high = tokens[2] | (static_cast<uint64_t>(tokens[3]) << 32);
    request.session.resourceName = utf8Name;
    request.session.parentResourceName = parentResource_.c_str();
    request.close = closeFunctionPointer();
    request.errorCodeIfResourceReserved = vuslid::kResourceReserved;
    request.spared = opening_;
    registration_.reset(new (std::nothrow) tSessionRegistration(guard, manager, request, record_));
    if (!registration_) return recordedStep(kOutOfMemory);
    if (record_.code != 0 && !convertedStep(record_)) return false;

    remote_.reset(new (std::nothrow) RemoteSessionManager(vi_, resourceName, record_));
    if (!remote_) return recordedStep(kOutOfMemory);
    if (record_.isError()) {
        vuxlator::json1::beginOrderedData("mxlator_vuDavuv", record_)
            .addUsageString("kUsageTypeDevice", utf8Name);
        return convertedStep(record_);
    }
    if (!step(writeSessionObject(vi_, "", SessionObject::RemoteSessionManager, kDriverWrite,
                                 remote_.get())))
        return false;
    if (kind_ == kOrdinarySession && (parentResource_.empty() || parent == -1))
        return step(remote_->allocateServerIfEnabled());
    return true;
}

bool SessionOpening::publishIdentification(const vuhtl::String& resolved) {
    Merge published;
    char serial[32];
    std::snprintf(serial, sizeof serial, "%lX", static_cast<unsigned long>(device_.serialNumber));
    std::string supported;
    try {
        supported = supportedModelList();
    } catch (const std::bad_alloc&) {
        return recordedStep(kOutOfMemory);
    }
    published.add(Ivi_SetAttributeViString(vi_, "", kSerialNumber, kDriverWrite, serial)) &&
        published.add(
            Ivi_SetAttributeViString(vi_, "", 1050327, kDriverWrite, supported.c_str())) &&
        published.add(Ivi_SetAttributeViString(
            vi_, "", 1050401, kDriverWrite,
            "IviDavuvBase,IviDavuvWaveformMeasurement,IviDavuvSampleMode,IviDavuvAutoSetup,"
            "IviDavuvTVTrigger,IviDavuvGlitchTrigger,IviDavuvWidthTrigger,IviDavuvRuntTrigger")) &&
        published.add(Ivi_SetAttributeViString(vi_, "", 1050514, kDriverWrite,
                                               "Karvessa High Speed Digitizers Oscilloscope "
                                               "Instrument Driver. [Compiled for 64-bit.]")) &&
        published.add(Ivi_SetAttributeViString(vi_, "", 1050513, kDriverWrite, "Karvessa")) &&
        published.add(Ivi_SetAttributeViInt32(vi_, "", 1050515, kDriverWrite, 4)) &&
        published.add(Ivi_SetAttributeViInt32(vi_, "", 1050516, kDriverWrite, 1));
    if (published.result >= 0) {
        std::string revision;
        try {
            char version[kTagSize] = {};
            char model[kTagSize] = {};
            char engine[kTagSize] = {};
            Ivi_GetAttributeViString(vi_, "", kDriverVersion, 0, kTagSize, version);
            Ivi_GetAttributeViString(vi_, "", kInstrumentModel, 0, kTagSize, model);
            Ivi_GetAttributeViString(vi_, "", kEngineRevision, 0, kTagSize, engine);
            char compiler[64];
            std::snprintf(compiler, sizeof compiler, " %s %3.2f, ", "Unknown", 1.0);
            revision = std::string("Driver:") + " VU-DAVUV " + version + ", " + "Model:" + " " +
                       model + ", " + "Compiler:" + compiler + engine;
        } catch (const std::bad_alloc&) {
            revision.clear();
        }
        published.add(Ivi_SetAttributeViString(vi_, "", 1050551, kDriverWrite, revision.c_str())) &&
            published.add(Ivi_SetAttributeViString(vi_, "", 1050511, kDriverWrite, "Karvessa")) &&
            published.add(Ivi_SetAttributeViInt32(vi_, "", 1050503, 0, 22)) &&
            published.add(Ivi_SetAttributeViInt32(vi_, "", 1050504, 0, 500));
    }
    (void)resolved;
    return recordedStep(published.result);
}

ViStatus SessionOpening::run(vuslid::SessionInformationManager& manager, ViRsrc resourceName,
                             const vuhtl::String& resolved, ViBoolean logicalName,
                             ViBoolean idQuery, ViBoolean reset) {
    vuhtl::String utf8Name;
    bool ok = true;
    {
        OwnedStatus converted;
        vusstutf8::mbsToUtf8(resolved.c_str(), false, utf8Name, converted);
        ok = convertedStep(converted);
    }
    setGlobalLanguage(language_);

    OwnedStatus locking;
    vuslid::ScopedLock guard(manager, locking);
    ok = ok && step(locking.code);
    const bool simulated = Ivi_Simulating(vi_) != VI_FALSE;
    ok = ok &&
         step(Ivi_AddAttributeViAddr(vi_, kRemoteSessionManagerAttribute,
                                     "VUSCOPE_ATTR_REMOTE_SESSION_MANAGER_PTR", nullptr, kHidden,
                                     nullptr, nullptr)) &&
         step(Ivi_AddAttributeViBoolean(vi_, kIviSimulatedAttribute, "VUSCOPE_ATTR_IVI_SIMULATED",
                                        simulated ? VI_TRUE : VI_FALSE, kHidden, nullptr, nullptr));
    ok = ok && (simulated ? findSimulatedProductCode(utf8Name.c_str())
                          : registerRealSession(manager, guard, resourceName, utf8Name.c_str()));
    if (ok) {
        ok = step(
            vuscopesdi::createDriverObject(vi_, productCode_, Ivi_Simulating(vi_) != VI_FALSE));
        driverObjectMade_ = ok;
    }
    ok = ok &&
         step(Ivi_SetAttributeViString(vi_, "", kResourceDescriptor, kDriverWrite,
                                       resolved.c_str())) &&
         step(recorded(vi_,
                       Ivi_SetAttributeViString(vi_, "", kInstrumentModel, kDriverWrite,
                                                modelNameForProductCode(productCode_).c_str()))) &&
         step(iviInit(const_cast<ViRsrc>(resolved.c_str()), idQuery, reset, vi_)) &&
         publishIdentification(resolved) &&
         (logicalName == VI_FALSE || step(Ivi_ApplyDefaultSetup(vi_)));
    if (ok) {
        ViStatus read = 0;
        const std::string accessory = setupValue(vi_, "Accessory", read);
        ok = step(read) && (accessory.empty() || openAccessory(accessory));
    }
    if (ok && registration_) {
        if (!record_.isError()) registration_->commit();
        ok = convertedStep(record_);
    }
    if (ok) {
        (void)remote_.release();  // the session holds it in 1100131 until its close
        // When the process ends, its watchers are stopped and its records
        // dropped (the session table itself is never destroyed).
        vuslid::SessionInformationManagerSingleton::stopWatchersAtExitAfterOpen(
            Ivi_Simulating(vi_) != VI_FALSE);
    } else {
        unwind();
    }
    registration_.reset();
    return merge_.result;
}

void SessionOpening::unwind() {
    // The caller has no session to ask: what the open failed with goes to no
    // session. Taken before the unwinding, whose own reports (the auxiliary
    // close of a session it never initialised among them) must not stand in
    // for it. A failure the auxiliary library reported lies on no session.
    ErrorRecord failure = takeErrorInfo(vi_);
    if (failure.primary != merge_.result) {
        ErrorRecord unattached = takeErrorInfo(VI_NULL);
        failure =
            unattached.primary == merge_.result ? unattached : ErrorRecord{merge_.result, 0, {}};
    }
    if (remote_) remote_->freeServerIfAllocated();
    // No device session outlives its IVI session.
    if (driverObjectMade_) iviClose(vi_);
    disposeIviSession(vi_);
    remote_.reset();
    Ivi_SetErrorInfo(VI_NULL, VI_TRUE, failure.primary, failure.secondary,
                     failure.elaboration.c_str());
}

// The open itself (openSession keeps what no session's error information held).
ViStatus openNewSession(ViRsrc resourceName, ViBoolean idQuery, ViBoolean reset,
                        ViConstString optionString, ViSession* newVi, int32_t* language,
                        int16_t kind, ViSession opening);

}  // namespace

ViStatus openSession(ViRsrc resourceName, ViBoolean idQuery, ViBoolean reset,
                     ViConstString optionString, ViSession* newVi, int32_t* language,
                     int16_t kind, ViSession opening) {
    // A failed open leaves its own error on no session; a successful one
    // leaves there what an earlier call left unread.
    const ErrorRecord earlier = takeErrorInfo(VI_NULL);
    const ViStatus result =
        openNewSession(resourceName, idQuery, reset, optionString, newVi, language, kind, opening);
    if (result >= 0 && earlier.primary != 0)
        Ivi_SetErrorInfo(VI_NULL, VI_FALSE, earlier.primary, earlier.secondary,
                         earlier.elaboration.c_str());
    return result;
}

namespace {

ViStatus openNewSession(ViRsrc resourceName, ViBoolean idQuery, ViBoolean reset,
                        ViConstString optionString, ViSession* newVi, int32_t* language,
                        int16_t kind, ViSession opening) {
    int32_t sessionLanguage = language != nullptr ? *language : 0;
    vuslid::SessionInformationManager* manager = nullptr;
    {
        OwnedStatus status;
        manager = vuslid::SessionInformationManagerSingleton::getInstance(status);
        ViStatus code = kOutOfMemory;
        if (manager == nullptr &&
            !setErrorInfoFromStatus(VI_NULL, status, static_cast<uint32_t>(sessionLanguage), &code))
            code = status.code < 0 ? status.code : kOutOfMemory;
        if (manager == nullptr) return code;
    }
    if (newVi == nullptr) {
        setGlobalLanguage(validateLanguage(sessionLanguage));
        vumxlDavuvElaborations::setErrorInfo(VI_NULL, VI_FALSE, kNullPointer, kFifthParameter,
                                             kNullSessionPointerMessage);
        return kNullPointer;
    }
    *newVi = 0;
    if (resourceName == nullptr) return vumxlDavuvElaborations::reportNullArgument(VI_NULL, 1, 0);
    vuhtl::String resolved;
    vuhtl::String options;
    ViBoolean logical = VI_FALSE;
    ViSession vi = 0;
    const ViStatus created = vusidl::newSpecificDriverSession(
        "vuDavuv", resourceName, optionString, resolved, options, &vi, &logical, &sessionLanguage,
        vusidl::kSupportedLanguages);
    if (language != nullptr) *language = sessionLanguage;
    if (created < 0) {
        // A refusal written on the IVI session (a language it does not
        // take) goes to no session, as every failed open's does.
        if (vi != 0) {
            const ErrorRecord failure = takeErrorInfo(vi);
            disposeIviSession(vi);
            if (failure.primary == created)
                Ivi_SetErrorInfo(VI_NULL, VI_TRUE, failure.primary, failure.secondary,
                                 failure.elaboration.c_str());
        }
        return created;
    }
    SessionOpening sequence(vi, sessionLanguage, kind, opening);
    const ViStatus opened = sequence.run(*manager, resourceName, resolved, logical, idQuery, reset);
    if (opened >= 0) {
        noteOpenedSession(vi);
        openSessionTurn(vi);
        *newVi = vi;
    }
    if (opened < 0 || created == VI_SUCCESS) return opened;
    return created;
}

// Runs call(driver object, status of reading it) with the session locked, so
// that no close deletes the object under it. A session that cannot be locked
// gives the lock's status, one without driver object 0xBFFA1190.
template <typename Call>
ViStatus withDriverObjectLocked(ViSession vi, Call&& call) {
    const ViStatus locked = lockIviSession(vi, nullptr);
    if (locked < 0) return locked;
    ViAddr object = nullptr;
    ViStatus result = readSessionObject(vi, "", SessionObject::DriverObject, object);
    if (result >= 0)
        result = object == nullptr ? recorded(vi, kNoDriverObject)
                                   : call(*static_cast<cvuDavuvBase*>(object), result);
    unlockIviSession(vi, nullptr);
    return result;
}

}  // namespace

ViStatus iviInit(ViRsrc resourceName, ViBoolean idQuery, ViBoolean reset, ViSession vi) {
    if (resourceName == nullptr) return vumxlDavuvElaborations::reportNullArgument(vi, 1, 0);
    return withDriverObjectLocked(vi, [&](cvuDavuvBase& driver, ViStatus read) -> ViStatus {
        const ViStatus initialized = driver.initialize(vi, resourceName, idQuery, reset);
        if (initialized < 0) return initialized;
        const ViStatus auxiliary = auxiliaryLibrary().initialize(vi);
        if (auxiliary < 0) return auxiliary;
        for (ViStatus status : {read, initialized, auxiliary})
            if (status != VI_SUCCESS) return status;
        return VI_SUCCESS;
    });
}

ViStatus iviInitWithExtensions(ViRsrc resourceName, ViBoolean idQuery, ViBoolean reset,
                               ViSession vi, ViConstString bitfilePath) {
    if (resourceName == nullptr) return vumxlDavuvElaborations::reportNullArgument(vi, 1, 0);
    return withDriverObjectLocked(vi, [&](cvuDavuvBase& driver, ViStatus read) -> ViStatus {
        const ViStatus result = static_cast<vuscopesdi::tSDIBaseImpl&>(driver).initWithOptions(
            vi, resourceName, idQuery, reset, bitfilePath);
        if (result < 0 || read == VI_SUCCESS) return result;
        return read;
    });
}

ViStatus openAccessorySession(ViSession vi, const char* accessoryResource) {
    ViBoolean flags[4] = {};
    const ViAttr read[4] = {kRangeCheck, kQueryInstrumentStatus, kCache, kSimulate};
    for (int i = 0; i < 4; ++i) {
        const ViStatus status =
            recorded(vi, Ivi_GetAttributeViBoolean(vi, "", read[i], 0, &flags[i]));
        if (status < 0) return status;
    }
    char options[kTagSize * 3];
    if (flags[3] != VI_FALSE) {
        const AccessoryEntries entries = accessoryEntries(vi);
        std::snprintf(options, sizeof options,
                      "Simulate=%d,RangeCheck=%d,QueryInstrStatus=%d,Cache=%d,"
                      "DriverSetup=Model:%s;BoardType:%s",
                      flags[3], flags[0], flags[1], flags[2], entries.model.c_str(),
                      entries.board.c_str());
    } else {
        std::snprintf(options, sizeof options,
                      "Simulate=%d,RangeCheck=%d,QueryInstrStatus=%d,Cache=%d", flags[3], flags[0],
                      flags[1], flags[2]);
    }
    ViSession accessory = 0;
    int32_t language = 0;
    const ViStatus opened = openSession(const_cast<ViRsrc>(accessoryResource), VI_FALSE, VI_FALSE,
                                        options, &accessory, &language, kCalibrationSession, vi);
    if (opened < 0) return opened;

    Merge merge;
    // What opened must be an accessory before it is used as one.
    ViInt32 productCode = 0;
    bool ok = merge.add(Ivi_GetAttributeViInt32(accessory, "", kProductCode, 0, &productCode)) &&
              (productCode == kProductCodeAccessory || merge.add(recorded(vi, kNotAnAccessory)));
    if (ok) {
        ok = merge.add(
            Ivi_SetAttributeViSession(accessory, "", kScopeSessionOfAccessory, kDriverWrite, vi));
    }
    if (ok) {
        ViInt32 terminal = 0;
        Ivi_GetAttributeViInt32(vi, "0", kChannelTerminalConfiguration, 0, &terminal);
        Ivi_SetAttributeViInt32(vi, "", kChannelTerminalConfiguration, 0, 1);
        ViInt32 back = 0;
        if (Ivi_GetAttributeViInt32(vi, "0", kChannelTerminalConfiguration, 0, &back) < 0 ||
            back != 1)
            Ivi_SetAttributeViInt32(vi, "", kChannelTerminalConfiguration, 0, terminal);
        Ivi_ClearErrorInfo(vi);
        Ivi_ClearErrorInfo(VI_NULL);
        bool taken = true;
        for (const char* channel : {"0", "1"}) {
            ViInt32 coupling = 0;
            ViReal64 impedance = 0;
            taken = taken && Ivi_SetAttributeViInt32(vi, channel, kVerticalCoupling, 0, 1) >= 0 &&
                    Ivi_SetAttributeViReal64(vi, channel, kInputImpedance, 0, 1000000.0) >= 0 &&
                    Ivi_GetAttributeViInt32(vi, channel, kVerticalCoupling, 0, &coupling) >= 0 &&
                    Ivi_GetAttributeViReal64(vi, channel, kInputImpedance, 0, &impedance) >= 0 &&
                    coupling == 1 && impedance == 1000000.0;
        }
        if (!taken) {
            Ivi_ClearErrorInfo(vi);
            Ivi_ClearErrorInfo(VI_NULL);
            ok = merge.add(recorded(vi, kAccessoryChannelsRefused));
        }
    }
    if (ok) {
        for (ViInt32 index : {1, 2}) {
            ViConstString channel = nullptr;
            if (Ivi_GetNthChannelString(vi, index, &channel) >= 0 && channel != nullptr)
                merge.add(Ivi_SetAttributeViReal64(vi, channel, kSignalConditioningGain, 0, 0.25));
        }
        ok = merge.add(Ivi_SetAttributeViInt32(vi, "", kAccessoryType, kDriverWrite, 1)) &&
             merge.add(Ivi_SetAttributeViString(vi, "", kAccessoryName, kDriverWrite,
                                                accessoryResource)) &&
             merge.add(
                 Ivi_SetAttributeViSession(vi, "", kAccessorySession, kDriverWrite, accessory));
    }
    if (!ok) closeSession(accessory);
    return merge.result;
}

}  // namespace vuscopecommon
