// Index of a session's attributes by identifier and channel name. Entries are
// kept sorted (identifier as unsigned number, then channel name ignoring
// case); the registry refers to attributes but never owns them.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "iattr/AttributeBaseInterface.h"
#include "iattr/DirtyableInterface.h"
#include "iattr/PublicAPIAttributeInterface.h"

namespace atat {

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
    bool contains(int32_t identifier, const char* channelName) const noexcept;
    // The attribute's by-value face of type P; enumerations are found with int.
    template <typename P>
    iattr::PublicAPIAttributeInterface<P>& getPublicAPIAttribute(int32_t identifier,
                                                                 const char* channelName) const;

    size_t size() const noexcept { return entries_.size(); }

  private:
    struct Entry {
        int32_t identifier;
        std::string channelName;
        iattr::AttributeBaseInterface* attribute;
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

    [[noreturn]] void raiseWrongType(int32_t identifier, const char* channelName) const;

    int32_t notFoundStatus_;
    int32_t wrongTypeStatus_;
    int32_t addRemoveStatus_;
    Entries entries_;
};

template <typename P>
iattr::PublicAPIAttributeInterface<P>& AttributeRegistry::getPublicAPIAttribute(
    int32_t identifier, const char* channelName) const {
    iattr::AttributeBaseInterface& attribute = find(identifier, channelName);
    auto* face = dynamic_cast<iattr::PublicAPIAttributeInterface<P>*>(&attribute);
    if (face == nullptr) raiseWrongType(identifier, channelName);
    return *face;
}

}  // namespace atat
