// The main job of a driver user on simulated devices, through exports resolved
// by name from the libraries opened at run time: a driver session opened, configured on channels "0,1",
// initiated and fetched; beside it a device-library session on another
// resource configured alike, whose fetch is the reference for the driver's.
#pragma once

#include <dlfcn.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "vuDavuv3710.h"

namespace vutest {

// The exports the job calls, resolved by name; missing lists the names not
// found (all of them when a library did not load).
struct MainJobExports {
    // The members' initializers have run before this body, so missing is already an empty string
    // when the first bind appends to it, although it is declared last.
    MainJobExports(void* driverLibrary, void* deviceLibrary) {
        bind(driverLibrary, initWithOptions, "vuDavuv3710_InitWithOptions");
        bind(driverLibrary, close, "vuDavuv3710_close");
        bind(driverLibrary, getError, "vuDavuv3710_GetError");
        bind(driverLibrary, configureVertical, "vuDavuv3710_ConfigureVertical");
        bind(driverLibrary, configureHorizontalTiming, "vuDavuv3710_ConfigureHorizontalTiming");
        bind(driverLibrary, configureTriggerImmediate, "vuDavuv3710_ConfigureTriggerImmediate");
        bind(driverLibrary, initiateAcquisition, "vuDavuv3710_InitiateAcquisition");
        bind(driverLibrary, actualNumWfms, "vuDavuv3710_ActualNumWfms");
        bind(driverLibrary, actualRecordLength, "vuDavuv3710_ActualRecordLength");
        bind(driverLibrary, fetch, "vuDavuv3710_Fetch");
        bind(driverLibrary, fetchBinary16, "vuDavuv3710_FetchBinary16");
        bind(deviceLibrary, openDevice, "vu3710API_OpenSimulatedSession");
        bind(deviceLibrary, closeDevice, "vu3710API_CloseSession");
        bind(deviceLibrary, setBoolean, "vu3710API_SetAttributeBoolean");
        bind(deviceLibrary, setInt32, "vu3710API_SetAttributeInt32");
        bind(deviceLibrary, setInt64, "vu3710API_SetAttributeInt64");
        bind(deviceLibrary, setDouble, "vu3710API_SetAttributeDouble");
        bind(deviceLibrary, setString, "vu3710API_SetAttributeString");
        bind(deviceLibrary, commit, "vu3710API_Commit");
        bind(deviceLibrary, initiate, "vu3710API_Initiate");
        bind(deviceLibrary, deviceFetch, "vu3710API_Fetch");
        bind(deviceLibrary, lastErrorJSON, "vu3710API_getLastErrorJSON");
    }

    // Taking the pointer types from the header keeps them in step with its declarations; decltype
    // does not evaluate its operand, so naming the functions here does not make the program link
    // against either library.
    decltype(&vuDavuv3710_InitWithOptions) initWithOptions = nullptr;
    decltype(&vuDavuv3710_close) close = nullptr;
    decltype(&vuDavuv3710_GetError) getError = nullptr;
    decltype(&vuDavuv3710_ConfigureVertical) configureVertical = nullptr;
    decltype(&vuDavuv3710_ConfigureHorizontalTiming) configureHorizontalTiming = nullptr;
    decltype(&vuDavuv3710_ConfigureTriggerImmediate) configureTriggerImmediate = nullptr;
    decltype(&vuDavuv3710_InitiateAcquisition) initiateAcquisition = nullptr;
    decltype(&vuDavuv3710_ActualNumWfms) actualNumWfms = nullptr;
    decltype(&vuDavuv3710_ActualRecordLength) actualRecordLength = nullptr;
    decltype(&vuDavuv3710_Fetch) fetch = nullptr;
    decltype(&vuDavuv3710_FetchBinary16) fetchBinary16 = nullptr;
    decltype(&vu3710API_OpenSimulatedSession) openDevice = nullptr;
    decltype(&vu3710API_CloseSession) closeDevice = nullptr;
    decltype(&vu3710API_SetAttributeBoolean) setBoolean = nullptr;
    decltype(&vu3710API_SetAttributeInt32) setInt32 = nullptr;
    decltype(&vu3710API_SetAttributeInt64) setInt64 = nullptr;
    decltype(&vu3710API_SetAttributeDouble) setDouble = nullptr;
    decltype(&vu3710API_SetAttributeString) setString = nullptr;
    decltype(&vu3710API_Commit) commit = nullptr;
    decltype(&vu3710API_Initiate) initiate = nullptr;
    decltype(&vu3710API_Fetch) deviceFetch = nullptr;
    decltype(&vu3710API_getLastErrorJSON) lastErrorJSON = nullptr;
    // Names separated by commas, in the order of the binds. It must be empty before a session is
    // built on these exports, since the calls go through the pointers without a check.
    std::string missing;

