// Base of every per-session object of the auxiliary library: the IVI engine
// wrapper of the session (owned) and the session's error language.
#pragma once

#include <cstdint>
#include <memory>

#include "miivi/iviwrapper/IviWrapperInterface.h"

namespace miivi {

class SessionInterface {
  public:
    virtual ~SessionInterface() = default;
    virtual int32_t getLanguage() const = 0;
    virtual int32_t getExtra() const = 0;
    virtual IviWrapperInterface* getIviWrapper() const = 0;
};

class Session : public SessionInterface {
  public:
    Session(std::unique_ptr<IviWrapperInterface> wrapper, int32_t language, int32_t extra) noexcept
        : wrapper_(std::move(wrapper)), language_(language), extra_(extra) {}

    int32_t getLanguage() const override { return language_; }
    int32_t getExtra() const override { return extra_; }
    IviWrapperInterface* getIviWrapper() const override { return wrapper_.get(); }

  private:
    std::unique_ptr<IviWrapperInterface> wrapper_;
    int32_t language_;
    int32_t extra_;
};

}  // namespace miivi
