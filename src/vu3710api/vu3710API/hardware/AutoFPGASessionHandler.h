// Owner of one FPGA session of a real device: opens it on a resource with a
// bitfile and closes it when the last owner lets go.
#pragma once

#include <cstdint>
#include <string>

namespace vu3710API {

class AutoFPGASessionHandler {
  public:
    AutoFPGASessionHandler() noexcept = default;
    AutoFPGASessionHandler(const AutoFPGASessionHandler&) = delete;
    AutoFPGASessionHandler& operator=(const AutoFPGASessionHandler&) = delete;
    ~AutoFPGASessionHandler();

    // Opens the session (without a bitfile signature); a library error is
    // thrown with its status under "fpgaStatus".
    void open(const std::string& resourceName, const std::string& bitfilePath);
    // 0 while no session is open.
    uint32_t getHandle() const noexcept { return handle_; }

  private:
    uint32_t handle_ = 0;
};

}  // namespace vu3710API
