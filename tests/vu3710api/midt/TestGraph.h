// Test doubles for the dependency graph: an attribute's dirty flag, a builder
// that counts and logs its runs, and a visitor mock.
#pragma once

#include <gmock/gmock.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "iattr/DirtyableInterface.h"
#include "midt/BuilderBase.h"
#include "midt/ReadAccessorDependency.h"
#include "midt/SerializeVisitorInterface.h"
#include "midt/WriteAccessorDependency.h"

namespace midt_test {

class FakeDirtyable : public iattr::DirtyableInterface {
  public:
    void setDirty(bool flag) override { dirty = flag; }
    bool isDirty() const override { return dirty; }
    bool dirty = true;
};

// A builder whose rule counts, logs its name and runs an optional action; it
// links to nodes the way accessors do.
class LoggingBuilder : public midt::BuilderBase {
  public:
    LoggingBuilder(midt::Dependency& root, const std::string& name,
                   std::vector<std::string>* log = nullptr)
        : BuilderBase(root, name), log(log) {}

    void reads(midt::DependencyEnabledInterface& node) {
        links.push_back(std::make_unique<midt::internal::ReadAccessorDependency>(self, node));
    }
    void writes(midt::DependencyEnabledInterface& node) {
        links.push_back(std::make_unique<midt::internal::WriteAccessorDependency>(self, node));
    }
    void dropLinks() { links.clear(); }

    void resolve() override {
        ++runs;
        if (log) log->push_back(getName());
        if (action) action();
    }

    int runs = 0;
    std::function<void()> action;

  private:
    std::vector<std::string>* log;
    std::vector<std::unique_ptr<midt::DependencyOwner>> links;
};

class MockVisitor : public midt::SerializeVisitorInterface {
  public:
    MOCK_METHOD(void, edge, (const std::string&, const std::string&, std::int32_t), (override));
    MOCK_METHOD(void, attributeNode,
                (const std::string&, std::int32_t, std::uint32_t, const std::string&), (override));
    MOCK_METHOD(void, node, (const std::string&, std::int32_t, const std::string&), (override));
};

}  // namespace midt_test