  private:
    // F is deduced as the function type behind the slot, so one template serves every signature
    // and the cast always matches the member it fills.
    template <typename F>
    void bind(void* library, F*& slot, const char* name) {
        // The null test matters because glibc takes a null handle as RTLD_DEFAULT: dlsym would
        // then search the program's global scope and could find the name in some other library.
        slot = library != nullptr ? reinterpret_cast<F*>(dlsym(library, name)) : nullptr;
        // Only the first missing name goes without a separator: close and then fetch not found
        // gives "vuDavuv3710_close, vuDavuv3710_Fetch".
        if (slot == nullptr) missing += std::string(missing.empty() ? "" : ", ") + name;
    }
};

// The exports of the driver and device libraries at these paths, loaded on the
// first call and kept for the program, as a host keeps the driver it loaded:
// the device library's session registry lives until the process ends, and an
// unload would leave it behind.
inline const MainJobExports& loadedMainJobExports(const char* driverPath, const char* devicePath) {
    // A function static is initialized once, so the paths of later calls are ignored. RTLD_NOW
    // makes an unresolved function symbol fail the load here instead of at a later call, and
    // RTLD_LOCAL keeps the library's names out of the global scope, so they are looked up through
    // the handle.
    static void* const driver = dlopen(driverPath, RTLD_NOW | RTLD_LOCAL);
    static void* const device = dlopen(devicePath, RTLD_NOW | RTLD_LOCAL);
    // Must come after both handles. A load that failed passes a null handle on, which ends up as
    // names in missing and not as an error here.
    static const MainJobExports resolved(driver, device);
    return resolved;
}

// What the job acquires: channels "0,1" (or "0" alone), records of
// recordLength samples.
struct MainJobShape {
    // Must be 1 or 2: channelList() gives "0,1" for anything but 1, while waveforms() multiplies
    // by the number itself.
    int channels = 2;
    ViInt32 recordLength = 1000;
    // Each record adds one waveform per channel, so the defaults give 2 x 2 = 4 waveforms of 1000
    // samples, and a fetch needs room for 4000 samples.
    ViInt32 records = 2;
    ViReal64 sampleRate = 1.0e9;
    ViReal64 range = 10.0;

    const char* channelList() const { return channels == 1 ? "0" : "0,1"; }
    // Both factors are widened before the multiplication, so the product is formed in size_t and
    // not in int.
    size_t waveforms() const { return static_cast<size_t>(channels) * static_cast<size_t>(records); }
};

// The two sessions of one job; each step returns false with failure() telling
// what failed. The destructor closes what is open.
class MainJobSessions {
  public:
    // Has to name the same device as the DriverSetup text in openDriver; otherwise the two
    // sessions would simulate different models and their fetches could not be compared.
    static constexpr int32_t kProductCode = 0x7820;  // Model:3710, BoardType:PXIe

