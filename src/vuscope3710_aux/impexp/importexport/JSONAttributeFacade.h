// Stands for one entry of a document's attribute container; every operation
// finds the entry again by key.
#pragma once

#include "impexp/importexport/IviAttributeInterface.h"
#include "impexp/importexport/JSONAttributeContainerInterface.h"

namespace impexp {

// Raises 0xBFFA000C for a document facade without entry.
[[noreturn]] void raiseDocumentEntryMissing(int32_t id);

template <typename T>
class JSONAttributeFacade : public IviAttributeInterface<T> {
  public:
    // The entry must exist.
    JSONAttributeFacade(JSONAttributeContainerInterface& container, const AttributeKey& key)
        : container_(&container), id_(key.id), channel_(key.channel) {
        if (!container_->hasAttribute(key)) raiseDocumentEntryMissing(key.id);
    }

    AttributeKey getKey() const override { return {id_, channel_}; }
    std::string getName() const override { return container_->getAttributeName(getKey()); }
    int32_t getType() const override { return container_->getAttributeType(getKey()); }
    bool wasSetByUser() const override { return true; }
    T getValue() const override {
        T value{};
        container_->getValue(getKey(), value);
        return value;
    }
    void setValue(const T& value) override { container_->setValue(getKey(), value); }

  private:
    JSONAttributeContainerInterface* container_;
    int32_t id_;
    std::string channel_;
};

}  // namespace impexp
