/*
 * Reduces a channel list to the one channel a read answers for, and translates the device's status
 * for a disabled channel. A list seen before is answered from the remembered lists; otherwise the
 * parser expands it, and a blank list is settled by asking the channels in turn whether they are
 * enabled. The chosen name lives in the caller's OneChannelName, which must outlast its use.
 */
#include "vuDavuvCommon/OneChannelAttributes.h"

#include "vuDavuv3710Attributes.h"
#include "vuDavuvCommon/DriverStatusCodes.h"
#include "vuDavuvCommon/Elaborations.h"
#include "vuDavuvCommon/RepCapMembers.h"
#include "vuscope3710Attributes.h"
#include "vuslid/SidlErrors.h"

namespace vuscopecommon {

namespace {

// The fetch's text for a channel of its list that is not enabled.
constexpr int kChannelNotEnabledMessage = 3067;

}  // namespace

bool answersForOneChannel(ViAttr id) noexcept {
    return id == VUSCOPE_ATTR_POINTS_DONE || id == VUSCOPE_ATTR_BACKLOG;
}

namespace {

ViStatus refuseSeveralChannels(ViSession vi) {
    Ivi_SetErrorInfo(vi, VI_FALSE, kUnknownChannelName, 0,
                     "The attribute answers for one channel: name one channel, not a list.");
    return kUnknownChannelName;
}

}  // namespace

ViStatus oneChannelOf(tRepCapParser* parser, ViSession vi, const char* list,
                      RememberedLists& lists, OneChannelName& name) {
    const bool blank = tRepCapParser::isBlankList(list);
    std::size_t count = 0;
    // A blank list bypasses the memory, since its answer depends on which channels are enabled at
    // this read.
    if (!blank && lists.findFirst(parser, list, name.remembered_, count)) {
        if (count != 1) return refuseSeveralChannels(vi);
        name.name_ = name.remembered_;
        return VI_SUCCESS;
    }
    MemberNames members;
    const ViStatus parsed = parseMembers(parser, vi, list, members);
    if (parsed < 0) return parsed;
    size_t chosen = 0;
    if (!blank) {
        // Only a clean parse is remembered: the remembered path returns VI_SUCCESS, so a parser
        // warning would vanish on the next read. Remembering comes before the count check, so a
        // repeated list of several channels is also refused without parsing.
        if (parsed == VI_SUCCESS) lists.remember(parser, list, members.names);
        if (members.names.size() != 1) return refuseSeveralChannels(vi);
    } else {
        if (members.names.size() == 0) {
            Ivi_SetErrorInfo(vi, VI_FALSE, kUnknownChannelName, 0, "The session has no channel.");
            return kUnknownChannelName;
        }
        // Every channel in index order: the first enabled one, else the first.
        for (size_t i = 0; i < members.names.size(); ++i) {
            ViBoolean enabled = VI_FALSE;
            const ViStatus read = Ivi_GetAttributeViBoolean(vi, members.names[i].c_str(),
                                                            VUSCOPE_ATTR_CHANNEL_ENABLED, 0,
                                                            &enabled);
            if (read < 0) return read;
            if (enabled) {
                chosen = i;
                break;
            }
        }
    }
    vuslid::LocalStatus grow;
    // The name is copied because members ends with this call, while name_ is read after it.
    name.parsed_.assignCString(members.names[chosen].c_str(), grow);
    if (grow.isError()) {
        Ivi_SetErrorInfo(vi, VI_FALSE, kOutOfMemory, 0, VI_NULL);
        return kOutOfMemory;
    }
    name.name_ = name.parsed_.c_str();
    return parsed;
}

ViStatus asDriverRead(ViSession vi, ViStatus read) {
    if (read != kDeviceChannelNotEnabled) return read;
    vumxlDavuvElaborations::setErrorInfo(vi, VI_TRUE, kChannelNotEnabled, 0,
                                         kChannelNotEnabledMessage);
    return kChannelNotEnabled;
}

}  // namespace vuscopecommon
