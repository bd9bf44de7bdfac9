// Walks the attribute instances of an IVI session that take part in export and
// import: each accepted attribute once per name of its repeated capability
// (once with channel "" without one), yielding the session-side facade of each.
// An attribute for which the factory makes no facade is skipped.
#pragma once

#include <boost/shared_ptr.hpp>
#include <string>

#include "impexp/importexport/AttributeFacadeFactoryInterface.h"
#include "impexp/importexport/SessionAttributeIterator.h"

namespace impexp {

class AttributeFacadeIterator {
  public:
    static AttributeFacadeIterator begin(miivi::IviWrapperInterface& wrapper,
                                         AttributeFacadeFactoryInterface& factory);
    static AttributeFacadeIterator end(miivi::IviWrapperInterface& wrapper,
                                       AttributeFacadeFactoryInterface& factory);

    boost::shared_ptr<IviAttributeBaseInterface> operator*() const { return current_; }
    // The factory of the walk's facades.
    AttributeFacadeFactoryInterface& factory() const noexcept { return *factory_; }
    AttributeFacadeIterator& operator++();

    friend bool operator==(const AttributeFacadeIterator& a, const AttributeFacadeIterator& b) {
        return a.wrapper_ == b.wrapper_ && a.factory_ == b.factory_ &&
               a.position_ == b.position_ && a.repCapName_ == b.repCapName_ &&
               a.channelIndex_ == b.channelIndex_ && a.current_ == b.current_;
    }

  private:
    AttributeFacadeIterator(miivi::IviWrapperInterface& wrapper,
                            AttributeFacadeFactoryInterface& factory,
                            SessionAttributeIterator position) noexcept
        : wrapper_(&wrapper), factory_(&factory), position_(position) {}

    // Makes the first instance of the current attribute, or of the next one
    // that has a facade; the end when none is left.
    void loadAttribute();
    void nextAttribute();
    void becomeEnd() noexcept;

    miivi::IviWrapperInterface* wrapper_;
    AttributeFacadeFactoryInterface* factory_;
    SessionAttributeIterator position_;
    std::string repCapName_;
    int32_t channelIndex_ = 0;
    boost::shared_ptr<IviAttributeBaseInterface> current_;
};

}  // namespace impexp
