// The bridge to the device library: the only object of the driver that calls
// vu3710API_*. It owns one IVI session's device-session handle, turns each
// request into device calls with a fresh status record, converts the outcome
// into an IVI status with error information, and converts text between the
// locale's encoding and the UTF-8 of the device library.
#pragma once

#include <cstdint>

#include "ivi.h"
#include "support/status/Status.h"
#include "support/vuhtl/String.h"
#include "support/vuhtl/Vector.h"
#include "vu3710API.h"
#include "vuDavuvCommon/AttributeHandlerInterface.h"

namespace vuscopecommon {
class tRepCapParser;
}

namespace vuscopesdi {

class tSDI : public vuscopecommon::AttributeHandlerInterface {
  public:
    tSDI() noexcept = default;
    ~tSDI() override;
    tSDI(const tSDI&) = delete;
    tSDI& operator=(const tSDI&) = delete;

    ViStatus setAttributeViBoolean(const char* channel, int32_t id, ViBoolean value) override;
    ViStatus getAttributeViBoolean(const char* channel, int32_t id, ViBoolean* out) override;
    ViStatus setAttributeViInt32(const char* channel, int32_t id, int32_t value) override;
    ViStatus getAttributeViInt32(const char* channel, int32_t id, int32_t* out) override;
    ViStatus setAttributeViInt64(const char* channel, int32_t id, int64_t value) override;
    ViStatus getAttributeViInt64(const char* channel, int32_t id, int64_t* out) override;
    ViStatus setAttributeViReal64(const char* channel, int32_t id, double value) override;
    ViStatus getAttributeViReal64(const char* channel, int32_t id, double* out) override;
    ViStatus setAttributeViString(const char* channel, int32_t id, const char* value) override;
    ViStatus getAttributeViString(const char* channel, int32_t id,
                                  vuscopecommon::SetStringValueCallback callback) override;
    // No caller; 0 without output.
    ViStatus getAttributeOtherType(const char* channel, int32_t id, void* out) override;
    ViStatus resetAttribute(const char* channel, int32_t id) override;
    ViStatus getAttributeWithOptionsViInt32(const char* channel, int32_t id, int32_t options,
                                            int32_t* out) override;
    ViStatus getAttributeWithOptionsViInt64(const char* channel, int32_t id, int32_t options,
                                            int64_t* out) override;
    ViStatus getAttributeWithOptionsViReal64(const char* channel, int32_t id, int32_t options,
                                             double* out) override;
    ViStatus getAttributeWithOptionsViString(
        const char* channel, int32_t id, int32_t options, int32_t bufferSize, char* buffer,
        vuscopecommon::SetStringValueCallback callback) override;
    ViStatus getAttributeWithOptionsViBoolean(const char* channel, int32_t id, int32_t options,
                                              ViBoolean* out) override;

    // Keeps vi and the three names, then opens the device session (no forced
    // download). A simulating IVI session opens the simulated device.
    virtual ViStatus open(ViSession vi, const char* resourceName, const char* ioResourceName,
                          const char* routeDeviceName, const char* bitfilePath);
    virtual ViStatus abort();
    // Closes and opens again with the IVI session's bitfile path, then
    // releases every route; reopenWithDownload forces the bitfile download
    // and releases none.
    virtual ViStatus reopen();
    virtual ViStatus reopenWithDownload();
    virtual ViStatus close();
    virtual ViStatus commit();
    virtual ViStatus uncommit();
    virtual ViStatus initiate();
    virtual ViStatus getAcquisitionStatus(int32_t* out);
    virtual ViStatus getSessionState(int32_t* out);
    virtual ViStatus sendSoftwareTriggerEdge(int32_t triggerKind);
    virtual ViStatus writeCableSenseSignalEnable(ViBoolean enable);
    virtual ViStatus getStartTimestampInformation(int32_t* word1, int32_t* word2, int32_t* word3,
                                                  int32_t* word4, double* value);
    // No caller; 0 without output.
    virtual ViStatus getAttributeWithOptionsOtherType(const char* channel, int32_t id,
                                                      int32_t options, void* out);
    // Fetches the waveforms of the parser's channels: the device receives
    // them record by record, channels ascending, each pointing at the
    // caller's entry of the caller's channel order. With keepReadPointers
    // the device's fetch leaves every read pointer as it is.
    virtual ViStatus fetch(vuscopecommon::tRepCapParser& channels, int32_t samples,
                           int32_t bytesPerSample, void** waveforms,
                           vu3710API_WaveformInfo* informationBase, double timeout,
                           bool keepReadPointers = false);
    // The samples a fetch of samples per waveform of the marked channels
    // delivers of its first record, from the device's fetch window: refused
    // as that fetch would be; nothing is read.
    virtual ViStatus fetchWindowSize(int32_t samples, int64_t* size);

    unsigned long handle() const noexcept { return handle_; }

  private:
    void openDevice(bool forceDownload, const char* bitfilePath, vuerr::Status& status);
    void closeDeviceSession(vuerr::Status& status);
    ViStatus reopenDevice(bool forceDownload);
    // Runs call(status) with a fresh record and converts the outcome.
    template <typename Call>
    ViStatus run(Call&& call);

    unsigned long handle_ = 0;
    vuhtl::String resourceName_;
    vuhtl::String ioResourceName_;
    vuhtl::String routeDeviceName_;
    ViSession vi_ = 0;
    // A fetch's channel orders and the pointers it hands the device, kept so
    // that the session's fetches reuse their memory (one fetch at a time: the
    // session lock).
    vuhtl::Vector<uint32_t> fetchOrder_;
    vuhtl::Vector<uint32_t> fetchSorted_;
    vuhtl::Vector<void*> fetchData_;
    vuhtl::Vector<vu3710API_WaveformInfo*> fetchInformation_;
};

// The device's part of the device-ready query: ORs 0x10 into *flags.
ViStatus queryDeviceReadyFlags(const char* resource, const char* channelList, uint32_t* flags);

// The device library's refusal of a device that a session of this process
// has open (the check its open runs), for the session vi that is to open the
// resource utf8Name: 0, or the code the open would fail with, its error
// information recorded on vi. Run before the open may take the device from
// another process, so that no holder gives it up for an open refused here.
ViStatus refuseDeviceOpenInThisProcess(ViSession vi, const char* utf8Name);

// 0xBFFA9186 (the bitfile not found) in status, naming path, where path names
// no regular file (nothing, or a folder); status is left as it is when it
// holds an error already.
void refuseMissingBitfile(const char* path, vuerr::Status& status);

// -52005 in status (0xBFFA9405 as the driver reports it, the sentence naming
// the installed bitfile folder) where path is not a file of that folder by
// the device library's own rule (vusysq::resolveInstalledBitfile), so that
// a real open the device would refuse is refused before the registration;
// status is left as it is when it holds an error already.
void refuseUninstalledBitfile(const char* path, vuerr::Status& status);

// What the driver object's initialisation and the device's open of the
// session vi (of the model named model) would refuse in the session's own
// inputs: the DriverSetup text (0xBFFA004C for an entry without a value, or
// for "Bitfile") and, where the session does not simulate, a bitfile that
// the device library would not take (0xBFFA9405: "VUBitfile" is no plain
// name of the installed folder, "./default.wsbitx", "." or "../" steps among
// them) or that is no regular file there (0xBFFA9186). 0, or the refusal with its error information recorded on vi.
// Run before the open may take the device from another process.
ViStatus refuseDriverSetupOfOpen(ViSession vi, const char* model);

}  // namespace vuscopesdi
