// Channel names by index through the driver's channel-name function.
#include "vuslid/getChannelNameFromString/ChannelNameFromIndexGetter.h"

#include <memory>
#include <new>

#include "vuslid/SidlErrors.h"

namespace vuslid {

// Turns a list of zero-based channel indices into one comma-joined string of channel names. The
// list is parsed whole first; the indices then go, raised by one, to the getter, which asks the
// driver's function through the adapter twice: for the size, then for the text. The first error
// ends the walk, while a warning lets it go on.
int32_t GetChannelNameAdapter::getChannelName(uint32_t session, int32_t index,
                                              int32_t bufferSize, char* buffer) {
    return function_(session, index, bufferSize, buffer);
}

void ChannelNameFromIndexGetter::getName(uint32_t index, vuhtl::String& name,
                                         vuerr::Status& status) {
    if (status.isError()) return;
    // An index the driver's int32 cannot hold names no channel.
    const auto oneBased = static_cast<int32_t>(index > INT32_MAX ? INT32_MAX : index);
    // Size 0 with a null buffer is the size query; a positive answer includes the terminator, a
    // negative one is an error code.
    const int32_t needed = adapter_->getChannelName(session_, oneBased, 0, nullptr);
    if (needed < 0) {
        VUSLID_RAISE(status, (SidlCode{needed, "bufferSize"}));
        return;
    }
    // A size of 1 holds the terminator alone, so an empty name is refused as a fault.
    if (needed <= 1) {
        VUSLID_RAISE(status, kSoftwareFault);
        return;
    }
    std::unique_ptr<char[]> buffer(new (std::nothrow) char[static_cast<size_t>(needed)]);
    if (!buffer) {
        VUSLID_RAISE(status, kMemoryFull);
        return;
    }
    buffer[0] = '\0';
    const int32_t result = adapter_->getChannelName(session_, oneBased, needed, buffer.get());
    if (result != 0) {
        // A warning stays a warning, and the name it came with is kept.
        VUSLID_RAISE(status, (SidlCode{result, "error"}));
        if (result < 0) return;
    }
    // Ends the text even if the driver filled the buffer: with needed 5, index 4 is overwritten.
    buffer[static_cast<size_t>(needed) - 1] = '\0';
    name.assignCString(buffer.get(), status);
}

void channelNamesFromIndexList(const char* text, ChannelNameFromIndexGetterInterface& getter,
                               vuhtl::String& names, vuerr::Status& status, uint32_t count) {
    if (status.isError()) return;
    names.clear();
    vuhtl::Vector<uint32_t> indices;
    parseIndicesString(text, indices, status, count);
    for (size_t i = 0; i < indices.size() && !status.isError(); ++i) {
        vuhtl::String name;
        // The list counts from 0, the driver's channel names from 1.
        const uint32_t oneBased = indices[i] == UINT32_MAX ? UINT32_MAX : indices[i] + 1;
        getter.getName(oneBased, name, status);
        // Leaving before the comma is added keeps a dangling separator out of names.
        if (status.isError()) return;
        if (i != 0) names.pushBack(',', status);
        names.append(name.begin(), name.end(), status);
    }
}

}  // namespace vuslid
