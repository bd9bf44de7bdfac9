// The pause between two polls of the engine's waits: yield the processor
// (mode 0), sleep one millisecond (mode 1) or no pause at all (mode 2).
#pragma once

#include <cstdint>

namespace vumrecacq {

class WaitStrategyInterface {
  public:
    virtual void setMode(int mode) = 0;
    virtual void wait() = 0;
    virtual ~WaitStrategyInterface() = default;
};

class WaitStrategy final : public WaitStrategyInterface {
  public:
    enum Mode : int32_t { kYield = 0, kSleep1ms = 1, kNoPause = 2, kNotImplemented = 3 };

    // Throws for a mode setMode refuses.
    explicit WaitStrategy(int mode) { setMode(mode); }

    void setMode(int mode) override;
    void wait() override;
    int32_t mode() const noexcept { return mode_; }

  private:
    int32_t mode_ = kYield;
};

}  // namespace vumrecacq
