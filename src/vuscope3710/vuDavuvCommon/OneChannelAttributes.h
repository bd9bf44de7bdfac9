// The per-channel attributes that answer for one channel only: the points a
// fetch of the channel would still deliver (VUSCOPE_ATTR_POINTS_DONE,
// VUSCOPE_ATTR_BACKLOG). A read names one channel; a list of several is
// refused; "" or VI_NULL answer for the lowest enabled channel, the channel
// a fetch of the enabled channels starts with (channel 0 when none is). A
// read naming a channel that is not enabled in the initiated acquisition is
// refused as its fetch is.
#pragma once

#include "ivi.h"
#include "support/vuhtl/String.h"
#include "vuDavuvCommon/RememberedLists.h"
#include "vuDavuvCommon/RepCapParser.h"

namespace vuscopecommon {

bool answersForOneChannel(ViAttr id) noexcept;

// The channel oneChannelOf chose, held in the read's own storage: a list
// remembered from an earlier read gives it with no allocation.
class OneChannelName {
  public:
    OneChannelName() = default;
    OneChannelName(const OneChannelName&) = delete;
    OneChannelName& operator=(const OneChannelName&) = delete;

    const char* c_str() const noexcept { return name_; }

  private:
    friend ViStatus oneChannelOf(tRepCapParser* parser, ViSession vi, const char* list,
                                 RememberedLists& lists, OneChannelName& name);
    // Left unwritten until a remembered list gives the name.
    char remembered_[RememberedLists::kNamesCapacity];
    vuhtl::String parsed_;
    const char* name_ = "";
};

// The one channel a read of such an attribute with list answers for, into
// name; a list of several channels is refused with 0xBFFA0020 (recorded),
// a list the parser refuses with the parser's error. A list naming channels
// that the parser accepted is remembered in lists (a poll names it again).
ViStatus oneChannelOf(tRepCapParser* parser, ViSession vi, const char* list,
                      RememberedLists& lists, OneChannelName& name);

// The status of a read of such an attribute as the driver gives it: the
// device's refusal of a channel that is not enabled in the initiated
// acquisition (0xBFFA2004) becomes the refusal of a fetch of the channel,
// 0xBFFA2001 with the fetch's text (recorded); any other status as read.
ViStatus asDriverRead(ViSession vi, ViStatus read);

}  // namespace vuscopecommon
