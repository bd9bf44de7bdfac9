// Channel names by index: an adapter over the driver's exported function that
// names a channel by its one-based index, a getter bound to one session, and
// the join of the names of an index list.
#pragma once

#include <cstdint>

#include "support/status/Status.h"
#include "support/vuhtl/String.h"
#include "vuslid/indexParser/parseIndicesString.h"

namespace vuslid {

// Signature of the driver's channel-name function: (session, one-based index,
// buffer size, buffer) -> status; size 0 asks for the size needed.
using GetChannelNameFunction = int32_t (*)(uint32_t session, int32_t index, int32_t bufferSize,
                                           char* buffer);

class GetChannelNameAdapterInterface {
  public:
    virtual int32_t getChannelName(uint32_t session, int32_t index, int32_t bufferSize,
                                   char* buffer) = 0;
    virtual ~GetChannelNameAdapterInterface() = default;
};

class GetChannelNameAdapter final : public GetChannelNameAdapterInterface {
  public:
    explicit GetChannelNameAdapter(GetChannelNameFunction function) noexcept
        : function_(function) {}
    GetChannelNameAdapter(const GetChannelNameAdapter&) = delete;
    GetChannelNameAdapter& operator=(const GetChannelNameAdapter&) = delete;

    int32_t getChannelName(uint32_t session, int32_t index, int32_t bufferSize,
                           char* buffer) override;

  private:
    GetChannelNameFunction function_;
};

class ChannelNameFromIndexGetterInterface {
  public:
    virtual void getName(uint32_t index, vuhtl::String& name, vuerr::Status& status) = 0;
    virtual ~ChannelNameFromIndexGetterInterface() = default;
};

class ChannelNameFromIndexGetter final : public ChannelNameFromIndexGetterInterface {
  public:
    // adapter is not owned.
    ChannelNameFromIndexGetter(GetChannelNameAdapterInterface* adapter, uint32_t session) noexcept
        : adapter_(adapter), session_(session) {}
    ChannelNameFromIndexGetter(const ChannelNameFromIndexGetter&) = delete;
    ChannelNameFromIndexGetter& operator=(const ChannelNameFromIndexGetter&) = delete;

    // Name of the channel at the one-based index.
    void getName(uint32_t index, vuhtl::String& name, vuerr::Status& status) override;

  private:
    GetChannelNameAdapterInterface* adapter_;
    uint32_t session_;
};

// The names of the zero-based indices of text, a list that selects among
// count channels (parseIndicesString), joined by ','. The names fetched before
// an error stay in names.
void channelNamesFromIndexList(const char* text, ChannelNameFromIndexGetterInterface& getter,
                               vuhtl::String& names, vuerr::Status& status, uint32_t count);

}  // namespace vuslid
