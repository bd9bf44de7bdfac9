// Test doubles for wiring builders to nodes and attributes: a builder that
// binds any accessors and runs a caller's rule, recruiters that fail on
// request, and a registry set up as the scope session sets it up.
#pragma once

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "atat/attributes/AttributeRegistry.h"
#include "midt/BuilderBase.h"
#include "midt/IntermediateNode.h"

namespace midt_test {

inline constexpr int32_t kNotFound = static_cast<int32_t>(0xBFFA000Cu);
inline constexpr int32_t kWrongType = static_cast<int32_t>(0xBFFA0014u);
inline constexpr int32_t kInternalError = static_cast<int32_t>(0xBFFA4001u);

// The session's registry codes.
struct SessionRegistry : atat::AttributeRegistry {
    SessionRegistry() : AttributeRegistry(kNotFound, kWrongType, kInternalError) {}
};

// A builder whose accessors are bound one by one after construction and whose
// rule is the test's.
class ProbeBuilder : public midt::BuilderBase {
  public:
    explicit ProbeBuilder(midt::Dependency& root, const std::string& name = "Probe",
                          std::vector<std::string>* log = nullptr)
        : BuilderBase(root, name), log(log) {}

    template <typename Accessor, typename Recruiter>
    Accessor& bind(Recruiter& recruiter) {
        auto accessor = std::make_shared<Accessor>(self, recruiter);
        accessors.push_back(accessor);
        return *accessor;
    }
    void unbindAll() { accessors.clear(); }

    void resolve() override {
        ++runs;
        if (log != nullptr) log->push_back(getName());
        if (rule) rule();
    }

    int runs = 0;
    std::function<void()> rule;

  private:
    std::vector<std::string>* log;
    std::vector<std::shared_ptr<void>> accessors;
};

// Recruits through a real node but fails at the chosen step.
template <typename T>
class FailingRecruiter : public midt::CoercedWriterRecruiterInterface<T> {
  public:
    enum class Step { Dependency, View };

    FailingRecruiter(midt::IntermediateNode<T>& node, Step step) : node(node), step(step) {}

    midt::DependencyEnabledInterface& recruitCoercedDependency() override {
        if (step == Step::Dependency) throw std::runtime_error("no dependency");
        return node.recruitCoercedDependency();
    }
    iattr::CoercedReaderAccessibleInterface<T>& recruitCoercedReader() override {
        throw std::runtime_error("no reader");
    }
    iattr::CoercedWriterAccessibleInterface<T>& recruitCoercedWriter() override {
        throw std::runtime_error("no writer");
    }

  private:
    midt::IntermediateNode<T>& node;
    Step step;
};

inline const midt::internal::DependencyInterface* vertexOf(
    midt::DependencyEnabledInterface& object) {
    return &object.getDependency();
}

}  // namespace midt_test
