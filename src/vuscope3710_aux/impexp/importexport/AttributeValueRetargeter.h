// Rewrites a text attribute value read from a document so that the names it
// holds refer to the importing session's instruments.
#pragma once

#include <string>
#include <vector>

#include <boost/noncopyable.hpp>

namespace impexp {

template <typename T>
class AttributeValueRetargeterInterface {
  public:
    using NameIterator = typename std::vector<std::string>::const_iterator;

    virtual ~AttributeValueRetargeterInterface() = default;
    // keys are the document's names, paired by index with the session's names
    // from valuesBegin on (the value list holds at least as many names).
    // channel is the entry's channel after retargeting.
    virtual T retarget(NameIterator keysBegin, NameIterator keysEnd, NameIterator valuesBegin,
                       std::string channel, const T& value) const = 0;
};

// Keeps every value as it is.
template <typename T>
class NullAttributeValueRetargeter : public AttributeValueRetargeterInterface<T>,
                                     private boost::noncopyable {
  public:
    using typename AttributeValueRetargeterInterface<T>::NameIterator;

    T retarget(NameIterator, NameIterator, NameIterator, std::string,
               const T& value) const override {
        return value;
    }
};

}  // namespace impexp
