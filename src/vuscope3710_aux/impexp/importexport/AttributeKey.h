// The identity of one attribute value: attribute identifier and channel (the
// repeated-capability name, "" for none), compared byte for byte.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

namespace impexp {

struct AttributeKey {
    int32_t id = 0;
    std::string channel;

    friend bool operator==(const AttributeKey&, const AttributeKey&) = default;
};

struct AttributeKeyHash {
    size_t operator()(const AttributeKey& key) const noexcept {
        return std::hash<std::string>()(key.channel) * 31u + static_cast<uint32_t>(key.id);
    }
};

}  // namespace impexp
