/*
 * Stages interleaving coefficients per selected channel and applies them together on a load
 * strobe. Select a channel, write the staged words, then write 1 to the load register. An
 * unmatched selection reads 0 and drops writes.
 */
#include "vufpgamodel/InterleavingCorrectionModel.h"

namespace vufpgamodel {

uint64_t InterleavingCorrectionModel::read(uint64_t offset) {
    if (offset == kChannelSelect) return select_;
    const Channel* c = selected();
    if (c == nullptr) return 0;
    switch (offset) {
        case kControl: return c->control;
        // Reads return the staged words, which may differ from the applied ones until the next
        // load.
        case kControlWord: return c->staged.controlWord;
        case kFineCoefficients: return c->staged.fineCoefficients;
        case kCoefficients: return c->staged.coefficients;
        default: return 0;  // the load strobe reads 0
    }
}

void InterleavingCorrectionModel::write(uint64_t offset, uint64_t value) {
    if (offset == kChannelSelect) {
        select_ = static_cast<uint8_t>(value);
        return;
    }
    Channel* c = selected();
    if (c == nullptr) return;
    switch (offset) {
        // Control is not staged: it changes at once, without a load.
        case kControl: c->control = static_cast<uint8_t>(value); break;
        case kControlWord: c->staged.controlWord = static_cast<uint32_t>(value); break;
        case kFineCoefficients: c->staged.fineCoefficients = value; break;
        case kCoefficients: c->staged.coefficients = value; break;
        case kLoad:
            if ((value & 1u) != 0) {
                // Copies the whole staged set, so new values never mix with a half-written one.
                // The staged words remain for the next load.
                c->applied = c->staged;
                ++c->loads;
            }
            break;
        default: break;
    }
}

}  // namespace vufpgamodel
