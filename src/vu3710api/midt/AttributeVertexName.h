// Names the two vertices of an attribute: identifier, "@" and the channel
// name when there is one, then the side ("::Desired" or "::Coerced").
#pragma once

#include <cstdint>
#include <string>

namespace midt::internal {

std::string attributeVertexName(std::uint32_t attributeId, const std::string& channelName,
                                const char* suffix);

}  // namespace midt::internal
