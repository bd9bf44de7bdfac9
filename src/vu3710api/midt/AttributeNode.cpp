/*
 * Connects one typed attribute to its graph vertices: the recruit methods hand accessors a view of
 * the attribute, while the vertices come from the base class. Taking a writer view also clears a
 * flag, so the node remembers that a writer has been requested. The attribute is held by pointer
 * and must outlive the node.
 */
#include "midt/AttributeNode.h"

namespace midt {

template <typename T>
AttributeNode<T>::AttributeNode(iattr::AttributeInterface<T>& attribute, int32_t identifier,
                                const std::string& channelName)
    : AttributeNodeBase(attribute, identifier, channelName), attribute(&attribute) {}

template <typename T>
AttributeNode<T>::~AttributeNode() = default;

template <typename T>
void AttributeNode<T>::markDesiredChanged() {
    // A clean attribute leaves the vertex unmarked, so a call without a pending change asks for no
    // new resolve.
    if (static_cast<iattr::DirtyableInterface&>(*attribute).isDirty()) {
        desiredDependency.markResolveRequired();
    }
}

template <typename T>
iattr::CoercedReaderAccessibleInterface<T>& AttributeNode<T>::recruitCoercedReader() {
    return *attribute;
}

template <typename T>
iattr::CoercedWriterAccessibleInterface<T>& AttributeNode<T>::recruitCoercedWriter() {
    // Cleared on the first request and never set again, even if the accessor that asked is later
    // destroyed.
    noCoercedWriterYet = false;
    return *attribute;
}

// The desired reader is the reading half of the desired writer view.
template <typename T>
iattr::DesiredReaderAccessibleInterface<T>& AttributeNode<T>::recruitDesiredReader() {
    return static_cast<iattr::DesiredWriterAccessibleInterface<T>&>(*attribute);
}

template <typename T>
iattr::AttributeInterface<T>& AttributeNode<T>::getAttribute() {
    return *attribute;
}

template <typename T>
iattr::DesiredWriterAccessibleInterface<T>& AttributeNode<T>::recruitDesiredWriter() {
    noDesiredWriterYet = false;
    return *attribute;
}

// The member definitions live in this source file and the header declares the instantiations
// extern, so a type missing from the list fails to link.
#define VU_DEFINE_ATTRIBUTE_NODE(T) template class AttributeNode<T>;
VU_DEPENDENCY_ATTRIBUTE_TYPES(VU_DEFINE_ATTRIBUTE_NODE)
#undef VU_DEFINE_ATTRIBUTE_NODE

}  // namespace midt
