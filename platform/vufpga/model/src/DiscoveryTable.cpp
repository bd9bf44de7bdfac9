/*
 * Builds and edits the table of subsystems that discovery reports. Each target holds a flat
 * pre-order list: an entry is followed directly by its children, and childCount is the only thing
 * that tells where a subtree ends. Every edit therefore has to keep the counts and the order in
 * step. The add and remove helpers rely on board() having placed the root at index 0 and the board
 * entry at index 1 of the first target.
 */
#include "vufpgamodel/DiscoveryTable.h"

#include <algorithm>

#include <cstddef>

#include "vufpgamodel/SyncBlocks.h"

namespace vufpgamodel {

DiscoveryTable DiscoveryTable::board() {
    DiscoveryTable table;
    TargetEntry target;
    target.id = kBoardTarget;
    // The root's single child is the board entry that follows it.
    target.subsystems.push_back(SubsystemEntry{kRootType, 0, 0, 0, 1, 0});
    target.subsystems.push_back(SubsystemEntry{kBoardType, 0, 0, 0, 0, 0});
    table.targets.push_back(target);
    return table;
}

DiscoveryTable DiscoveryTable::scopeBoard() {
    DiscoveryTable table = board();
    table.addBoardGroup(kConfigurationType, kConfigurationBase,
                        {{502, 0}, {503, 0}, {504, 0}, {505, 0}, {505, 1}, {506, 0},
                         {507, 0}, {507, 1}, {508, 0}, {509, 0}, {510, 0}});
    table.addBoardGroup(kBoardFpgaType, kBoardFpgaBase, {{512, 0}, {513, 0}, {514, 0}, {550, 0}});
    constexpr uint64_t kFirstScopeType = 2001;
    constexpr uint64_t kScopeTypes = 6;
    for (uint64_t i = 0; i < kScopeTypes; ++i) {
        // Types 2001 to 2006 land at bases 0x1000 to 0x6000.
        table.addBoardChild(kFirstScopeType + i, 0, 0x1000 * (i + 1));
    }
    SyncBlocks::addGroup(table);
    return table;
}

// Appending at the end keeps the pre-order valid because the board's subtree is the last one in
// the list.
void DiscoveryTable::addBoardChild(uint64_t type, uint64_t instance, uint64_t base,
                                   uint64_t version, uint64_t oldestCompatible) {
    auto& subsystems = targets.at(0).subsystems;
    subsystems.at(1).childCount += 1;
    subsystems.push_back(SubsystemEntry{type, version, oldestCompatible, instance, 0, base});
}

bool DiscoveryTable::removeBoardChild(uint64_t type, uint64_t instance) {
    auto& subsystems = targets.at(0).subsystems;
    // The search starts behind the root and the board entry, and it passes over entries with
    // children, since erasing only the parent would leave those children to be counted under
    // someone else.
    const auto it = std::find_if(subsystems.begin() + 2, subsystems.end(), [&](const auto& entry) {
        return entry.type == type && entry.instance == instance && entry.childCount == 0;
    });
    if (it == subsystems.end()) return false;
    subsystems.erase(it);
    subsystems.at(1).childCount -= 1;
    return true;
}

void DiscoveryTable::addBoardGroup(uint64_t type, uint64_t base,
                                   const std::vector<std::pair<uint64_t, uint64_t>>& children) {
    addBoardChild(type, 0, base);
    auto& subsystems = targets.at(0).subsystems;
    // Must be set before the loop, while back() is still the group entry. The board counts the
    // group as one child; the group counts its own members.
    subsystems.back().childCount = children.size();
    for (size_t i = 0; i < children.size(); ++i) {
        // The group occupies its base and its members follow one stride apart, the first at base +
        // kSpaceStride.
        subsystems.push_back(SubsystemEntry{children[i].first, 0, 0, children[i].second, 0,
                                            base + kSpaceStride * (i + 1)});
    }
}

// Returns the first match in a board target. The pointer goes into the vector, so adding or
// removing entries can invalidate it.
SubsystemEntry* DiscoveryTable::find(uint64_t type, uint64_t instance) {
    for (auto& target : targets) {
        if (target.id != kBoardTarget) continue;
        for (auto& entry : target.subsystems) {
            if (entry.type == type && entry.instance == instance) return &entry;
        }
    }
    return nullptr;
}

bool DiscoveryTable::setVersions(uint64_t type, uint64_t instance, uint64_t version,
                                 uint64_t oldestCompatible) {
    SubsystemEntry* entry = find(type, instance);
    if (entry == nullptr) return false;
    entry->version = version;
    entry->oldestCompatible = oldestCompatible;
    return true;
}

// Removes the first matching entry together with its whole subtree and lowers the parent's count,
// so the list still parses. Returns false when nothing matches.
bool DiscoveryTable::drop(uint64_t type, uint64_t instance) {
    for (auto& target : targets) {
        if (target.id != kBoardTarget) continue;
        auto& list = target.subsystems;
        // Walk the pre-order list, keeping the open ancestors with the
        // children each still expects.
        std::vector<std::pair<size_t, uint64_t>> open;
        // Take a root with one child, a board with two, a group G with members a and b, then a
        // sibling S. Dropping G erases G, a and b, and the board's count falls from 2 to 1.
        for (size_t i = 0; i < list.size(); ++i) {
            while (!open.empty() && open.back().second == 0) open.pop_back();
            // list.size() stands for no parent, as for the root entry.
            const size_t parent = open.empty() ? list.size() : open.back().first;
            if (!open.empty()) --open.back().second;
            if (list[i].type == type && list[i].instance == instance) {
                // The subtree: this entry and every entry below it.
                size_t end = i + 1;
                // Pending counts the entries still owed to the subtree: each one visited adds its
                // own children and pays off itself. The size check stops the walk when a count
                // promises more entries than the list holds.
                for (uint64_t pending = list[i].childCount; pending > 0 && end < list.size();
                     ++end) {
                    pending += list[end].childCount;
                    --pending;
                }
                // Done before the erase; the parent lies ahead of the erased range, so its index
                // is valid either way.
                if (parent < list.size()) --list[parent].childCount;
                list.erase(list.begin() + static_cast<std::ptrdiff_t>(i),
                           list.begin() + static_cast<std::ptrdiff_t>(end));
                return true;
            }
            open.emplace_back(i, list[i].childCount);
        }
    }
    return false;
}

}  // namespace vufpgamodel
