/*
 * Manages what a session owns: its name tables, attribute values, pending strings and memory
 * blocks.
 */
#include "Session.h"

#include "EngineError.h"
#include "NameList.h"

namespace ivistandin {

RepCapTable* Session::findRepCap(std::string_view identifier) noexcept {
    for (auto& table : repCaps_) {
        if (equalsIgnoringCase(table->identifier(), identifier)) return table.get();
    }
    return nullptr;
}

RepCapTable& Session::repCap(std::string_view identifier) {
    RepCapTable* table = findRepCap(identifier);
    if (table == nullptr) throw EngineError(IVI_ERROR_UNKNOWN_CHANNEL_NAME);
    return *table;
}

RepCapTable& Session::addRepCap(std::string_view identifier) {
    if (RepCapTable* table = findRepCap(identifier)) return *table;
    // Each table has its own heap block, so references returned earlier survive when repCaps_
    // grows.
    repCaps_.push_back(std::make_unique<RepCapTable>(std::string(identifier)));
    return *repCaps_.back();
}

void Session::storeDirect(ViAttr id, Value value) {
    attributes_.get(id).instance("").value = std::move(value);
}

std::optional<std::string> Session::takePendingString(ViAttr id) {
    const auto found = pendingStrings_.find(id);
    if (found == pendingStrings_.end()) return std::nullopt;
    // The text is moved out before the erase destroys it; a second call for the same ID then finds
    // nothing.
    std::string text = std::move(found->second);
    pendingStrings_.erase(found);
    return text;
}

void* Session::allocate(std::size_t size) {
    // A size of 0 still gets one byte, and make_unique fills the block with zeros. The address
    // serves as the key that release looks up.
    auto block = std::make_unique<std::byte[]>(size == 0 ? 1 : size);
    void* address = block.get();
    memory_.emplace(address, std::move(block));
    return address;
}

bool Session::release(void* block) noexcept {
    // Erasing the map entry frees the block. An address that is not in the map, such as null,
    // gives false and frees nothing.
    return memory_.erase(block) != 0;
}

}  // namespace ivistandin
