/*
 * Keeps a sorted table of attributes, keyed by identifier and then by channel name without regard
 * to case. A second vector holds just the identifiers in the same order, so a position found in
 * one is valid in the other; add and remove must change both together. Lookups search the numbers
 * first and compare names only within the matching identifier. Entries hold the attribute's
 * address, so an attribute must stay alive while it is registered. Nothing here takes a lock.
 */
#include "atat/attributes/AttributeRegistry.h"

#include <algorithm>

#include "atat/attributes/AttributeStatusCodes.h"
#include "atat/attributes/CaseInsensitiveLess.h"
#include "support/status/Exception.h"

namespace atat {
namespace {

// Makes a null channel name and an empty one the same key.
const char* orEmpty(const char* text) {
    return text != nullptr ? text : "";
}

// Raises code with the identity of the key and, when given, a comment.
[[noreturn]] void raiseWithIdentity(int32_t code, const vuerr::ErrorContext& context,
                                    int32_t identifier, const char* channelName,
                                    const char* comment) {
    vuerr::throwError(code, context, [&](vuxlator::json1::OrderedDataWriter& writer) {
        writer.addAttributeUsage(static_cast<uint32_t>(identifier), orEmpty(channelName));
        if (comment != nullptr) writer.addComment(comment);
    });
}

// Faces are at least pointer-aligned: an odd address is never one.
char unknownFaceMark[2];

}  // namespace

void* const AttributeRegistry::kUnknownFace = &unknownFaceMark[1];

AttributeRegistry::Faces::Faces() {
    // Relaxed order is enough because no other thread can see the object while it is being
    // constructed.
    for (auto& slot : slots) slot.store(kUnknownFace, std::memory_order_relaxed);
}

AttributeRegistry::AttributeRegistry(int32_t notFoundStatus, int32_t wrongTypeStatus,
                                     int32_t addRemoveStatus)
    : notFoundStatus_(refusalCode(notFoundStatus)),
      wrongTypeStatus_(refusalCode(wrongTypeStatus)),
      addRemoveStatus_(refusalCode(addRemoveStatus)) {}

AttributeRegistry::~AttributeRegistry() = default;

void AttributeRegistry::setDirty(bool dirty) {
    // Reaches each registered attribute, whatever its channel.
    for (const Entry& entry : entries_) entry.attribute->setDirty(dirty);
}

bool AttributeRegistry::isDirty() const {
    // Stops at the first dirty attribute; an empty registry counts as not dirty.
    return std::any_of(entries_.begin(), entries_.end(),
                       [](const Entry& entry) { return entry.attribute->isDirty(); });
}

AttributeRegistry::Key AttributeRegistry::keyOf(const iattr::AttributeBaseInterface& attribute) {
    const char* channelName = orEmpty(attribute.getChannelName());
    return Key{attribute.getId(), channelName};
}

int32_t AttributeRegistry::compareKeys(const Entry& entry, const Key& key) noexcept {
    // Compared unsigned to match the order of the identifier vector: -1 counts as 4294967295 and
    // sorts after 1. A signed comparison here would put the two vectors in different orders.
    const auto a = static_cast<uint32_t>(entry.identifier);
    const auto b = static_cast<uint32_t>(key.identifier);
    if (a != b) return a < b ? -1 : 1;
    return compareCaseInsensitive(entry.channelName, key.channelName);
}

AttributeRegistry::Entries::const_iterator AttributeRegistry::lowerBound(
    const Key& key) const noexcept {
    return std::lower_bound(
        entries_.begin(), entries_.end(), key,
        [](const Entry& entry, const Key& k) { return compareKeys(entry, k) < 0; });
}

const AttributeRegistry::Entry* AttributeRegistry::lookUp(const Key& key) const noexcept {
    // The identifier by number first, then the few channels registered under
    // it: a name of the same bytes first (the name as registered, the usual
    // case), then one the same once case is folded.
    const auto identifier = static_cast<uint32_t>(key.identifier);
    // With identifiers 5, 5, 9, a search for 5 starts at entry 0 and scans two entries. A search
    // for 7 lands on the entry of 9, so the scan ends at once and the result is null.
    const auto first = std::lower_bound(identifiers_.begin(), identifiers_.end(), identifier);
    const auto begin = entries_.begin() + (first - identifiers_.begin());
    auto end = begin;
    for (; end != entries_.end() && end->identifier == key.identifier; ++end) {
        if (end->channelName == key.channelName) return &*end;
    }
    // At most one entry can match here, because add refuses names that differ only in case.
    for (auto it = begin; it != end; ++it) {
        if (compareCaseInsensitive(it->channelName, key.channelName) == 0) return &*it;
    }
    return nullptr;
}

void AttributeRegistry::add(iattr::AttributeBaseInterface& attribute) {
    const Key key = keyOf(attribute);
    // The lower bound is both the place to insert and the only place where an equal key could be.
    auto it = lowerBound(key);
    if (it != entries_.end() && compareKeys(*it, key) == 0) {
        raiseWithIdentity(addRemoveStatus_, VUERR_CONTEXT_CODE(vucodes::kInternalError.constant),
                          attribute.getId(), attribute.getChannelName(),
                          "The attribute id was already added to the attribute registry.");
    }
    // Built before either vector changes, so a failed allocation leaves the registry as it was.
    // The entry keeps its own copy of the channel name.
    Entry entry{key.identifier, std::string(key.channelName), &attribute,
                std::make_unique<Faces>()};
    // Kept as an index because it has to address both vectors.
    const auto position = it - entries_.begin();
    identifiers_.insert(identifiers_.begin() + position, static_cast<uint32_t>(key.identifier));
    try {
        entries_.insert(it, std::move(entry));
    } catch (...) {
        // Takes the number out again so that the vectors stay the same length; otherwise later
        // lookups would land on the wrong entries.
        identifiers_.erase(identifiers_.begin() + position);
        throw;
    }
}

void AttributeRegistry::remove(iattr::AttributeBaseInterface& attribute) {
    // The entry is matched by key, not by the attribute's address, so the identifier and channel
    // name must be the same as when it was added.
    const Key key = keyOf(attribute);
    auto it = lowerBound(key);
    if (it == entries_.end() || compareKeys(*it, key) != 0) {
        raiseWithIdentity(addRemoveStatus_, VUERR_CONTEXT_CODE(vucodes::kInternalError.constant),
                          attribute.getId(), attribute.getChannelName(),
                          "Trying to remove an attribute that was not registered.");
    }
    // Must come before the erase below, which invalidates the iterator this position is computed
    // from.
    identifiers_.erase(identifiers_.begin() + (it - entries_.begin()));
    entries_.erase(it);
}

// The reference points into the vector, so it holds only until the next add or remove.
const AttributeRegistry::Entry& AttributeRegistry::entryOf(int32_t identifier,
                                                           const char* channelName) const {
    const Entry* entry = lookUp(Key{identifier, orEmpty(channelName)});
    if (entry == nullptr) {
        raiseWithIdentity(notFoundStatus_, VUERR_CONTEXT_CODE(vucodes::kAttributeNotFound.constant),
                          identifier, channelName, nullptr);
    }
    return *entry;
}

iattr::AttributeBaseInterface& AttributeRegistry::find(int32_t identifier,
                                                       const char* channelName) const {
    return *entryOf(identifier, channelName).attribute;
}

bool AttributeRegistry::contains(int32_t identifier, const char* channelName) const noexcept {
    // An absent key is an ordinary answer here, whereas find raises the not-found status for it.
    return lookUp(Key{identifier, orEmpty(channelName)}) != nullptr;
}

void AttributeRegistry::raiseWrongType(int32_t identifier, const char* channelName) const {
    // The null comment leaves the error with just the identifier and channel name.
    raiseWithIdentity(wrongTypeStatus_, VUERR_CONTEXT_CODE(vucodes::kWrongAttributeType.constant),
                      identifier, channelName, nullptr);
}

}  // namespace atat
