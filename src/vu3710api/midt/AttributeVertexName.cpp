/*
 * Joins the decimal identifier, optional channel and suffix: 7, "ch1" and "::Desired" give
 * "7@ch1::Desired".
 */
#include "midt/AttributeVertexName.h"

namespace midt::internal {

std::string attributeVertexName(std::uint32_t attributeId, const std::string& channelName,
                                const char* suffix) {
    std::string name = std::to_string(attributeId);
    // Without a channel the "@" is dropped too: "7::Desired".
    if (!channelName.empty()) name += "@" + channelName;
    name += suffix;
    return name;
}

}  // namespace midt::internal
