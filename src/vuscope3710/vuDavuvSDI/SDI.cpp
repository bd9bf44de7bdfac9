/*
 * Passes an IVI session's attribute, acquisition and fetch requests to the device library and
 * brings the results back. A request usually goes through run, which gives the device calls a
 * fresh status record and turns its outcome into the IVI status returned. The open has to come
 * first: it stores the session and the names, and the device open fills the handle that later
 * requests pass on. A reopen closes that handle and opens again with the stored names, and the
 * destructor closes whatever is still open. The free functions at the end hold checks that can be
 * made before an open.
 */
#include "vuDavuvSDI/SDI.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>

#include "support/vuhtl/TextConversion.h"
#include "support/status/Exception.h"
#include "support/vuhtl/Vector.h"
#include "support/vusysq/InstalledBitfileName.h"
#include "vuDavuv3710Attributes.h"
#include "vuDavuvCommon/DeviceFetchChannels.h"
#include "vuDavuvCommon/DriverStatusCodes.h"
#include "vuDavuvCommon/PlatformCallGate.h"
#include "vuDavuvCommon/RepCapParser.h"
#include "vuDavuvCommon/SessionHelpers.h"
#include "vuDavuvSDI/DavuvSysapi.h"
#include "vuDavuvSDI/ErrorConverter.h"
#include "vuslid/SidlErrors.h"

