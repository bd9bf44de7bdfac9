// Stands for one attribute instance of the live IVI session: reads its desired
// value through the desired-value reader, writes through the engine with
// option flags 1 (a value put back after a failed import with the flags it needs).
#pragma once

#include <boost/noncopyable.hpp>

#include "impexp/importexport/GetAttributeHelperInterface.h"
#include "impexp/importexport/IviAttributeInterface.h"
#include "miivi/iviwrapper/IviWrapperInterface.h"

namespace impexp {

template <typename T>
class AttributeFacade : public IviAttributeInterface<T>, private boost::noncopyable {
  public:
    // An attribute the engine reports unavailable raises 0xBFFA000C; one that
    // is not valid for the channel (any non-zero status) 0xBFFA0046.
    AttributeFacade(miivi::IviWrapperInterface& wrapper, GetAttributeHelperInterface& reader,
                    const AttributeKey& key);

    AttributeKey getKey() const override { return {id_, channel_}; }
    // At most 255 characters.
    std::string getName() const override;
    // The engine's code, asked once it gave one (an attribute's type is
    // fixed for the life of the session).
    int32_t getType() const override;
    bool wasSetByUser() const override;
    T getValue() const override;
    // Writes on every call, also a value the attribute already holds.
    void setValue(const T& value) override;
    // The engine's reset of the instance (no write to the device).
    void forgetUserSetting() override;
    void restoreValue(const T& value, bool deviceHoldsIt, bool setByUser) override;

  private:
    miivi::IviWrapperInterface* wrapper_;
    GetAttributeHelperInterface* reader_;
    int32_t id_;
    std::string channel_;
    mutable int32_t type_;
};

}  // namespace impexp
