// Compares our interface version with a peer's (for example an FPGA subsystem)
// and picks the status code that describes an incompatibility.
#pragma once

#include <cstdint>

namespace vuifw {

class VersionCheck {
  public:
    // Fills the record; a code of 0 for a case leaves the code unchanged. The
    // priority is: ours inconsistent, peer inconsistent, too new, too old.
    void evaluate(uint64_t ourVersion, uint64_t ourOldestCompatible, uint64_t peerVersion,
                  uint64_t peerOldestCompatible, int32_t codeTooOld, int32_t codeTooNew,
                  int32_t codeOursInconsistent, int32_t codePeerInconsistent) noexcept;

    int32_t code() const noexcept { return m_code; }
    bool peerTooOld() const noexcept { return m_peerTooOld; }
    bool peerTooNew() const noexcept { return m_peerTooNew; }

  private:
    bool m_peerTooOld = false;
    bool m_peerTooNew = false;
    int32_t m_code = 0;
};

}  // namespace vuifw
