// An attribute node over one typed attribute: implements every recruiter
// interface, handing out the attribute's views and the two sides' vertices.
// It does not own the attribute.
#pragma once

#include <cstdint>
#include <string>

#include "iattr/AttributeInterface.h"
#include "midt/AttributeNodeBase.h"
#include "midt/AttributeRecruiterInterfaces.h"
#include "midt/DependencyAttributeTypes.h"

namespace midt {

template <typename T>
class AttributeNode : public AttributeNodeBase,
                      public CoercedReaderAttributeRecruiterInterface<T>,
                      public CoercedWriterAttributeRecruiterInterface<T>,
                      public DesiredWriterAttributeRecruiterInterface<T> {
  public:
    AttributeNode(iattr::AttributeInterface<T>& attribute, int32_t identifier,
                  const std::string& channelName);
    ~AttributeNode() override;

    void markDesiredChanged() override;
    iattr::CoercedReaderAccessibleInterface<T>& recruitCoercedReader() override;
    iattr::CoercedWriterAccessibleInterface<T>& recruitCoercedWriter() override;
    iattr::DesiredReaderAccessibleInterface<T>& recruitDesiredReader() override;
    iattr::AttributeInterface<T>& getAttribute() override;
    iattr::DesiredWriterAccessibleInterface<T>& recruitDesiredWriter() override;

    // Whether a writer of the desired or coerced value has been wired yet.
    bool hasNoDesiredWriterYet() const { return noDesiredWriterYet; }
    bool hasNoCoercedWriterYet() const { return noCoercedWriterYet; }

  private:
    iattr::AttributeInterface<T>* attribute;
    bool noDesiredWriterYet = true;
    bool noCoercedWriterYet = true;
};

#define VU_DECLARE_ATTRIBUTE_NODE(T) extern template class AttributeNode<T>;
VU_DEPENDENCY_ATTRIBUTE_TYPES(VU_DECLARE_ATTRIBUTE_NODE)
#undef VU_DECLARE_ATTRIBUTE_NODE

}  // namespace midt
