// Channel lists qualified by device names.
#include "vuslid/FullyQualifiedChannelParser.h"

#include <new>

#include "support/vuapal/Utf8Compare.h"
#include "vuslid/SidlErrors.h"
#include "vuslid/utilities/parserStringUtils.h"

namespace vuslid {

namespace {

// Turns a channel list such as "Dev1/0,Dev1/2-3" into an ordered selection of (device, channel)
// pairs and answers questions about it. parse clears the selection and gives each item to
// parseItem, which finds the device, lets that device's ChannelParser expand the channels and uses
// the marks in seen_ to refuse repeats. The getters read the selection of the last parse; after a
// failed one it holds the channels accepted before the error. parse and the getters do nothing
// when status already carries an error.
std::string_view viewOf(const vuhtl::String& text) noexcept {
    return {text.c_str(), text.size()};
}

// Only the right end needs trimming, because parse skips the blanks before an item; "Dev1 /0"
// therefore finds "Dev1".
std::string_view trimBlanksRight(std::string_view text) noexcept {
    while (!text.empty() && isBlank(text.back())) text.remove_suffix(1);
    return text;
}

// Raises code with the error constant "statusCode" and, when the text (the
// parts joined by '/') is not empty, the usage "kUsageTypeChannelName".
void raiseChannelError(vuerr::Status& status, int32_t code, std::string_view prefix,
                       std::string_view name, const char* file, uint32_t line) {
    // The text is built under its own status, so that running out of memory here is raised as
    // kMemoryFull instead of a channel error with a cut-off name.
    vuerr::Status copyStatus;
    vuhtl::String usage;
    if (!prefix.empty()) {
        usage.append(prefix.data(), prefix.data() + prefix.size(), copyStatus);
        usage.pushBack('/', copyStatus);
    }
    usage.append(name.data(), name.data() + name.size(), copyStatus);
    const bool copied = !copyStatus.isError();
    copyStatus.release();
    if (!copied) {
        raiseSidl(status, kMemoryFull, file, line);
        return;
    }
    const SidlCode sidlCode{code, "statusCode"};
    if (usage.empty())
        raiseSidl(status, sidlCode, file, line);
    else
        raiseSidl(status, sidlCode, file, line,
                  SidlEntry::usage("kUsageTypeChannelName", usage.c_str()));
}

// A macro, so that __FILE__ and __LINE__ give the place that found the error and not the helper.
#define RAISE_CHANNEL_ERROR(status, code, prefix, name) \
    raiseChannelError((status), (code), (prefix), (name), __FILE__, __LINE__)

}  // namespace

FullyQualifiedChannelParser::FullyQualifiedChannelParser(const char* deviceName,
                                                         const iRepCapInfo* info,
                                                         vuerr::Status& status) {
    if (status.isError()) return;
    Device device;
    device.name.assignCString(deviceName ? deviceName : "", status);
    device.info = info;
    // The nothrow form turns lack of memory into a null pointer, which is reported through status
    // instead of an exception.
    device.parser.reset(new (std::nothrow) ChannelParser(info));
    if (!device.parser) {
        VUSLID_RAISE(status, kMemoryFull);
        return;
    }
    // Moved because the entry owns its ChannelParser through a unique_ptr, which cannot be copied.
    devices_.pushBack(std::move(device), status);
}

// A null info and the kInvalidRepCapCount marker both count as no channels; otherwise the marker
// would be used as a loop bound and as a size for the marks.
uint32_t FullyQualifiedChannelParser::channelCount(const Device& device) noexcept {
    if (device.info == nullptr) return 0;
    const uint32_t count = device.info->count();
    return count == kInvalidRepCapCount ? 0 : count;
}

// Searches in order and takes the first match; index is written only on success.
bool FullyQualifiedChannelParser::findDevice(std::string_view name, size_t& index,
                                             vuerr::Status& status) const {
    for (size_t i = 0; i < devices_.size(); ++i) {
        const std::string_view held = viewOf(devices_[i].name);
        if (utf8_compareCaseInsensitive(held.data(), held.data() + held.size(), name.data(),
                                        name.data() + name.size()) == 0) {
            index = i;
            return true;
        }
    }
    // name is a view into the list and need not end in a NUL, so the usage entry needs a
    // terminated copy.
    vuerr::Status copyStatus;
    auto copy = vuhtl::String::constructFromBuffer(name.data(), name.size(), copyStatus);
    const bool copied = !copyStatus.isError();
    copyStatus.release();
    if (!copied)
        VUSLID_RAISE(status, kMemoryFull);
    else
        VUSLID_RAISE(status, kDeviceEntryNotFound,
                     SidlEntry::usage("kUsageTypeDevice", copy.c_str()));
    return false;
}

void FullyQualifiedChannelParser::parse(const char* text, bool emptyMeansAll,
                                        vuerr::Status& status) {
    if (status.isError()) return;
    selection_.clear();
    // The selection is already cleared here, so an empty text without emptyMeansAll succeeds with
    // nothing selected.
    if (text == nullptr || *text == '\0') {
        if (!emptyMeansAll) return;
        // Devices in table order, then channels in index order: two devices with 2 and 1 channels
        // give (0,0), (0,1), (1,0).
        for (size_t d = 0; d < devices_.size(); ++d) {
            const uint32_t count = channelCount(devices_[d]);
            for (uint32_t c = 0; c < count && !status.isError(); ++c)
                selection_.pushBack(Selected{d, c}, status);
        }
        return;
    }
    // The marks keep their memory from one parse to the next.
    seen_.resize(devices_.size(), status);
    for (size_t d = 0; d < devices_.size() && !status.isError(); ++d) {
        // Cleared before resizing so that no mark of the previous list survives and makes a
        // channel look repeated.
        seen_[d].clear();
        seen_[d].resize(channelCount(devices_[d]), status);
    }
    if (status.isError()) return;

    const std::string_view list(text);
    size_t position = 0;
    for (;;) {
        position = skipBlanks(list, position);
        // Also ends a list with a trailing comma: for "0," the position moves past the comma to 2,
        // the end, and no error is raised. An empty item between commas, as in "0,,1", does reach
        // parseItem and is refused there.
        if (position >= list.size()) return;
        position = parseItem(list, position, status);
        // parseItem has already put the error into status.
        if (position == npos) return;
        if (position < list.size()) ++position;  // the ',' that closed the item
    }
}

// For "Dev1/2-3,0" at position 0 the item ends at 8, the slash is at 4, the prefix is "Dev1" and
// the channels are "2-3"; 8 is returned.
size_t FullyQualifiedChannelParser::parseItem(std::string_view text, size_t position,
                                              vuerr::Status& status) {
    size_t itemEnd = text.find(',', position);
    if (itemEnd == std::string_view::npos) itemEnd = text.size();
    const std::string_view item = text.substr(position, itemEnd - position);
    const size_t slash = item.find('/');

    size_t device = 0;
    std::string_view prefix;
    std::string_view channels = item;
    if (slash != std::string_view::npos) {
        prefix = trimBlanksRight(item.substr(0, slash));
        if (prefix.empty()) {
            RAISE_CHANNEL_ERROR(status, kBadChannelName.code, std::string_view(), item);
            return npos;
        }
        if (!findDevice(prefix, device, status)) return npos;
        // Only the first slash separates the device; whatever follows it goes to the ChannelParser
        // unchanged.
        channels = item.substr(slash + 1);
    } else if (devices_.size() > 1) {
        // With a single device an unqualified item belongs to entry 0; with several it would be
        // ambiguous, so it is refused.
        RAISE_CHANNEL_ERROR(status, kUnknownChannelName.code, std::string_view(), item);
        return npos;
    }
    if (channels.empty()) {
        RAISE_CHANNEL_ERROR(status, kBadChannelName.code, std::string_view(), item);
        return npos;
    }

    Device& entry = devices_[device];
    // A separate status lets the ChannelParser's code be raised again with the device prefix in
    // front of its error text. The code is read before the release, and only negative codes count
    // as errors.
    vuerr::Status parserStatus;
    entry.parser->parse(channels, parserStatus);
    const int32_t parserCode = parserStatus.code;
    parserStatus.release();
    if (parserCode < 0) {
        RAISE_CHANNEL_ERROR(status, parserCode, prefix, viewOf(entry.parser->errorText()));
        return npos;
    }
    vuhtl::Vector<uint8_t>& seen = seen_[device];
    for (const uint32_t index : entry.parser->indices()) {
        // The marks span the items of one list: in "0-2,1" the first item marks 0, 1 and 2, so the
        // second is refused as a duplicate. The bounds test keeps an index beyond the known count
        // from touching the marks.
        if (index < seen.size() && seen[index]) {
            RAISE_CHANNEL_ERROR(status, kDuplicateChannelString.code, prefix,
                                entry.info->nameOf(index));
            return npos;
        }
        if (index < seen.size()) seen[index] = 1;
        selection_.pushBack(Selected{device, index}, status);
        if (status.isError()) return npos;
    }
    return itemEnd;
}

// Calls visit for the selected channels of one device, in selection order. A null name is ignored
// without an error, while an unknown one raises through findDevice.
template <typename Visit>
void FullyQualifiedChannelParser::forEachSelected(const char* deviceName, Visit visit,
                                                  vuerr::Status& status) {
    if (status.isError() || deviceName == nullptr) return;
    size_t device = 0;
    if (!findDevice(deviceName, device, status)) return;
    for (const Selected& selected : selection_) {
        if (selected.device != device) continue;
        visit(devices_[device], selected.channel);
        // The visitors report into this same status, so a failed append ends the walk here.
        if (status.isError()) return;
    }
}

void FullyQualifiedChannelParser::getDeviceNames(vuhtl::Vector<vuhtl::String>& names,
                                                 vuerr::Status& status) {
    if (status.isError()) return;
    names.clear();
    vuhtl::Vector<uint8_t> listed;
    listed.resize(devices_.size(), status);
    for (const Selected& selected : selection_) {
        // Checked before listed is read, since a failed resize would leave it without the flags
        // indexed below.
        if (status.isError()) return;
        // Keeps the order of first occurrence: pairs on devices 1, 0, 1 give the names of device
        // 1, then device 0.
        if (listed[selected.device]) continue;
        listed[selected.device] = 1;
        const vuhtl::String& name = devices_[selected.device].name;
        names.pushBack(vuhtl::String::constructFromBuffer(name.c_str(), name.size(), status),
                       status);
    }
}

void FullyQualifiedChannelParser::getChannelNames(const char* deviceName,
                                                  vuhtl::Vector<vuhtl::String>& names,
                                                  vuerr::Status& status) {
    // Returns before the clear, so a null deviceName leaves the caller's names as they were; an
    // unknown name empties them and raises an error.
    if (status.isError() || deviceName == nullptr) return;
    names.clear();
    forEachSelected(
        deviceName,
        [&](const Device& device, uint32_t channel) {
            names.pushBack(
                vuhtl::String::constructFromCString(device.info->nameOf(channel), status),
                status);
        },
        status);
}

void FullyQualifiedChannelParser::getChannelList(const char* deviceName, vuhtl::String& list,
                                                 vuerr::Status& status) {
    if (status.isError() || deviceName == nullptr) return;
    list.clear();
    forEachSelected(
        deviceName,
        [&](const Device& device, uint32_t channel) {
            // The list is empty only before the first name, so no comma leads or trails. Ranges
            // come out expanded, one name per channel.
            if (!list.empty()) list.pushBack(',', status);
            list.appendCString(device.info->nameOf(channel), status);
        },
        status);
}

void FullyQualifiedChannelParser::getQualifiedChannelNames(vuhtl::Vector<vuhtl::String>& names,
                                                           vuerr::Status& status) {
    if (status.isError()) return;
    names.clear();
    for (const Selected& selected : selection_) {
        const Device& device = devices_[selected.device];
        vuhtl::String name;
        // Uses the spelling stored in the device entry, not the one in the parsed text: "dev1/0"
        // comes back with "Dev1/" if the entry is called "Dev1".
        name.assignString(device.name, status);
        name.pushBack('/', status);
        name.appendCString(device.info->nameOf(selected.channel), status);
        names.pushBack(std::move(name), status);
        if (status.isError()) return;
    }
}

void FullyQualifiedChannelParser::getQualifiedChannelList(vuhtl::String& list,
                                                          vuerr::Status& status) {
    if (status.isError()) return;
    list.clear();
    for (const Selected& selected : selection_) {
        const Device& device = devices_[selected.device];
        // The comma goes in before the device name, so the items can be parsed again as qualified
        // ones.
        if (!list.empty()) list.pushBack(',', status);
        list.append(device.name.begin(), device.name.end(), status);
        list.pushBack('/', status);
        list.appendCString(device.info->nameOf(selected.channel), status);
        if (status.isError()) return;
    }
}

// The indices count within the one device, so the same number may be selected on another device
// too.
void FullyQualifiedChannelParser::getChannelIndices(const char* deviceName,
                                                    vuhtl::Vector<uint32_t>& indices,
                                                    vuerr::Status& status) {
    if (status.isError() || deviceName == nullptr) return;
    indices.clear();
    forEachSelected(
        deviceName, [&](const Device&, uint32_t channel) { indices.pushBack(channel, status); },
        status);
}

}  // namespace vuslid