    // Opens nothing. The exports are kept by reference and must outlive this object, because the
    // destructor still calls through them; the shape is copied and stays as given.
    MainJobSessions(const MainJobExports& calls, MainJobShape shape) : x_(calls), shape_(shape) {}
    // Tests the handles and not the outcome of the steps, so a session that opened but failed in a
    // later configuration step is closed too. The results of the closes are dropped.
    ~MainJobSessions() {
        if (vi_ != VI_NULL) x_.close(vi_);
        if (device_ != 0) x_.closeDevice(device_, nullptr);
    }
    // A copy would hold the same handles and close them a second time. Declaring these also leaves
    // the class without implicit moves.
    MainJobSessions(const MainJobSessions&) = delete;
    MainJobSessions& operator=(const MainJobSessions&) = delete;

    // The driver session on driverResource: open (noise 0 when quiet), the
    // vertical, horizontal and trigger configuration, initiate.
    bool openDriver(const char* driverResource, bool quiet) {
        // The noise setting can simply be appended because DriverSetup is the last option: a quiet
        // session gets "Simulate=1,DriverSetup=Model:3710;BoardType:PXIe;Noise:0".
        const std::string options = std::string("Simulate=1,DriverSetup=Model:3710;BoardType:PXIe") +
                                    (quiet ? ";Noise:0" : "");
        // The && chain fixes the order and stops at the first failure, so failure() names that
        // step. The first step writes vi_, which the later ones read only after it has succeeded.
        // Call this once per object: another open would overwrite the handle the destructor needs.
        return driverStep("InitWithOptions",
                          x_.initWithOptions(const_cast<ViRsrc>(driverResource), VI_FALSE, VI_TRUE,
                                             options.c_str(), &vi_)) &&
               driverStep("ConfigureVertical",
                          x_.configureVertical(vi_, shape_.channelList(), shape_.range, 0.0,
                                               VUSCOPE_VAL_VERTICAL_COUPLING_DC, 1.0, VI_TRUE)) &&
               driverStep("ConfigureHorizontalTiming",
                          x_.configureHorizontalTiming(vi_, shape_.sampleRate, shape_.recordLength,
                                                       50.0, shape_.records, VI_TRUE)) &&
               driverStep("ConfigureTriggerImmediate", x_.configureTriggerImmediate(vi_)) &&
               driverStep("InitiateAcquisition", x_.initiateAcquisition(vi_));
    }

    // The waveform count and record length the driver reports for the job.
    bool driverSizes(ViInt32& waveforms, ViInt32& recordLength) {
        // Needs an open driver session. The two outputs are to be used only when this returns
        // true; after a failure of the first query the second is not made and recordLength keeps
        // the caller's value.
        return driverStep("ActualNumWfms", x_.actualNumWfms(vi_, shape_.channelList(), &waveforms)) &&
               driverStep("ActualRecordLength", x_.actualRecordLength(vi_, &recordLength));
    }

