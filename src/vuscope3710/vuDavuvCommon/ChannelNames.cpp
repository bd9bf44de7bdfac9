// Channel names by index and index list, and the channel count of a list.
#include "vuDavuvCommon/ChannelNames.h"

#include <cstdint>
#include <cstring>

#include "vuDavuvCommon/DriverStatusCodes.h"
#include "vuDavuvCommon/Elaborations.h"
#include "vuDavuvCommon/IviServices.h"
#include "vuDavuvCommon/RepCapParser.h"
#include "vuDavuvCommon/cvuDavuvBasicImpl.h"
#include "vuslid/SidlErrors.h"

namespace vuscopecommon {

namespace {

// Elaborations of the argument errors.
constexpr int kNullNameBuffer = 3178;
constexpr int kNullIndexList = 3222;
constexpr int kNegativeBufferSize = 3223;
constexpr int kNullBuffer = 3092;

using vumxlDavuvElaborations::reportNullArgument;

}  // namespace

// Returns 0 after a full copy, otherwise the size needed with the NUL. For "CH1" that is 4: size 0
// only reports it, size 3 stores "CH" and returns 4, size 4 stores it all and returns 0.
ViInt32 copyByBufferRule(std::string_view text, ViInt32 bufferSize, ViChar* buffer) noexcept {
    // Capping the length at INT32_MAX - 1 leaves room for the NUL in a ViInt32.
    const size_t length =
        text.size() < static_cast<size_t>(INT32_MAX) ? text.size() : INT32_MAX - 1;
    const auto needed = static_cast<ViInt32>(length + 1);
    if (bufferSize == 0) return needed;
    if (bufferSize > 0 && needed > bufferSize) {
        // At least 0, as the size is positive here; size 1 stores just the NUL.
        const auto kept = static_cast<size_t>(bufferSize) - 1;
        std::memcpy(buffer, text.data(), kept);
        buffer[kept] = '\0';
        return needed;
    }
    // A negative size also arrives here and means no limit, so the caller must then supply a
    // buffer large enough for the whole text.
    std::memcpy(buffer, text.data(), length);
    buffer[length] = '\0';
    return 0;
}

ViStatus getChannelName(cvuDavuvBase& driver, ViSession vi, ViInt32 index, ViInt32 bufferSize,
                        ViChar* buffer) {
    // Only a size of 0 permits a null buffer. Clearing the first character leaves an empty string
    // behind on the error returns below.
    if (bufferSize != 0) {
        if (buffer == nullptr) return reportNullArgument(vi, 4, kNullNameBuffer);
        buffer[0] = '\0';
    }
    ViConstString name = nullptr;
    const ViStatus found = Ivi_GetNthChannelString(vi, index, &name);
    // Warnings are recorded as well, but only a negative status ends the call.
    if (found != 0) Ivi_SetErrorInfo(vi, VI_FALSE, found, 0, nullptr);
    if (found < 0) return found;
    ViInt32 count = 0;
    const ViStatus counted =
        driver.getAttributeViInt32(vi, nullptr, kChannelCountAttribute, &count);
    if (counted < 0) return counted;
    // The last channel has index equal to count, so only a larger index is refused, even if the
    // engine has a name for it.
    if (index > count) {
        Ivi_SetErrorInfo(vi, VI_FALSE, kChannelIndexTooLarge, 0, nullptr);
        return kChannelIndexTooLarge;
    }
    const ViInt32 needed = copyByBufferRule(name != nullptr ? name : "", bufferSize, buffer);
    // A needed size takes precedence over warnings; after a full copy the name lookup's warning
    // comes before that of the count.
    if (needed != 0) return needed;
    return found > 0 ? found : counted;
}

// Unlike getChannelName, this refuses a negative size, so the unlimited copy cannot happen here.
// The arguments are checked before the device is asked for anything.
ViStatus getChannelNameFromString(cvuDavuvBase& driver, ViSession vi, ViConstString indexList,
                                  ViInt32 bufferSize, ViChar* buffer,
                                  vuslid::GetChannelNameFunction channelName) {
    if (indexList == nullptr) return reportNullArgument(vi, 2, kNullIndexList);
    if (bufferSize < 0) return reportNullArgument(vi, 3, kNegativeBufferSize);
    if (buffer == nullptr && bufferSize > 0) return reportNullArgument(vi, 4, kNullBuffer);
    // The name function is a service pointer that may be absent; it has to be tested before the
    // adapter wraps it.
    if (channelName == nullptr) {
        Ivi_SetErrorInfo(vi, VI_FALSE, kServiceMissing, 0, nullptr);
        return kServiceMissing;
    }
    // The count bounds what the list may select.
    ViInt32 count = 0;
    const ViStatus counted =
        driver.getAttributeViInt32(vi, nullptr, kChannelCountAttribute, &count);
    if (counted < 0) return counted;
    vuslid::GetChannelNameAdapter adapter(channelName);
    vuslid::ChannelNameFromIndexGetter getter(&adapter, vi);
    vuhtl::String names;
    vuslid::LocalStatus status;
    // The getter looks names up through the adapter for this session. A negative count is passed
    // as 0, since the conversion to unsigned would otherwise make it a huge limit.
    vuslid::channelNamesFromIndexList(indexList, getter, names, status,
                                      count > 0 ? static_cast<uint32_t>(count) : 0u);
    if (status.code != 0) Ivi_SetErrorInfo(vi, VI_FALSE, status.code, 0, nullptr);
    if (status.code < 0) return status.code;
    const ViInt32 needed =
        copyByBufferRule(std::string_view(names.c_str(), names.size()), bufferSize, buffer);
    // As above, the needed size wins; then the count's warning, then the list's.
    if (needed != 0) return needed;
    return counted > 0 ? counted : status.code;
}

// Parses the list with the driver's own parser, then counts the names it holds. vi is unused, and
// no error information is recorded here.
ViStatus parseNumberOfChannels(cvuDavuvBasicImpl& driver, ViSession vi, ViConstString channelList,
                               ViInt32* count) {
    (void)vi;
    tDavuvChannelParser* parser = driver.getChannelParser();
    if (parser == nullptr) return kInternalError;
    const ViStatus parsed = parser->parse(channelList);
    // A null count turns the call into a mere check of the list.
    if (parsed < 0 || count == nullptr) return parsed;
    vuslid::LocalStatus status;
    *count = parser->countNames(status);
    // A counting error replaces the parse result, but a counting warning does so only if parsing
    // gave none. The count has been written by then in either case.
    if (status.code < 0 || (status.code > 0 && parsed == 0)) return status.code;
    return parsed;
}

// The driver object's operations.

ViStatus cvuDavuvBasicImpl::getChannelName(ViSession vi, ViInt32 index, ViInt32 bufferSize,
                                           ViChar* buffer) {
    // The qualification is needed: inside the class the plain name finds this member, not the free
    // function.
    return vuscopecommon::getChannelName(*this, vi, index, bufferSize, buffer);
}

ViStatus cvuDavuvBasicImpl::getChannelNameFromString(ViSession vi, ViConstString indexList,
                                                     ViInt32 bufferSize, ViChar* buffer) {
    // The service is looked up on each call and may be null, which the free function answers with
    // kServiceMissing.
    return vuscopecommon::getChannelNameFromString(*this, vi, indexList, bufferSize, buffer,
                                                   iviServices().getChannelName);
}

ViStatus cvuDavuvBasicImpl::parseNumberOfChannels(ViSession vi, ViConstString channelList,
                                                  ViInt32* count) {
    return vuscopecommon::parseNumberOfChannels(*this, vi, channelList, count);
}

}  // namespace vuscopecommon
