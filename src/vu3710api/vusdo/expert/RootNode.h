// One of the scope expert's three roots (verify, commit, fetch): a vertex
// that depends on every builder registered under it, owns those builders,
// and may own a gate builder on which every later builder depends.
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "midt/BuilderBase.h"
#include "midt/Dependency.h"
#include "midt/DependencyOwner.h"
#include "midt/RootDependency.h"

namespace vusdo {

class RootNode {
  public:
    explicit RootNode(const std::string& name);
    RootNode(const RootNode&) = delete;
    RootNode& operator=(const RootNode&) = delete;
    // Deletes the builders in registration order, then the gate, then the
    // vertex.
    ~RootNode();

    // Takes over a builder built on this root's vertex; with a gate set, the
    // builder comes to depend on it. A null builder throws boost::bad_pointer
    // ("Null pointer in 'push_back()'").
    template <typename Builder>
    Builder& addBuilder(std::unique_ptr<Builder> builder) {
        Builder& added = *checkedBuilder(builder.get());
        builders.reserve(builders.size() + 1);
        builders.push_back(std::move(builder));
        if (gate) gateBuilder(added);
        return added;
    }

    // Installs the gate and makes every builder already registered depend on
    // it, in registration order. A previous gate is unlinked from the
    // builders and deleted first.
    template <typename Gate>
    Gate& installGate(std::unique_ptr<Gate> newGate) {
        Gate& installed = *checkedBuilder(newGate.get());
        removeGate();
        gate = std::move(newGate);
        for (auto& builder : builders) gateBuilder(*builder);
        return installed;
    }

    // Deletes the builders in registration order, then the gate; the root
    // stays usable (with nothing under it).
    void deleteBuilders() noexcept;

    midt::Dependency& getDependency() { return dependency; }
    midt::BuilderBase* getGate() const { return gate.get(); }
    const std::vector<std::unique_ptr<midt::BuilderBase>>& getBuilders() const { return builders; }
    bool isResolved() const { return resolved; }

    // Resolves the vertex (every builder that is resolve-required runs);
    // the resolved flag is set only when that succeeds.
    void resolve();

  private:
    template <typename Builder>
    static Builder* checkedBuilder(Builder* builder) {
        if (builder == nullptr) throwNullBuilder();
        return builder;
    }
    [[noreturn]] static void throwNullBuilder();
    void gateBuilder(midt::BuilderBase& builder);
    void removeGate() noexcept;

    // Resolves only its due builders, in registration order.
    midt::RootDependency dependency;
    bool resolved = false;
    std::unique_ptr<midt::BuilderBase> gate;
    std::vector<std::unique_ptr<midt::BuilderBase>> builders;
    // The links of the builders to the gate, held by the root so that a gate
    // can go while its builders stay.
    std::unique_ptr<midt::DependencyOwner> gateLinks;
};

}  // namespace vusdo
