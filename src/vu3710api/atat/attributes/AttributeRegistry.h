// Index of a session's attributes by identifier and channel name. Entries are
// kept sorted (identifier as unsigned number, then channel name ignoring
// case); the registry refers to attributes but never owns them. Each entry
// remembers the typed faces of its attribute once looked up, so that a typed
// access casts an attribute once rather than on every call.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "iattr/AttributeBaseInterface.h"
#include "iattr/DefaultInfoInterface.h"
#include "iattr/DirtyableInterface.h"
#include "iattr/PublicAPIAttributeInterface.h"

namespace atat {

// The place of a typed face in an entry's remembered faces: the by-value and
// default faces of the seven base value types; -1 for any other type (cast on
// every lookup).
template <typename V>
constexpr int baseValueTypeIndex() {
    if constexpr (std::is_same_v<V, bool>)
        return 0;
    else if constexpr (std::is_same_v<V, int>)
        return 1;
    else if constexpr (std::is_same_v<V, unsigned int>)
        return 2;
    else if constexpr (std::is_same_v<V, long>)
        return 3;
    else if constexpr (std::is_same_v<V, unsigned long>)
        return 4;
    else if constexpr (std::is_same_v<V, double>)
        return 5;
    else if constexpr (std::is_same_v<V, std::string>)
        return 6;
    else
        return -1;
}
inline constexpr int kBaseValueTypes = 7;

template <typename F>
struct FaceSlot {
    static constexpr int value = -1;
};
template <typename V>
struct FaceSlot<iattr::PublicAPIAttributeInterface<V>> {
    static constexpr int value = baseValueTypeIndex<V>();
};
template <typename V>
struct FaceSlot<iattr::DefaultInfoInterface<V>> {
    static constexpr int value =
        baseValueTypeIndex<V>() < 0 ? -1 : kBaseValueTypes + baseValueTypeIndex<V>();
};

class AttributeRegistry : public virtual iattr::DirtyableInterface {
  public:
    // Codes raised for an absent key, a lookup of the wrong public type, and a
    // duplicate add or a remove of an absent key.
    AttributeRegistry(int32_t notFoundStatus, int32_t wrongTypeStatus, int32_t addRemoveStatus);
    AttributeRegistry(const AttributeRegistry&) = delete;
    AttributeRegistry& operator=(const AttributeRegistry&) = delete;
    ~AttributeRegistry() override;

    void setDirty(bool dirty) override;
    bool isDirty() const override;

    void add(iattr::AttributeBaseInterface& attribute);
    void remove(iattr::AttributeBaseInterface& attribute);
    // A null channel name means the whole session ("").
    iattr::AttributeBaseInterface& find(int32_t identifier, const char* channelName) const;
    // The found attribute as face F (what dynamic_cast gives, null when the
    // attribute has no such face); raises as find for an absent key.
    template <typename F>
    F* findFace(int32_t identifier, const char* channelName,
                iattr::AttributeBaseInterface*& attribute) const;
    bool contains(int32_t identifier, const char* channelName) const noexcept;
    // The attribute's by-value face of type P; enumerations are found with int.
    template <typename P>
    iattr::PublicAPIAttributeInterface<P>& getPublicAPIAttribute(int32_t identifier,
                                                                 const char* channelName) const;

    size_t size() const noexcept { return entries_.size(); }

  private:
    // The faces of an entry's attribute looked up so far; kUnknownFace where
    // not yet looked up. Lookups may run on several threads at once: each
    // stores the same cast of the same attribute.
    struct Faces {
        Faces();
        std::array<std::atomic<void*>, 2 * kBaseValueTypes> slots;
    };
    struct Entry {
        int32_t identifier;
        std::string channelName;
        iattr::AttributeBaseInterface* attribute;
        std::unique_ptr<Faces> faces;
    };
    struct Key {
        int32_t identifier;
        std::string_view channelName;
    };
    using Entries = std::vector<Entry>;

    static Key keyOf(const iattr::AttributeBaseInterface& attribute);
    static int32_t compareKeys(const Entry& entry, const Key& key) noexcept;
    Entries::const_iterator lowerBound(const Key& key) const noexcept;
    const Entry* lookUp(const Key& key) const noexcept;
    const Entry& entryOf(int32_t identifier, const char* channelName) const;
    template <typename F>
    static F* faceOf(const Entry& entry);

    static void* const kUnknownFace;

    [[noreturn]] void raiseWrongType(int32_t identifier, const char* channelName) const;

    int32_t notFoundStatus_;
    int32_t wrongTypeStatus_;
    int32_t addRemoveStatus_;
    Entries entries_;
    // The entries' identifiers as unsigned numbers, in the entries' order:
    // the first step of a lookup searches these alone.
    std::vector<uint32_t> identifiers_;
};

template <typename F>
F* AttributeRegistry::faceOf(const Entry& entry) {
    constexpr int slot = FaceSlot<F>::value;
    if constexpr (slot < 0) {
        return dynamic_cast<F*>(entry.attribute);
    } else {
        std::atomic<void*>& remembered = entry.faces->slots[slot];
        void* face = remembered.load(std::memory_order_relaxed);
        if (face == kUnknownFace) {
            face = dynamic_cast<F*>(entry.attribute);
            remembered.store(face, std::memory_order_relaxed);
        }
        return static_cast<F*>(face);
    }
}

template <typename F>
F* AttributeRegistry::findFace(int32_t identifier, const char* channelName,
                               iattr::AttributeBaseInterface*& attribute) const {
    const Entry& entry = entryOf(identifier, channelName);
    attribute = entry.attribute;
    return faceOf<F>(entry);
}

template <typename P>
iattr::PublicAPIAttributeInterface<P>& AttributeRegistry::getPublicAPIAttribute(
    int32_t identifier, const char* channelName) const {
    iattr::AttributeBaseInterface* attribute = nullptr;
    auto* face =
        findFace<iattr::PublicAPIAttributeInterface<P>>(identifier, channelName, attribute);
    if (face == nullptr) raiseWrongType(identifier, channelName);
    return *face;
}

}  // namespace atat
