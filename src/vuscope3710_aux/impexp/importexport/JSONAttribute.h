// One entry of a document's attribute list: key, type code, name and a value
// that is absent until first set. The container reads and writes the value.
#pragma once

#include <boost/noncopyable.hpp>
#include <optional>

#include "impexp/importexport/IviAttributeInterface.h"
#include "impexp/importexport/IviValueTypes.h"

namespace impexp {

template <typename T>
class JSONAttribute : public IviAttributeBaseInterface, private boost::noncopyable {
  public:
    JSONAttribute(const AttributeKey& key, std::string name)
        : id_(key.id), channel_(key.channel), name_(std::move(name)) {}

    AttributeKey getKey() const override { return {id_, channel_}; }
    std::string getName() const override { return name_; }
    int32_t getType() const override { return typeCode_; }
    bool wasSetByUser() const override { return true; }

    std::optional<T>& value() noexcept { return value_; }

  private:
    int32_t id_;
    std::string channel_;
    std::optional<T> value_;
    int32_t typeCode_ = valueTypeCode<T>();
    std::string name_;
};

}  // namespace impexp