    // The device session on deviceResource configured as the driver's
    // sequence configures its own, fetching samples of dataType
    // (VUSCOPE_VAL_FETCH_DATA_TYPE_*), committed and initiated.
    bool openDevice(const char* deviceResource, bool quiet, int32_t dataType) {
        // Comes first because every later call takes the handle it writes to device_. As with the
        // driver, open only once per object.
        if (!deviceStep("open", x_.openDevice(deviceResource, deviceResource, kProductCode,
                                              &device_, 1, nullptr)))
            return false;
        // The bound of 2 in the loop keeps the index inside this table; with one channel only "0"
        // is configured.
        static const char* const names[] = {"0", "1"};
        for (int c = 0; c < shape_.channels && c < 2; ++c) {
            const char* channel = names[c];
            // The values repeat the arguments of ConfigureVertical in openDriver (enabled,
            // attenuation 1.0, the shape's range, offset 0.0, DC coupling), so a change there has
            // to be made here too. The fetch selection has no counterpart there: the driver's
            // fetch is given a channel list, the device's fetch is not.
            if (!deviceStep("channel enabled",
                            x_.setBoolean(device_, channel, VUSCOPE_ATTR_CHANNEL_ENABLED, true,
                                          nullptr)) ||
                !deviceStep("probe attenuation",
                            x_.setDouble(device_, channel, VUSCOPE_ATTR_PROBE_ATTENUATION, 1.0,
                                         nullptr)) ||
                !deviceStep("vertical range", x_.setDouble(device_, channel,
                                                           VUSCOPE_ATTR_VERTICAL_RANGE,
                                                           shape_.range, nullptr)) ||
                !deviceStep("vertical offset",
                            x_.setDouble(device_, channel, VUSCOPE_ATTR_VERTICAL_OFFSET, 0.0,
                                         nullptr)) ||
                !deviceStep("vertical coupling",
                            x_.setInt32(device_, channel, VUSCOPE_ATTR_VERTICAL_COUPLING,
                                        VUSCOPE_VAL_VERTICAL_COUPLING_DC, nullptr)) ||
                !deviceStep("fetch channel",
                            x_.setBoolean(device_, channel, VUSCOPE_ATTR_FETCH_CHANNEL_SELECTED,
                                          true, nullptr)))
                return false;
        }
        // Repeats the timing and immediate trigger of openDriver, one attribute at a time. When
        // quiet is false the noise step counts as passed without a call, and the chain goes on.
        // Sample count and data type are set as attributes because the device's fetch has no
        // parameter for them, whereas the driver takes the count as an argument and the type from
        // the function called. Commit and initiate stay last, so that they act on the complete
        // configuration.
        return deviceStep("enforce real time",
                          x_.setBoolean(device_, "", VUSCOPE_ATTR_HORZ_ENFORCE_REALTIME, true,
                                        nullptr)) &&
               deviceStep("record length", x_.setInt64(device_, "", VUSCOPE_ATTR_HORZ_MIN_NUM_PTS,
                                                       shape_.recordLength, nullptr)) &&
               deviceStep("sample rate", x_.setDouble(device_, "", VUSCOPE_ATTR_MIN_SAMPLE_RATE,
                                                      shape_.sampleRate, nullptr)) &&
               deviceStep("reference position",
                          x_.setDouble(device_, "", VUSCOPE_ATTR_HORZ_RECORD_REF_POSITION, 50.0,
                                       nullptr)) &&
               deviceStep("records", x_.setInt64(device_, "", VUSCOPE_ATTR_HORZ_NUM_RECORDS,
                                                 shape_.records, nullptr)) &&
               deviceStep("trigger type",
                          x_.setInt32(device_, "", VUSCOPE_ATTR_TRIGGER_TYPE,
                                      VUSCOPE_VAL_TRIGGER_TYPE_IMMEDIATE, nullptr)) &&
               deviceStep("trigger source", x_.setString(device_, "", VUSCOPE_ATTR_TRIGGER_SOURCE,
                                                         "VAL_IMMEDIATE", nullptr)) &&
               deviceStep("trigger delay", x_.setDouble(device_, "", VUSCOPE_ATTR_TRIGGER_DELAY_TIME,
                                                        0.0, nullptr)) &&
               deviceStep("trigger holdoff", x_.setDouble(device_, "", VUSCOPE_ATTR_TRIGGER_HOLDOFF,
                                                          0.0, nullptr)) &&
               (!quiet || deviceStep("noise", x_.setDouble(device_, "",
                                                           VUSCOPE_ATTR_SIMULATED_NOISE_LEVEL, 0.0,
                                                           nullptr))) &&
               deviceStep("fetch samples",
                          x_.setInt64(device_, "", VUSCOPE_ATTR_FETCH_NUMBER_OF_SAMPLES,
                                      shape_.recordLength, nullptr)) &&
               deviceStep("fetch data type", x_.setInt32(device_, "", VUSCOPE_ATTR_FETCH_DATA_TYPE,
                                                         dataType, nullptr)) &&
               deviceStep("commit", x_.commit(device_, nullptr)) &&
               deviceStep("initiate", x_.initiate(device_, nullptr));
    }

