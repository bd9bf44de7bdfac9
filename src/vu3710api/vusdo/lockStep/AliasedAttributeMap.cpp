#include "vusdo/lockStep/AliasedAttributeMap.h"

#include <array>

#include "codes/DeviceStatusCodes.h"
#include "support/status/Exception.h"

namespace {

struct Alias {
    int32_t alias;
    int32_t target;
    bool translate;
};

constexpr std::array<Alias, 11> kAliases{{
    {4872, 1150087, true},   // sample clock timebase source
    {4885, 1150090, false},  // reference clock rate
    {4886, 1150002, true},   // input clock source
    {4932, 1150088, false},  // sample clock timebase rate
    {5127, 1150053, true},   // acquisition arm source
    {5145, 1250012, true},   // trigger type
    {5172, 1250013, true},   // trigger source
    {5252, 1250016, false},  // trigger holdoff
    {8545, 1150007, true},   // clock sync pulse source
    {8640, 1150103, false},  // start-to-reference trigger holdoff
    {8794, 1150261, false},  // connector alignment delay
}};

}  // namespace

AliasedAttributeMap::AliasedAttributeMap() {
    entries_.reserve(kAliases.size());
    for (const Alias& entry : kAliases) add(entry.alias, entry.target, entry.translate);
}

void AliasedAttributeMap::add(int32_t alias, int32_t target, bool translate) {
    if (alias == target) {
        vucodes::raise(vucodes::kInvalidParameter, "vusdo/lockStep/AliasedAttributeMap", __LINE__,
                       [](vuxlator::json1::OrderedDataWriter& writer) {
                           writer.addComment("Cannot alias an attribute with itself.");
                       });
    }
    entries_.emplace(alias, Target{target, translate});
}

AliasedAttributeMap::Target AliasedAttributeMap::lookup(int32_t identifier) const noexcept {
    const auto found = entries_.lower_bound(identifier);
    if (found != entries_.end() && found->first == identifier) return found->second;
    return Target{identifier, false};
}
