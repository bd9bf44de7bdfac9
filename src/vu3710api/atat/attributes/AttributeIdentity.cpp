/*
 * Adds an attribute's identifier and channel name to an error already in flight, editing its
 * status in place so that the caller can rethrow the same exception.
 */
#include "atat/attributes/AttributeIdentity.h"

namespace atat {

void appendAttributeIdentity(vuerr::ExceptionBase& error, int32_t identifier,
                             const char* channelName) noexcept {
    auto writer = vuxlator::json1::beginOrderedData(vuerr::libraryTranslatorName(), error.status());
    // Without a usable writer the error simply goes on unchanged.
    if (writer) {
        writer.addAttributeUsage(static_cast<uint32_t>(identifier),
                                 channelName != nullptr ? channelName : "");
    }
}

void appendAttributeIdentity(vuerr::ExceptionBase& error,
                             const iattr::AttributeInfoBaseInterface& attribute) noexcept {
    const char* channelName = attribute.getChannelName();
    appendAttributeIdentity(error, attribute.getId(), channelName);
}

}  // namespace atat