namespace vuscopesdi {

namespace {

// The attribute ids typed ViAttr are read from the IVI engine; those typed int32_t go to the
// device library. An id handed to the wrong side would be looked up in the wrong attribute table.
constexpr ViAttr kProductCodeAttribute = 1100105;
constexpr int32_t kNoiseAttribute = 1100124;
constexpr int32_t kSimulatedMemorySizeAttribute = 1100143;
constexpr ViAttr kBitfilePathAttribute = 1150375;
constexpr int32_t kFetchSamplesAttribute = 1150500;
// Takes one of the VUSCOPE_VAL_FETCH_DATA_TYPE_ constants: fetch checks the value it writes here
// with isDeviceSampleType and falls back to the INT16 constant.
constexpr int32_t kFetchBytesPerSampleAttribute = 1150502;
constexpr int32_t kFetchWaveformCountAttribute = 1150503;
constexpr int32_t kAcquisitionStatusAttribute = 1150504;
constexpr int32_t kBitfileNotFound = vuscopecommon::kBitfileNotFound;
constexpr uint32_t kDeviceReady = 0x10;

// The sample types the device fetches.
bool isDeviceSampleType(int32_t type) noexcept {
    // Asked by fetch after a failure, to decide whether the device's sample type must be put back.
    // A type that is not listed here is replaced by INT16 after a failed fetch, so the list has to
    // follow what the device can fetch.
    return type == VUSCOPE_VAL_FETCH_DATA_TYPE_INT8 || type == VUSCOPE_VAL_FETCH_DATA_TYPE_INT16 ||
           type == VUSCOPE_VAL_FETCH_DATA_TYPE_INT32 || type == VUSCOPE_VAL_FETCH_DATA_TYPE_SCALED;
}

// A macro rather than a function, so that __FILE__ and __LINE__ name the place that reports the
// error. The argument is the text stored with the location, or nullptr for none.
#define VU_SDI_CONTEXT(constant) \
    vuerr::ErrorContext { __FILE__, __LINE__, "vuDavuvSDI", constant }

// Copies of a caller's optional out-value: the device always gets a valid
// address; the result goes back only where the caller gave one.
template <typename T>
struct OutCopy {
    // Starts from the caller's value, so a device call that fails without writing leaves that
    // value unchanged when it is copied back.
    explicit OutCopy(T* out) : caller(out), local(out != nullptr ? *out : T{}) {}
    // The copy back happens at scope exit, on success and on failure alike. In a method that
    // returns run(...), the device call and the status conversion are finished by then.
    ~OutCopy() {
        if (caller != nullptr) *caller = local;
    }
    T* caller;
    T local;
};

// The whole value of a string attribute of the IVI engine.
ViStatus readEngineString(ViSession vi, ViAttr attribute, vuhtl::String& out,
                          vuerr::Status& status) {
    // A call with size 0 and no buffer asks only for the size, which counts the closing NUL. An
    // attribute of size 0 returns here with out untouched, so callers pass in an empty string.
    const ViStatus size = Ivi_GetAttributeViString(vi, "", attribute, 0, 0, nullptr);
    if (size <= 0) return size;
    std::unique_ptr<char[]> buffer(new (std::nothrow) char[static_cast<size_t>(size)]);
    // Running out of memory here is told only by the returned code, while a failed assignment
    // below is told only by status. A caller has to look at both.
    if (!buffer) return vuerr::kMemoryFull;
    const ViStatus read = Ivi_GetAttributeViString(vi, "", attribute, 0, size, buffer.get());
    if (read < 0) return read;
    buffer[static_cast<size_t>(size) - 1] = '\0';
    out.assignCString(buffer.get(), status);
    return read;
}

}  // namespace

// Each call gets its own record, so an earlier failure cannot block a later request. The
// conversion uses vi_ to record the error information, so vi_ must be set before the first run.
// Runs may nest: a setter called inside another run converts its own record and hands back just
// the code.
template <typename Call>
ViStatus tSDI::run(Call&& call) {
    vuerr::Status status;
    call(status);
    return convertAndRelease(vi_, status);
}

tSDI::~tSDI() {
    // Comes before the members are freed, and does nothing when no device session is open. A
    // failing close still records its error on vi_, so the IVI session must outlive this object.
    close();
    resourceName_.freeStorage();
    ioResourceName_.freeStorage();
    routeDeviceName_.freeStorage();
}

ViStatus tSDI::setAttributeViBoolean(const char* channel, int32_t id, ViBoolean value) {
    return run([&](vuerr::Status& s) {
        // ViBoolean is an integer type; the comparison turns every non-zero value into true for
        // the device's bool.
        vu3710API_SetAttributeBoolean(handle_, channel, id, value != 0, &s);
    });
}

ViStatus tSDI::getAttributeViBoolean(const char* channel, int32_t id, ViBoolean* out) {
    // The plain getters are the option getters with options 0, so out-value handling and error
    // conversion exist once.
    return getAttributeWithOptionsViBoolean(channel, id, 0, out);
}

ViStatus tSDI::setAttributeViInt32(const char* channel, int32_t id, int32_t value) {
    return run([&](vuerr::Status& s) { vu3710API_SetAttributeInt32(handle_, channel, id, value, &s); });
}

ViStatus tSDI::getAttributeViInt32(const char* channel, int32_t id, int32_t* out) {
    return getAttributeWithOptionsViInt32(channel, id, 0, out);
}

ViStatus tSDI::setAttributeViInt64(const char* channel, int32_t id, int64_t value) {
    return run([&](vuerr::Status& s) { vu3710API_SetAttributeInt64(handle_, channel, id, value, &s); });
}

ViStatus tSDI::getAttributeViInt64(const char* channel, int32_t id, int64_t* out) {
    return getAttributeWithOptionsViInt64(channel, id, 0, out);
}

ViStatus tSDI::setAttributeViReal64(const char* channel, int32_t id, double value) {
    return run([&](vuerr::Status& s) { vu3710API_SetAttributeDouble(handle_, channel, id, value, &s); });
}

ViStatus tSDI::getAttributeViReal64(const char* channel, int32_t id, double* out) {
    return getAttributeWithOptionsViReal64(channel, id, 0, out);
}

ViStatus tSDI::setAttributeViString(const char* channel, int32_t id, const char* value) {
    return run([&](vuerr::Status& s) {
        vuhtl::String utf8;
        // The device library takes UTF-8, while the caller's text is in the locale's encoding. A
        // failed conversion is put into the same record that the device call then receives, so run
        // reports it.
        const int32_t converted =
            vusstutf8::convertMbsToUtf8(value, false, vuhtl::backInserter(utf8, s));
        if (converted != 0) s.setCodeWithContext(converted, VU_SDI_CONTEXT("err"));
        vu3710API_SetAttributeString(handle_, channel, id, utf8.c_str(), &s);
        utf8.freeStorage();
    });
}

ViStatus tSDI::getAttributeViString(const char* channel, int32_t id,
                                    vuscopecommon::SetStringValueCallback callback) {
    // Options 0 selects delivery through the callback; the buffer arguments are not used then,
    // hence 0 and nullptr.
    return getAttributeWithOptionsViString(channel, id, 0, 0, nullptr, callback);
}

ViStatus tSDI::getAttributeOtherType(const char* channel, int32_t id, void* out) {
    return getAttributeWithOptionsOtherType(channel, id, 0, out);
}

ViStatus tSDI::resetAttribute(const char* channel, int32_t id) {
    return run([&](vuerr::Status& s) { vu3710API_ResetAttribute(handle_, channel, id, &s); });
}

ViStatus tSDI::getAttributeWithOptionsViInt32(const char* channel, int32_t id, int32_t options,
                                              int32_t* out) {
    OutCopy<int32_t> value(out);
    return run([&](vuerr::Status& s) {
        vu3710API_GetAttributeWithOptionsInt32(handle_, channel, id, options, &value.local, &s);
    });
}

ViStatus tSDI::getAttributeWithOptionsViInt64(const char* channel, int32_t id, int32_t options,
                                              int64_t* out) {
    OutCopy<int64_t> value(out);
    return run([&](vuerr::Status& s) {
        vu3710API_GetAttributeWithOptionsInt64(handle_, channel, id, options, &value.local, &s);
    });
}

ViStatus tSDI::getAttributeWithOptionsViReal64(const char* channel, int32_t id, int32_t options,
                                               double* out) {
    return run([&](vuerr::Status& s) {
        vu3710API_GetAttributeWithOptionsDouble(handle_, channel, id, options, out, &s);
    });
}

ViStatus tSDI::getAttributeWithOptionsViString(const char* channel, int32_t id, int32_t options,
                                               int32_t bufferSize, char* buffer,
                                               vuscopecommon::SetStringValueCallback callback) {
    vuslid::LocalStatus status;
    // The text is read in two steps: this call learns the size in UTF-8 bytes, NUL included, and
    // the second fills a buffer of that size. The size the caller needs can differ, as it is
    // counted only after the conversion to the locale's encoding.
    const int32_t needed =
        vu3710API_GetAttributeWithOptionsString(handle_, channel, id, options, nullptr, 0, &status);
    // With nothing to read, neither the callback nor the buffer is touched, and the result is just
    // the converted status.
    if (status.isError() || needed <= 0) return convertStatus(vi_, status);
    std::unique_ptr<char[]> utf8(new (std::nothrow) char[static_cast<size_t>(needed)]);
    if (!utf8) {
        status.setCodeWithContext(vuerr::kMemoryFull, VU_SDI_CONTEXT("vuapalerr_memoryFull"));
        return convertStatus(vi_, status);
    }
    utf8[0] = '\0';
    vu3710API_GetAttributeWithOptionsString(handle_, channel, id, options, utf8.get(),
                                            static_cast<unsigned long>(needed), &status);
    // Guarantees an end for the conversion below even if the second read filled the buffer to its
    // last byte.
    utf8[static_cast<size_t>(needed) - 1] = '\0';
    vuhtl::String text;
    if (!status.isError()) {
        const int32_t converted =
            vusstutf8::convertUtf8ToMbs(utf8.get(), false, vuhtl::backInserter(text, status));
        if (converted != 0) status.setCodeWithContext(converted, VU_SDI_CONTEXT("err"));
    }
    ViStatus result;
    if (options == 0) {
        if (!status.isError() && callback != nullptr) {
            // Runs only when both reads and the conversion succeeded. A non-zero return of the
            // callback becomes the status and so the method's result.
            const ViStatus delivered = callback(vi_, id, text.c_str());
            if (delivered != 0) {
                status.setCodeWithContext(delivered, VU_SDI_CONTEXT("Ivi_SetValInStringCallback"));
            }
        }
        result = convertStatus(vi_, status);
    } else {
        // The cap keeps n, the length with its NUL, within int32_t: 0x7FFFFFFE + 1 is still the
        // largest int32_t.
        const int32_t length = static_cast<int32_t>(std::min<size_t>(text.size(), 0x7FFFFFFE));
        const int32_t n = length + 1;
        if (!status.isError() && buffer != nullptr && bufferSize > 0) {
            // Copies what fits and still ends it with a NUL. For the text Dev1, n is 5: a buffer
            // of 3 gets De and the NUL, a buffer of 5 gets the whole text.
            const int32_t copied = std::min(n, bufferSize) - 1;
            std::memcpy(buffer, text.c_str(), static_cast<size_t>(copied));
            buffer[copied] = '\0';
        }
        // A buffer that is too small is answered with the size needed, a positive number and not
        // an error. For Dev1 a bufferSize of 0 or 3 returns 5; from 5 on the converted status is
        // returned.
        result = (!status.isError() && bufferSize < n) ? n : convertStatus(vi_, status);
    }
    text.freeStorage();
    return result;
}

ViStatus tSDI::getAttributeWithOptionsViBoolean(const char* channel, int32_t id, int32_t options,
                                                ViBoolean* out) {
    // The device writes a C++ bool, which is narrower than ViBoolean, so it cannot write to the
    // caller's variable directly. Unlike with OutCopy, the caller's earlier value is not kept: if
    // the device writes nothing, the caller gets 0.
    bool byte = false;
    const ViStatus result = run([&](vuerr::Status& s) {
        vu3710API_GetAttributeWithOptionsBoolean(handle_, channel, id, options, &byte, &s);
    });
    if (out != nullptr) *out = static_cast<ViBoolean>(byte ? 1 : 0);
    return result;
}

ViStatus tSDI::open(ViSession vi, const char* resourceName, const char* ioResourceName,
                    const char* routeDeviceName, const char* bitfilePath) {
    // Set before run, because the conversion of a failure and openDevice both work on vi_.
    vi_ = vi;
    return run([&](vuerr::Status& s) {
        // The names are stored rather than just passed on, because a reopen uses them again. If
        // storing one fails, the error is in s and openDevice returns at once.
        resourceName_.assignCString(resourceName != nullptr ? resourceName : "", s);
        ioResourceName_.assignCString(ioResourceName != nullptr ? ioResourceName : "", s);
        routeDeviceName_.assignCString(routeDeviceName != nullptr ? routeDeviceName : "", s);
        openDevice(false, bitfilePath != nullptr ? bitfilePath : "", s);
    });
}

// Opens the simulated or the real device into handle_. It does not close an earlier handle, so a
// reopen must call closeDeviceSession first.
void tSDI::openDevice(bool forceDownload, const char* bitfilePath, vuerr::Status& status) {
    if (status.isError()) return;
    ViInt32 productCode = 0;
    const ViStatus read = Ivi_GetAttributeViInt32(vi_, "", kProductCodeAttribute, 0, &productCode);
    if (read != 0) status.setCodeWithLocation(read, VU_SDI_CONTEXT(nullptr));
    // The simulated open needs neither the bitfile nor the route device, so the bitfile is not
    // checked on this path.
    if (Ivi_Simulating(vi_)) {
        vu3710API_OpenSimulatedSession(resourceName_.c_str(), ioResourceName_.c_str(), productCode,
                                       &handle_, vi_, &status);
        if (status.isError()) return;
        char value[256];
        // The setup values are written after the open because the setters work on handle_. A value
        // that is missing or empty is skipped and nothing is written for it.
        if (vuscopecommon::getDriverSetupValue(vi_, "Noise", sizeof value, value) >= 0 &&
            value[0] != '\0') {
            // The setup text is a percentage and the attribute a fraction: 5 is written as 0.05.
            // The setter has a run of its own, which records a failure on the session; only its
            // code is carried over into status here.
            const ViStatus written = setAttributeViReal64("", kNoiseAttribute,
                                                          std::strtod(value, nullptr) / 100);
            if (written != 0) status.setCodeWithLocation(written, VU_SDI_CONTEXT(nullptr));
        }
        if (vuscopecommon::getDriverSetupValue(vi_, "MemorySize", sizeof value, value) >= 0 &&
            value[0] != '\0') {
            const ViStatus written = setAttributeViInt64(
                "", kSimulatedMemorySizeAttribute,
                static_cast<int64_t>(std::strtoul(value, nullptr, 10)));
            if (written != 0) status.setCodeWithLocation(written, VU_SDI_CONTEXT(nullptr));
        }
        return;
    }
    refuseMissingBitfile(bitfilePath, status);
    vu3710API_OpenSession(resourceName_.c_str(), ioResourceName_.c_str(), routeDeviceName_.c_str(),
                          bitfilePath, forceDownload, productCode, &handle_, vi_, &status);
    // Only a forced download gets the second try; a failed ordinary open is final.
    if (forceDownload && status.isError()) {
        // One more try without the forced download; the first error stands.
        vuslid::LocalStatus retry;
        // The retry writes to the same handle_, so a session can be open although the caller sees
        // the first error. A later close finds it through handle_.
        vu3710API_OpenSession(resourceName_.c_str(), ioResourceName_.c_str(),
                              routeDeviceName_.c_str(), bitfilePath, false, productCode, &handle_,
                              vi_, &retry);
    }
}

void tSDI::closeDeviceSession(vuerr::Status& status) {
    // An error already in status keeps the session open, and a zero handle makes a repeated close
    // harmless.
    if (status.isError() || handle_ == 0) return;
    // The close waits for the device session's other users: outside the
    // driver's fork gate (the device library passes its own).
    const vuscopecommon::OutsideDriverGate outside;
    vu3710API_CloseSession(handle_, &status);
    // Cleared even when the close failed, so the same handle is never closed twice.
    handle_ = 0;
}

ViStatus tSDI::abort() {
    return run([&](vuerr::Status& s) { vu3710API_Abort(handle_, &s); });
}

ViStatus tSDI::reopenDevice(bool forceDownload) {
    return run([&](vuerr::Status& s) {
        vuhtl::String path;
        // Read before the close: if the read fails, s holds an error, and closeDeviceSession and
        // openDevice both return without acting. The old device session then stays open.
        const ViStatus read = readEngineString(vi_, kBitfilePathAttribute, path, s);
        if (read < 0) {
            s.setCodeWithContext(read, VU_SDI_CONTEXT("VUSCOPE_ATTR_FPGA_BITFILE_PATH read"));
        }
        closeDeviceSession(s);
        openDevice(forceDownload, path.c_str(), s);
        // Uses the handle that the open has just stored, so it must stay behind openDevice.
        if (!forceDownload) vu3710API_ReleaseAllRoutes(handle_, &s);
        path.freeStorage();
    });
}

ViStatus tSDI::reopen() {
    return reopenDevice(false);
}

ViStatus tSDI::reopenWithDownload() {
    return reopenDevice(true);
}

ViStatus tSDI::close() {
    return run([&](vuerr::Status& s) { closeDeviceSession(s); });
}

ViStatus tSDI::commit() {
    return run([&](vuerr::Status& s) { vu3710API_Commit(handle_, &s); });
}

ViStatus tSDI::uncommit() {
    return run([&](vuerr::Status& s) { vu3710API_Uncommit(handle_, &s); });
}

ViStatus tSDI::initiate() {
    return run([&](vuerr::Status& s) { vu3710API_Initiate(handle_, &s); });
}

ViStatus tSDI::getAcquisitionStatus(int32_t* out) {
    OutCopy<int32_t> value(out);
    return run([&](vuerr::Status& s) {
        // The status is read as an attribute of the whole session, hence the empty channel name.
        vu3710API_GetAttributeInt32(handle_, "", kAcquisitionStatusAttribute, &value.local, &s);
    });
}

ViStatus tSDI::getSessionState(int32_t* out) {
    OutCopy<int32_t> value(out);
    return run([&](vuerr::Status& s) { vu3710API_GetSessionState(handle_, &value.local, &s); });
}

ViStatus tSDI::sendSoftwareTriggerEdge(int32_t triggerKind) {
    return run([&](vuerr::Status& s) { vu3710API_SendSoftwareTriggerEdge(handle_, triggerKind, &s); });
}

ViStatus tSDI::writeCableSenseSignalEnable(ViBoolean enable) {
    return run([&](vuerr::Status& s) {
        vu3710API_WriteCableSenseSignalEnable(handle_, enable != 0, &s);
    });
}

ViStatus tSDI::getStartTimestampInformation(int32_t* word1, int32_t* word2, int32_t* word3,
                                            int32_t* word4, double* value) {
    return run([&](vuerr::Status& s) {
        vu3710API_GetStartTimestampInformation(handle_, word1, word2, word3, word4, value, &s);
    });
}

ViStatus tSDI::getAttributeWithOptionsOtherType(const char*, int32_t, int32_t, void*) {
    return 0;
}

ViStatus tSDI::fetch(vuscopecommon::tRepCapParser& channels, int32_t samples,
                     int32_t bytesPerSample, void** waveforms,
                     vu3710API_WaveformInfo* informationBase, double timeout,
                     bool keepReadPointers) {
    return run([&](vuerr::Status& s) {
        // These members still hold the previous fetch's entries, which is why all four are cleared
        // before use.
        vuhtl::Vector<uint32_t>& order = fetchOrder_;
        vuhtl::Vector<uint32_t>& sorted = fetchSorted_;
        vuhtl::Vector<void*>& data = fetchData_;
        vuhtl::Vector<vu3710API_WaveformInfo*>& information = fetchInformation_;
        order.clear();
        sorted.clear();
        data.clear();
        information.clear();
        channels.getIndices(order, s);
        // order keeps the caller's sequence, which decides where each result goes; sorted is the
        // sequence in which the device receives the channels. Both are needed to map one onto the
        // other.
        if (!s.isError()) sorted.insertRange(0, order.begin(), order.end(), s);
        std::sort(sorted.begin(), sorted.end());
        // Sample count and type are written before the waveform count is read. If one of these
        // calls fails, s holds the error, the loop below adds nothing and the fetch is skipped.
        vu3710API_SetAttributeInt64(handle_, "", kFetchSamplesAttribute, samples, &s);
        vu3710API_SetAttributeInt32(handle_, "", kFetchBytesPerSampleAttribute, bytesPerSample, &s);
        int64_t waveformCount = 0;
        vu3710API_GetAttributeInt64(handle_, "", kFetchWaveformCountAttribute, &waveformCount, &s);
        const auto count = static_cast<int64_t>(order.size());
        // Each pass handles one record of count waveforms; without channels the step would be 0,
        // so count is tested first. For the order 3, 1 and four waveforms, base is 0 and then 2.
        // Channel 1 comes first but sits at position 1, so the device gets the caller's entries 1,
        // 0, 3, 2.
        for (int64_t base = 0; count > 0 && base < waveformCount && !s.isError(); base += count) {
            for (const uint32_t channel : sorted) {
                const auto position = static_cast<int64_t>(
                    std::find(order.begin(), order.end(), channel) - order.begin());
                // Both arrays grow together, so that an entry of data and the one at the same
                // index of information describe the same waveform. The caller's two arrays must
                // have an entry for every channel of every record.
                data.pushBack(waveforms[base + position], s);
                information.pushBack(informationBase + base + position, s);
                if (s.isError()) break;
            }
        }
        // The device gets valid arrays even when they hold nothing.
        void* noData[1] = {};
        vu3710API_WaveformInfo* noInformation[1] = {};
        if (keepReadPointers) {
            vu3710API_SetAttributeBoolean(
                handle_, "", vuscopecommon::kDeviceFetchKeepsReadPointersAttribute, true, &s);
        }
        if (!s.isError()) {
            // The fetch waits for its records: outside the driver's fork gate
            // (the device library passes its own, and leaves it as it waits).
            const vuscopecommon::OutsideDriverGate outside;
            vu3710API_Fetch(handle_, data.empty() ? noData : data.begin(),
                            information.empty() ? noInformation : information.begin(), timeout,
                            &s);
        }
        // Only this fetch keeps them, whatever its outcome.
        if (keepReadPointers) {
            // A record of its own, so that the reset is tried with a clean status after a failed
            // fetch and its outcome does not replace the fetch's in s.
            vuerr::Status restore;
            vu3710API_SetAttributeBoolean(
                handle_, "", vuscopecommon::kDeviceFetchKeepsReadPointersAttribute, false, &restore);
            restore.release();
        }
        // The device keeps a sample type it has no fetch for (the complex
        // types) and would refuse every later fetch query of the session over
        // it: such a refused fetch leaves the device's default type instead.
        if (s.isError() && !isDeviceSampleType(bytesPerSample)) {
            // Again separate from s, which has to keep the refusal for the caller.
            vuerr::Status restore;
            vu3710API_SetAttributeInt32(handle_, "", kFetchBytesPerSampleAttribute,
                                        VUSCOPE_VAL_FETCH_DATA_TYPE_INT16, &restore);
            restore.release();
        }
    });
}

ViStatus tSDI::fetchWindowSize(int32_t samples, int64_t* size) {
    return run([&](vuerr::Status& s) {
        // The device reports the window for the sample count set last, so this write must precede
        // the query. The count stays set on the device session; fetch writes its own before it
        // fetches.
        vu3710API_SetAttributeInt64(handle_, "", kFetchSamplesAttribute, samples, &s);
        vu3710API_GetAttributeInt64(handle_, "", vuscopecommon::kDeviceFetchWindowSizeAttribute,
                                    size, &s);
    });
}

ViStatus queryDeviceReadyFlags(const char*, const char*, uint32_t* flags) {
    // ORs its bit in, so flags already collected by the caller survive: 0x03 becomes 0x13. A null
    // pointer is accepted.
    if (flags != nullptr) *flags |= kDeviceReady;
    return 0;
}

void refuseMissingBitfile(const char* path, vuerr::Status& status) {
    struct stat info {};
    // An error already present ends the test before the file system is asked. stat follows
    // symbolic links, so a link to a regular file is accepted. The path is added only once the
    // code has been stored.
    if (!status.isError() && (::stat(path, &info) != 0 || !S_ISREG(info.st_mode)) &&
        status.setCodeWithContext(kBitfileNotFound,
                                  VU_SDI_CONTEXT("vumxl::kErrorBitfileNotFound"))) {
        vuxlator::json1::beginOrderedData("mxlator_vuDavuv", status)
            .addUsageString("kUsageTypeFilePath", path);
    }
}

void refuseUninstalledBitfile(const char* path, vuerr::Status& status) {
    if (status.isError()) return;
    // The resolved path is not needed; what counts is whether resolving throws. The exceptions
    // caught here become a status, since callers work with status records.
    try {
        (void)vusysq::resolveInstalledBitfile(vusysq::installedBitfileFolder(), path);
    } catch (const vuerr::ExceptionBase& refused) {
        vuerr::exceptionToStatus(refused, status);
    } catch (const std::bad_alloc&) {
        status.setCode(vuscopecommon::kOutOfMemory);
    }
}

ViStatus refuseDeviceOpenInThisProcess(ViSession vi, const char* utf8Name) {
    // The name the device library knows the device by, found as the open
    // finds it.
    std::unique_ptr<DavuvSysapiInterface> device;
    // Failures of the lookup and of the name query are returned as they come. Only the check below
    // fills a status record that needs converting.
    const ViStatus found = DavuvSysapiInterface::create(vi, utf8Name, device);
    if (found < 0) return found;
    vuhtl::String name;
    const ViStatus named = device->getTarnResourceName(vi, name);
    if (named < 0) return named;
    vuerr::Status status;
    // Asks about the device library's own name for the device, not utf8Name, because the two can
    // differ for the same device.
    vu3710API_CheckResourceNotOpen(name.c_str(), &status);
    return convertAndRelease(vi, status);
}

}  // namespace vuscopesdi
