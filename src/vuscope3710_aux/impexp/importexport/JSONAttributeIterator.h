// Forward iterator over a document's attribute container yielding the facade
// of each entry in turn (made by the given factory from the entry's key).
#pragma once

#include <cstddef>
#include <limits>

#include "impexp/importexport/AttributeFacadeFactoryInterface.h"
#include "impexp/importexport/JSONAttributeContainerInterface.h"

namespace impexp {

class JSONAttributeIterator {
  public:
    static constexpr size_t kEndPosition = std::numeric_limits<size_t>::max();

    // At position when it is below the container's size, otherwise the end.
    JSONAttributeIterator(JSONAttributeContainerInterface& container,
                          AttributeFacadeFactoryInterface& factory, size_t position);
    virtual ~JSONAttributeIterator() = default;
    JSONAttributeIterator(const JSONAttributeIterator&) = default;
    JSONAttributeIterator& operator=(const JSONAttributeIterator&) = default;

    static JSONAttributeIterator begin(JSONAttributeContainerInterface& container,
                                       AttributeFacadeFactoryInterface& factory) {
        return JSONAttributeIterator(container, factory, 0);
    }
    static JSONAttributeIterator end(JSONAttributeContainerInterface& container,
                                     AttributeFacadeFactoryInterface& factory) {
        return JSONAttributeIterator(container, factory, kEndPosition);
    }

    // Both raise 0xBFFA916E at the end.
    boost::shared_ptr<IviAttributeBaseInterface> operator*() const;
    JSONAttributeIterator& operator++();

    friend bool operator==(const JSONAttributeIterator& a, const JSONAttributeIterator& b) {
        return a.container_ == b.container_ && a.factory_ == b.factory_ &&
               a.position_ == b.position_ && a.key_ == b.key_;
    }

  private:
    void moveTo(size_t position);

    JSONAttributeContainerInterface* container_;
    AttributeFacadeFactoryInterface* factory_;
    size_t position_ = kEndPosition;
    AttributeKey key_;
};

}  // namespace impexp
