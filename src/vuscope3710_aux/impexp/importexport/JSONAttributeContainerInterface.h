// The in-memory form of a document's attribute list, accessed by key.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "impexp/importexport/AttributeKey.h"
#include "impexp/importexport/IviValueTypes.h"

namespace impexp {

// Lets a caller walk the keys by position, from 0 to size() - 1, and reach type, name and value of
// an entry by its key. Entries are made from a type code, their values are passed as C++ types.
class JSONAttributeContainerInterface {
  public:
    virtual ~JSONAttributeContainerInterface() = default;
    virtual int32_t getAttributeType(const AttributeKey& key) const = 0;
    virtual std::string getAttributeName(const AttributeKey& key) const = 0;
    virtual bool hasAttribute(const AttributeKey& key) const = 0;
    virtual size_t size() const = 0;
    virtual AttributeKey keyAt(size_t index) const = 0;
    virtual void addAttribute(const AttributeKey& key, int32_t typeCode, std::string name) = 0;
// Each row of the type table adds one overload. getValue takes a non-const reference, so the
// caller's variable must have exactly the C++ type of a row.
#define IMPEXP_DECLARE_GET(code, T, name) \
    virtual void getValue(const AttributeKey& key, T& value) const = 0;
    IMPEXP_IVI_VALUE_TYPES(IMPEXP_DECLARE_GET)
#undef IMPEXP_DECLARE_GET
#define IMPEXP_DECLARE_SET(code, T, name) \
    virtual void setValue(const AttributeKey& key, T const& value) = 0;
    IMPEXP_IVI_VALUE_TYPES(IMPEXP_DECLARE_SET)
#undef IMPEXP_DECLARE_SET
};

}  // namespace impexp