    // The driver's fetch of every waveform of "0,1": scaled volts or binary
    // 16-bit samples, waveform k at samples k x recordLength.
    ViStatus driverFetch(ViReal64* samples, vu3710API_WaveformInfo* info) {
        // The type of the buffer picks the export. The buffer needs waveforms() x recordLength
        // samples and info needs waveforms() entries. The status is returned as it is and
        // failure() is not set; the text comes from driverError().
        return x_.fetch(vi_, shape_.channelList(), 5.0, shape_.recordLength, samples, info);
    }
    ViStatus driverFetch(ViInt16* samples, vu3710API_WaveformInfo* info) {
        return x_.fetchBinary16(vi_, shape_.channelList(), 5.0, shape_.recordLength, samples, info);
    }

    // The device's fetch of the same waveforms into the same layout.
    int32_t deviceFetch(void* samples, size_t sampleSize, vu3710API_WaveformInfo* info) {
        const size_t waveforms = shape_.waveforms();
        // The shape never changes, so the tables are sized at the first fetch and reused by later
        // ones. Both are resized together and keep equal lengths.
        if (buffers_.size() != waveforms) {
            buffers_.resize(waveforms);
            infos_.resize(waveforms);
        }
        for (size_t k = 0; k < waveforms; ++k) {
            // The offset is in bytes, hence the char pointer: waveform 3 of 1000 samples starts at
            // byte 24000 for 8-byte samples and at 6000 for 2-byte ones. sampleSize must therefore
            // match the dataType given to openDevice, as the untyped pointers carry no size.
            buffers_[k] = static_cast<char*>(samples) +
                          k * static_cast<size_t>(shape_.recordLength) * sampleSize;
            // Set again on every call, since the caller may pass other arrays each time.
            infos_[k] = info + k;
        }
        // Uses the same 5.0 as the driver's fetches. As there, the status goes straight to the
        // caller and failure() stays as it was.
        return x_.deviceFetch(device_, buffers_.data(), infos_.data(), 5.0, nullptr);
    }

    // Empty until a step fails, then the text of the latest failed step; a later success does not
    // clear it.
    const std::string& failure() const { return failure_; }
    // The driver session's error information, taken.
    std::string driverError() {
        // The text starts out empty, so the result is an empty string if the call writes nothing.
        // The code is received only because the call takes a place for it; callers already have
        // the status.
        ViStatus code = 0;
        char text[1024] = "";
        x_.getError(vi_, &code, sizeof text, text);
        return text;
    }
    // The handles are lent for calls to other exports. This object still owns them and closes
    // them, so a caller must not.
    ViSession vi() const { return vi_; }
    unsigned long device() const { return device_; }

  private:
    // Only a negative status is a failure; zero and positive ones, which VISA-style calls use for
    // warnings, pass. The error text is read at once, before another call on the session can
    // replace it.
    bool driverStep(const char* step, ViStatus status) {
        if (status >= 0) return true;
        failure_ = std::string(step) + " failed: " + std::to_string(status) + " " + driverError();
        return false;
    }
    bool deviceStep(const char* step, int32_t status) {
        if (status >= 0) return true;
        // Asks twice: without a buffer for the size, then with a buffer of that size. A size of 0
        // skips the second call and leaves the text empty.
        std::string text(x_.lastErrorJSON(device_, nullptr, 0), '\0');
        if (!text.empty()) x_.lastErrorJSON(device_, text.data(), text.size());
        // Appending through c_str() stops at the first zero byte, so the terminator and any unused
        // rest of the buffer do not get into the message.
        failure_ = std::string("device ") + step + " failed: " + std::to_string(status) + " " +
                   text.c_str();
        return false;
    }

    const MainJobExports& x_;
    MainJobShape shape_;
    // VI_NULL here and 0 in device_ mean not open, which is what the destructor tests.
    ViSession vi_ = VI_NULL;
    unsigned long device_ = 0;
    // One pointer per waveform into the caller's sample buffer. Nothing here is owned, and the
    // pointers are not used once deviceFetch has returned.
    std::vector<void*> buffers_;
    std::vector<vu3710API_WaveformInfo*> infos_;
    std::string failure_;
};

}  // namespace vutest
