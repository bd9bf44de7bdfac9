/*
 * Models a coefficient load for two channels, framed by a load bit. Raising the bit opens a load,
 * data words are then collected for each channel in the mask, and lowering the bit makes the
 * collected sets the applied ones. Data written outside a load is ignored.
 */
#include "vufpgamodel/EqualizationModel.h"

namespace vufpgamodel {

uint64_t EqualizationModel::read(uint64_t offset) {
    switch (offset) {
        case kRegister1: return register1_;
        case kChannelMask: return mask_;
        case kLoad: return loading_ ? 1 : 0;
        default: return 0;
    }
}

void EqualizationModel::write(uint64_t offset, uint64_t value) {
    switch (offset) {
        case kRegister1: register1_ = value & 1u; break;
        case kChannelMask: mask_ = static_cast<uint8_t>(value); break;
        case kCoefficientData:
            if (!loading_) break;
            for (unsigned channel = 0; channel < 2; ++channel) {
                // The mask is looked at for every word, so changing it during a load directs later
                // words to other channels.
                if (((mask_ >> channel) & 1u) == 0) continue;
                // The old collection is dropped at the first word of a load, not at its start.
                if (!collecting_[channel]) collected_[channel].clear();
                collecting_[channel] = true;
                collected_[channel].push_back(value);
            }
            break;
        case kLoad: {
            const bool loading = (value & 1u) != 0;
            if (loading_ && !loading) {
                for (unsigned channel = 0; channel < 2; ++channel) {
                    // A channel that received no word keeps its applied set and its load count.
                    if (!collecting_[channel]) continue;
                    applied_[channel] = collected_[channel];
                    ++loads_[channel];
                    collecting_[channel] = false;
                }
            } else if (!loading_ && loading) {
                collecting_ = {};
            }
            loading_ = loading;
            break;
        }
        default: break;
    }
}

}  // namespace vufpgamodel
