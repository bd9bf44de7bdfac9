/*
 * Wraps the channel list grammar for one session and device, and remembers the last list so that
 * repeating an accepted one costs only a string comparison. Construction first makes the
 * capability information, then the grammar over it; a failure in either leaves an error in status.
 * parse must come before the calls that read names, indices or the count, as these answer from the
 * grammar's current selection. Subclasses differ in the capability they describe and, for
 * channels, in how checkStatus turns a grammar status into session error information.
 */
#include "vuDavuvCommon/RepCapParser.h"

#include <cctype>
#include <cstring>
#include <new>

#include "vuDavuvCommon/DriverStatusCodes.h"
#include "vuDavuvCommon/Elaborations.h"
#include "vuslid/IviCapInfo.h"

namespace vuscopecommon {

namespace {

constexpr ViAttr kChannelCount = 1050203;
constexpr int kInvalidListMessage = 3227;
constexpr int kValidNamesMessage = 3225;

void raiseOutOfMemory(vuerr::Status& status) {
    status.setCode(kOutOfMemory);
}

// The capability information of a session, or null (0xBFFF003C in status).
vuslid::iRepCapInfo* makeInfo(ViSession vi, const char* capability, uint32_t count,
                              vuerr::Status& status) {
    // With an earlier error no object is made, and the constructor that receives the null returns
    // with that first error still in status.
    if (status.isError()) return nullptr;
    auto* info = new (std::nothrow) vuscope3710::nVUSIDL100::tIviCapInfo(vi, capability, count);
    if (info == nullptr) raiseOutOfMemory(status);
    return info;
}

vuslid::iRepCapInfo* makeChannelInfo(ViSession vi, vuerr::Status& status) {
    if (status.isError()) return nullptr;
    ViInt32 count = 0;
    const ViStatus read = Ivi_GetAttributeViInt32(vi, VI_NULL, kChannelCount, 0, &count);
    // An error stored here makes makeInfo return null, so the count is not used after a failed
    // read.
    if (read != 0) status.setCode(read);
    return makeInfo(vi, "Channel", static_cast<uint32_t>(count), status);
}

// Appends the translated text of message, " ", detail and a line feed; false
// when the text cannot be made.
bool appendLine(ViSession vi, int message, const char* detail, vuhtl::String& text) {
    vuhtl::String line;
    if (vumxlDavuvElaborations::getElaborationString(vi, message, line) != 0) return false;
    vuerr::Status status;
    // The chained calls share one status, so a single check at the end covers all four.
    text.appendCString(line.c_str(), status)
        .pushBack(' ', status)
        .appendCString(detail, status)
        .pushBack('\n', status);
    const bool ok = !status.isError();
    status.release();
    return ok;
}

}  // namespace

tRepCapParser::tRepCapParser(ViSession vi, vuslid::iRepCapInfo* capabilityInfo,
                             const char* deviceName, vuerr::Status& status)
    : session_(vi), capabilityInfo_(capabilityInfo) {
    deviceName_.assignCString(deviceName != nullptr ? deviceName : "", status);
    if (status.isError()) return;
    if (capabilityInfo_ == nullptr) {
        // Without an earlier error, makeInfo gives null only when its allocation failed, hence the
        // memory code.
        raiseOutOfMemory(status);
        return;
    }
    listParser_.reset(new (std::nothrow) vuslid::FullyQualifiedChannelParser(
        deviceName_.c_str(), capabilityInfo_.get(), status));
    if (listParser_ == nullptr) raiseOutOfMemory(status);
}

tRepCapParser::~tRepCapParser() {
    // The grammar refers to the information: it goes first.
    listParser_.reset();
    capabilityInfo_.reset();
}

ViStatus tRepCapParser::parse(const char* list) {
    const char* text = list != nullptr ? list : "";
    // The flag is tested first because lastList_ starts empty: without it, "" would match before
    // anything was parsed. A null list compares as "".
    if (lastAccepted_ && std::strcmp(text, lastList_.c_str()) == 0) return VI_SUCCESS;
    // Cleared before the steps that can fail, so a rejected list is never taken for the current
    // selection next time.
    lastAccepted_ = false;
    vuerr::Status local;
    // Stored even if the list is then rejected, because the channel parser's checkStatus quotes it
    // in its message.
    lastList_.assignCString(text, local);
    if (listParser_ == nullptr) {
        if (!local.isError()) raiseOutOfMemory(local);
    } else {
        listParser_->parse(list, true, local);
    }
    // Taken from the grammar's code and not from result, since the channel parser's checkStatus
    // turns a warning into 0. A list with a warning is therefore parsed again each time.
    lastAccepted_ = local.code == 0;
    const ViStatus result = checkStatus(local);
    local.release();
    return result;
}

void tRepCapParser::getNames(vuhtl::Vector<vuhtl::String>& names, vuerr::Status& status) {
    if (status.isError() || listParser_ == nullptr) return;
    listParser_->getChannelNames(deviceName_.c_str(), names, status);
}

ViStatus tRepCapParser::checkStatus(vuerr::Status& status) {
    return status.code;
}

void tRepCapParser::getIndices(vuhtl::Vector<uint32_t>& indices, vuerr::Status& status) {
    // On an earlier error the caller's vector is left untouched.
    if (status.isError() || listParser_ == nullptr) return;
    listParser_->getChannelIndices(deviceName_.c_str(), indices, status);
}

const vuhtl::Vector<uint32_t>& tRepCapParser::indices(vuerr::Status& status) {
    // Cleared first, so an error gives an empty vector rather than the indices of an older list.
    // Every call refills this same vector, which changes what earlier references show.
    indices_.clear();
    getIndices(indices_, status);
    return indices_;
}

int tRepCapParser::countNames(vuerr::Status& status) {
    if (status.isError() || listParser_ == nullptr) return 0;
    return static_cast<int>(listParser_->selectedCount());
}

const char* tRepCapParser::nameOf(uint32_t index) const {
    return capabilityInfo_ != nullptr ? capabilityInfo_->nameOf(index) : "";
}

bool tRepCapParser::isBlankList(const char* text) noexcept {
    if (text == nullptr) return true;
    for (; *text != '\0'; ++text) {
        // isspace is undefined for negative values, which a plain char above 127 can have; hence
        // the cast.
        if (std::isspace(static_cast<unsigned char>(*text)) == 0) return false;
    }
    return true;
}

// makeChannelInfo runs before the base constructor, so a failed count read reaches the base as a
// null object with the error already in status.
tDavuvChannelParser::tDavuvChannelParser(ViSession vi, const char* deviceName,
                                         vuerr::Status& status)
    : tRepCapParser(vi, makeChannelInfo(vi, status), deviceName, status) {}

// Builds the explanation from lastList_, so parse must have stored the text before calling this.
ViStatus tDavuvChannelParser::checkStatus(vuerr::Status& status) {
    const ViStatus code = status.code;
    if (code == 0) return 0;
    vuhtl::String message;
    bool built = appendLine(session_, kInvalidListMessage, lastList_.c_str(), message);
    // The valid names are added only for an unknown name; other errors, such as bad syntax, get
    // the first line alone.
    if (built && code == kUnknownChannelName) {
        built = appendLine(session_, kValidNamesMessage,
                           capabilityInfo_ != nullptr ? capabilityInfo_->nameList() : "", message);
    }
    // When the text cannot be made, the memory error replaces the grammar's code, even if that was
    // a warning.
    if (!built) {
        Ivi_SetErrorInfo(session_, VI_FALSE, kOutOfMemory, 0, VI_NULL);
        return kOutOfMemory;
    }
    if (code < 0) {
        Ivi_SetErrorInfo(session_, VI_FALSE, code, 0, message.c_str());
        return code;
    }
    // A warning ends here: nothing is recorded, and parse returns 0.
    return 0;
}

// streamCount must not be negative, because the cast would turn -1 into 4294967295 instances.
tP2PStreamListParser::tP2PStreamListParser(ViSession vi, int streamCount, const char* deviceName,
                                           vuerr::Status& status)
    : tRepCapParser(vi, makeInfo(vi, "P2PStreams", static_cast<uint32_t>(streamCount), status),
                    deviceName, status) {}

}  // namespace vuscopecommon
