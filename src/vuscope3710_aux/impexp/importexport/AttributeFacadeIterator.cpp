/*
 * Walks two levels: the session's attributes outside, the repeated-capability names of the current
 * attribute inside. Each step tries the next name first and moves to the next attribute when the
 * names run out.
 */
#include "impexp/importexport/AttributeFacadeIterator.h"

namespace impexp {

AttributeFacadeIterator AttributeFacadeIterator::begin(miivi::IviWrapperInterface& wrapper,
                                                       AttributeFacadeFactoryInterface& factory) {
    AttributeFacadeIterator first(wrapper, factory, SessionAttributeIterator::begin(wrapper));
    first.loadAttribute();
    return first;
}

AttributeFacadeIterator AttributeFacadeIterator::end(miivi::IviWrapperInterface& wrapper,
                                                     AttributeFacadeFactoryInterface& factory) {
    return AttributeFacadeIterator(wrapper, factory, SessionAttributeIterator::end(wrapper));
}

void AttributeFacadeIterator::becomeEnd() noexcept {
    // Equality compares these fields too, so they must return to their initial values for a
    // finished walk to equal end().
    repCapName_.clear();
    channelIndex_ = 0;
    current_.reset();
}

void AttributeFacadeIterator::loadAttribute() {
    while (!position_.isEnd()) {
        const int32_t id = position_.attributeId();
        const std::string channel = firstRepCapName(*wrapper_, id, &channelIndex_, &repCapName_);
        current_ = factory_->create(AttributeKey{id, channel});
        // Without a facade for the first name, the whole attribute is passed over.
        if (current_) return;
        ++position_;
    }
    becomeEnd();
}

void AttributeFacadeIterator::nextAttribute() {
    ++position_;
    loadAttribute();
}

AttributeFacadeIterator& AttributeFacadeIterator::operator++() {
    // An empty capability name means the attribute has a single instance, already yielded.
    if (repCapName_.empty()) {
        nextAttribute();
        return *this;
    }
    const std::string channel = nextRepCapName(*wrapper_, repCapName_, &channelIndex_);
    if (channel.empty()) {
        nextAttribute();
        return *this;
    }
    current_ = factory_->create(AttributeKey{position_.attributeId(), channel});
    if (!current_) nextAttribute();
    return *this;
}

}  // namespace impexp
