/*
 * Supplies the acquisition engine's FIFOs by default: a name is looked up in the session's
 * bitfile, and the number found then opens a FIFO of the matching element type on the same
 * session.
 */
#include "hsaiMrecacq/EngineResources.h"

#include "support/vuapal/NeverDestroyed.h"
#include "vuisl/BitfileTarnShared.h"
#include "vuisl/FifoFpgaHw.h"

namespace hsaiMrecacq {

namespace {

class PlatformEngineResources final : public EngineResources {
  public:
    uint32_t findFifo(uint32_t session, const char* name, int32_t type) override {
        // The bitfile object lives just for this lookup.
        vuisl::BitfileTarnShared bitfile(session);
        return bitfile.findResource(name, type);
    }
    std::unique_ptr<vuisl::Fifo<unsigned long>> openStatusFifo(uint32_t session,
                                                               uint32_t number) override {
        return std::make_unique<vuisl::FifoFpgaHw<unsigned long>>(session, number);
    }
    std::unique_ptr<vuisl::Fifo<unsigned char>> openFetchFifo(uint32_t session,
                                                              uint32_t number) override {
        return std::make_unique<vuisl::FifoFpgaHw<unsigned char>>(session, number);
    }
};

}  // namespace

EngineResources& platformEngineResources() {
    // Built once, on the first call, and then shared by each caller.
    static nVUAPAL000::NeverDestroyed<PlatformEngineResources> resources;
    return *resources;
}

}  // namespace hsaiMrecacq
