// Channel names of a session: by one-based index, by a list of zero-based
// indices, and the number of channels a channel list names. The driver
// object's getChannelName, getChannelNameFromString and parseNumberOfChannels
// operations run these.
#pragma once

#include <string_view>

#include "ivi.h"
#include "vuslid/getChannelNameFromString/ChannelNameFromIndexGetter.h"

namespace vuscopecommon {

class cvuDavuvBase;
class cvuDavuvBasicImpl;

// The IVI inherent attribute that holds the session's channel count.
inline constexpr ViAttr kChannelCountAttribute = 1050203;

// Copies text into buffer by the IVI buffer rule: size 0 writes nothing and
// returns the size needed (length + 1); a positive size too small gets the
// first size - 1 characters and a NUL and the size needed is returned; a
// negative size (large enough) or one that fits gets the whole text and 0.
ViInt32 copyByBufferRule(std::string_view text, ViInt32 bufferSize, ViChar* buffer) noexcept;

// The name of the channel at the one-based index. A null buffer with a
// non-zero size gives 0xBFFA000F; an index the engine does not know passes
// its error on; an index above the channel count that driver reads gives
// 0xBFFA0051 (each recorded). Result by copyByBufferRule, or the first
// warning of the engine and the count read when the name fits.
ViStatus getChannelName(cvuDavuvBase& driver, ViSession vi, ViInt32 index, ViInt32 bufferSize,
                        ViChar* buffer);

// The names of the channels that the zero-based index list names ("0-1",
// "1,0"), joined by ",". channelName names one channel by its one-based index
// (the driver's exported function). A null list, a negative size or a null
// buffer with a positive size give 0xBFFA000F with error information; a null
// channelName gives -52003 (recorded); the list's parse and name errors pass
// on (recorded). The result is the size needed when the names do not fit,
// else the first warning.
ViStatus getChannelNameFromString(cvuDavuvBase& driver, ViSession vi, ViConstString indexList,
                                  ViInt32 bufferSize, ViChar* buffer,
                                  vuslid::GetChannelNameFunction channelName);

// Parses channelList with the driver object's channel parser and, when count
// is not null, stores the number of channels it names. The parser's error is
// returned (the parser records it); nothing else is recorded.
ViStatus parseNumberOfChannels(cvuDavuvBasicImpl& driver, ViSession vi, ViConstString channelList,
                               ViInt32* count);

}  // namespace vuscopecommon
