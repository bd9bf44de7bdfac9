// Makes IVI engine wrappers bound to a session; the caller owns each one.
#pragma once

#include <memory>

#include "miivi/iviwrapper/IviWrapper.h"

namespace miivi {

class IviWrapperFactoryInterface {
  public:
    virtual ~IviWrapperFactoryInterface() = default;
    virtual std::unique_ptr<IviWrapperInterface> create(ViSession vi) = 0;
};

class IviWrapperFactory : public IviWrapperFactoryInterface {
  public:
    std::unique_ptr<IviWrapperInterface> create(ViSession vi) override {
        return std::make_unique<IviWrapper>(vi);
    }
};

}  // namespace miivi
