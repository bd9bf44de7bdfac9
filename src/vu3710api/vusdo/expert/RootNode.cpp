/*
 * Runs a root's builders through its vertex and controls the order in which links, builders and
 * gate are torn down.
 */
#include "vusdo/expert/RootNode.h"

#include <boost/ptr_container/exception.hpp>

namespace vusdo {

RootNode::RootNode(const std::string& name) : dependency(name) {}

RootNode::~RootNode() {
    deleteBuilders();
}

void RootNode::deleteBuilders() noexcept {
    gateLinks.reset();
    // Reset one by one because clear() alone does not promise an order of destruction.
    for (auto& builder : builders) builder.reset();
    builders.clear();
    gate.reset();
}

void RootNode::removeGate() noexcept {
    gateLinks.reset();
    gate.reset();
}

void RootNode::resolve() {
    dependency.resolve();
    resolved = true;
}

void RootNode::throwNullBuilder() {
    throw boost::bad_pointer("Null pointer in 'push_back()'");
}

void RootNode::gateBuilder(midt::BuilderBase& builder) {
    // Created on demand, since removeGate() and deleteBuilders() drop the owner together with its
    // links.
    if (!gateLinks) gateLinks = std::make_unique<midt::DependencyOwner>();
    gateLinks->addDependency(builder.getDependencyEnabled(), gate->getDependencyEnabled());
}

}  // namespace vusdo
