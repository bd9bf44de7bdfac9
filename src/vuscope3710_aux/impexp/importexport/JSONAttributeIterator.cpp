/*
 * Walks a container by position but also holds the current key, from which operator* asks the
 * factory for a facade. Moving past the last entry gives the same state as end(), so a finished
 * walk compares equal to it.
 */
#include "impexp/importexport/JSONAttributeIterator.h"

#include "impexp/importexport/ImportExportErrors.h"

namespace impexp {

JSONAttributeIterator::JSONAttributeIterator(JSONAttributeContainerInterface& container,
                                             AttributeFacadeFactoryInterface& factory,
                                             size_t position)
    : container_(&container), factory_(&factory) {
    moveTo(position);
}

void JSONAttributeIterator::moveTo(size_t position) {
    // The size is read at each move, so entries appended meanwhile are reached. With 3 entries,
    // stepping on from position 2 asks for 3 and becomes the end.
    if (position < container_->size()) {
        key_ = container_->keyAt(position);
        position_ = position;
    } else {
        position_ = kEndPosition;
        key_ = AttributeKey{};
    }
}

boost::shared_ptr<IviAttributeBaseInterface> JSONAttributeIterator::operator*() const {
    if (position_ == kEndPosition) raise(kIteratorAtEnd);
    return factory_->create(key_);
}

JSONAttributeIterator& JSONAttributeIterator::operator++() {
    if (position_ == kEndPosition) raise(kIteratorAtEnd);
    moveTo(position_ + 1);
    return *this;
}

}  // namespace impexp
