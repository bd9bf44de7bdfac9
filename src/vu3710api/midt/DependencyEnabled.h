// Base of every object that embeds one dependency vertex and does its work
// when that vertex resolves: the vertex calls back the object's resolve,
// afterResolve and serialize through ResolverInterface. Subclasses implement
// resolve and afterResolve.
#pragma once

#include <string>

#include "midt/Dependency.h"
#include "midt/DependencyEnabledInterface.h"
#include "midt/ResolverInterface.h"

namespace midt {

class DependencyEnabled : public DependencyEnabledInterface, public ResolverInterface {
  public:
    // The embedded vertex: hands its work and drawing to its owner.
    class DependencyObject : public Dependency {
      public:
        DependencyObject(const std::string& name, ResolverInterface& owner);

      protected:
        void doResolve() override;
        void finishResolve() override;
        void serializeSelf(SerializeVisitorInterface& visitor) override;

      private:
        ResolverInterface& owner;
    };

    explicit DependencyEnabled(const std::string& name);
    DependencyEnabled(const DependencyEnabled&) = delete;
    DependencyEnabled& operator=(const DependencyEnabled&) = delete;
    ~DependencyEnabled() override;

    const std::string& getName() const override;
    Dependency& getDependency() override;
    ResolverInterface& getResolverInterface() override;
    // Serves both interfaces; draws nothing.
    void serialize(SerializeVisitorInterface& visitor) override;

  private:
    DependencyObject dependency;
};

}  // namespace midt
