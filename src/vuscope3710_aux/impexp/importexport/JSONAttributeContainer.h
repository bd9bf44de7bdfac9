// A document's attribute list over an entry list that its creator owns:
// insertion order kept, entries with equal keys kept too (keyed access
// reaches the first). Keyed access goes through an index of the entries'
// keys, extended with the entries appended since the last access (the list
// only grows while the container lives; one that shrank is indexed anew).
#pragma once

#include <unordered_map>

#include <boost/noncopyable.hpp>
#include <boost/ptr_container/ptr_vector.hpp>

#include "impexp/importexport/IviAttributeInterface.h"
#include "impexp/importexport/JSONAttributeContainerInterface.h"

namespace impexp {

using AttributeEntryList = boost::ptr_vector<IviAttributeBaseInterface>;

class JSONAttributeContainer : public JSONAttributeContainerInterface,
                               private boost::noncopyable {
  public:
    explicit JSONAttributeContainer(AttributeEntryList& entries) noexcept : entries_(&entries) {}

    // A missing key raises 0xBFFA000C naming the attribute.
    int32_t getAttributeType(const AttributeKey& key) const override;
    std::string getAttributeName(const AttributeKey& key) const override;
    bool hasAttribute(const AttributeKey& key) const override;
    size_t size() const override;
    // An index from size() on raises 0xBFFA916E.
    AttributeKey keyAt(size_t index) const override;
    // A type code outside the seven value types adds nothing.
    void addAttribute(const AttributeKey& key, int32_t typeCode, std::string name) override;
    // An entry of another type throws std::bad_cast; a value never set raises
    // 0xBFFA0000 naming the attribute.
#define IMPEXP_DECLARE_GET(code, T, name) \
    void getValue(const AttributeKey& key, T& value) const override;
    IMPEXP_IVI_VALUE_TYPES(IMPEXP_DECLARE_GET)
#undef IMPEXP_DECLARE_GET
#define IMPEXP_DECLARE_SET(code, T, name) \
    void setValue(const AttributeKey& key, T const& value) override;
    IMPEXP_IVI_VALUE_TYPES(IMPEXP_DECLARE_SET)
#undef IMPEXP_DECLARE_SET

  private:
    IviAttributeBaseInterface& lookup(const AttributeKey& key) const;
    // The first entry of key, or null.
    const IviAttributeBaseInterface* find(const AttributeKey& key) const;
    template <typename T>
    void read(const AttributeKey& key, T& value) const;
    template <typename T>
    void write(const AttributeKey& key, T const& value);

    AttributeEntryList* entries_;
    mutable std::unordered_map<AttributeKey, size_t, AttributeKeyHash> index_;
    mutable size_t indexed_ = 0;
};

}  // namespace impexp
