/*
 * Turns a region-and-register address into the few window writes that make the converter answer at
 * that register, then does the 8-bit access itself. Both write() and read() go through
 * selectRegion(), which compares the wanted page and select code with the cached ones and sends
 * what differs. Each cache is filled by its write helper, and only after the transfer succeeded.
 * Errors travel in the caller's status: the write helpers return at once when it already holds
 * one, so a chain of calls stops at the first failure.
 */
#include "vuumbraconfig/ADS54J40/ADS54J40MemoryAccessor.h"

#include "codes/DeviceStatusCodes.h"
#include "support/status/LibraryIdentity.h"
#include "vuifw/Context.h"
#include "vuifw/fifoRegBus/FIFORegBus.h"

namespace vuumbraconfig {

namespace {

using nVUAPALS100::tStatus;

constexpr uint16_t kAdcWindowSpace = 504;
constexpr uint16_t kSelectSpace = 510;
constexpr unsigned kRegions = 13;
constexpr unsigned kLastAnalogRegion = 2;
constexpr unsigned kChannelBRegions = 5;
constexpr uint16_t kAnalogPageRegister = 17;
constexpr uint8_t kAnalogCode = 0;
constexpr uint8_t kDigitalPageCode = 4;
constexpr uint8_t kChannelACode = 6;
constexpr uint8_t kChannelBCode = 7;

// Analog page of regions 1 and 2.
constexpr uint8_t kAnalogPages[] = {0x80, 0x0F};
// Digital page of regions 3 to 7 (and of their channel-B twins 8 to 12).
constexpr uint32_t kDigitalPages[] = {0x68000000u, 0x61000000u, 0x61000500u, 0x69000000u,
                                      0x6A000000u};

vuifw::Context* findSpace(vuifw::Context& context, uint16_t space) {
    tStatus status;
    vuifw::Context* found = context.findSubsystem(space, 0, status);
    tStatus::throwOnError(status);
    return found;
}

}  // namespace

// The two accessors are built from bus_ and the window pointers, so those members must stay
// declared before them in the class.
ADS54J40MemoryAccessor::ADS54J40MemoryAccessor(vuifw::FIFORegBus& bus, vuifw::Context& context)
    : bus_(&bus),
      adcWindow_(findSpace(context, kAdcWindowSpace)),
      selectWindow_(findSpace(context, kSelectSpace)),
      registerAccess_(bus_, adcWindow_, true),
      selectAccess_(bus_, selectWindow_, true) {}

// False means the region does not exist. A bus failure still returns true and is left in status,
// so a true result alone does not mean the page is selected.
bool ADS54J40MemoryAccessor::selectRegion(unsigned region, Status& status) {
    if (region >= kRegions) return false;
    if (status.isError()) return true;
    if (region <= kLastAnalogRegion) {
        if (region > 0) {
            const uint8_t page = kAnalogPages[region - 1];
            // Region 1 needs page 0x80 and region 2 page 0x0F. Region 0 skips this check and
            // leaves the held analog page alone.
            if (!analogPageValid_ || analogPage_ != page) {
                writeSelectCode(kAnalogCode, status);
                writeAnalogPage(page, status);
            }
        }
        writeSelectCode(kAnalogCode, status);
        return true;
    }
    const bool channelB = region >= kLastAnalogRegion + 1 + kChannelBRegions;
    // Region 9 belongs to channel B, so its index is 9 - 2 - 1 - 5 = 1, the same 0x61000000 that
    // region 4 uses for channel A.
    const uint32_t page =
        kDigitalPages[region - kLastAnalogRegion - 1 - (channelB ? kChannelBRegions : 0)];
    if (!digitalPageValid_ || digitalPage_ != page) {
        // The page goes out under code 4, so the channel's code has to follow it. Moving between
        // the channels on one page costs just that last code.
        writeSelectCode(kDigitalPageCode, status);
        writeDigitalPage(page, status);
    }
    writeSelectCode(channelB ? kChannelBCode : kChannelACode, status);
    return true;
}

void ADS54J40MemoryAccessor::write(uint32_t address, uint8_t value, Status& status) {
    if (status.isError()) return;
    if (!selectRegion((address >> 12) & 0xF, status)) {
        status.setCode(vucodes::kSoftwareFault.code, vuerr::libraryComponentName(), kSource,
                       kWriteRangeLine);
        return;
    }
    const auto reg = static_cast<uint16_t>(address & 0xFFF);
    // The analog page register, reached from any analog region, selects the
    // page the chip holds: the cache follows it.
    if (((address >> 12) & 0xF) <= kLastAnalogRegion && reg == kAnalogPageRegister) {
        writeAnalogPage(value, status);
        return;
    }
    writeWindowRegister(reg, value, status);
}

uint32_t ADS54J40MemoryAccessor::read(uint32_t address, Status& status) {
    if (status.isError()) return 0;
    if (!selectRegion((address >> 12) & 0xF, status)) {
        status.setCode(vucodes::kSoftwareFault.code, vuerr::libraryComponentName(), kSource,
                       kReadRangeLine);
        return 0;
    }
    return readWindowRegister(static_cast<uint16_t>(address & 0xFFF), status);
}

void ADS54J40MemoryAccessor::invalidatePageCache(Status& status) {
    if (status.isError()) return;
    analogPageValid_ = false;
    analogPage_ = 0;
    digitalPageValid_ = false;
    digitalPage_ = 0;
}

void ADS54J40MemoryAccessor::writeRegister5WithSelect4(Status& status) {
    // Code 4 stays selected and cached afterwards, so the next access to a region sends that
    // region's own code first.
    writeSelectCode(kDigitalPageCode, status);
    writeWindowRegister(5, 1, status);
}

// The select write forgets the cached code first, as the page writes do: a
// write answered with an error may still have reached the chip.
void ADS54J40MemoryAccessor::writeSelectCode(uint8_t code, Status& status) {
    if (status.isError()) return;
    if (selectCodeValid_ && selectCode_ == code) return;
    selectCodeValid_ = false;
    selectAccess_.write8(0, code, status);
    if (status.isError()) return;
    selectCodeValid_ = true;
    selectCode_ = code;
}

// Each page write first forgets the cached page: after a failure the chip may
// hold the new page or, for a digital page, some of its bytes.
void ADS54J40MemoryAccessor::writeAnalogPage(uint8_t page, Status& status) {
    if (status.isError()) return;
    analogPageValid_ = false;
    writeWindowRegister(kAnalogPageRegister, page, status);
    if (status.isError()) return;
    analogPageValid_ = true;
    analogPage_ = page;
}

void ADS54J40MemoryAccessor::writeDigitalPage(uint32_t page, Status& status) {
    if (status.isError()) return;
    digitalPageValid_ = false;
    // Page 0x61000500 goes out as 0x61, 0x00, 0x05, 0x00 to registers 4, 3, 2, 1. The loop ends
    // when the unsigned counter reaches 0, before it could wrap.
    for (uint16_t reg = 4; reg >= 1; --reg) {
        writeWindowRegister(reg, static_cast<uint8_t>(page >> (8 * (reg - 1))), status);
    }
    if (status.isError()) return;
    digitalPageValid_ = true;
    digitalPage_ = page;
}

void ADS54J40MemoryAccessor::writeWindowRegister(uint16_t reg, uint8_t value, Status& status) {
    if (status.isError()) return;
    registerAccess_.write8(reg, value, status);
}

uint32_t ADS54J40MemoryAccessor::readWindowRegister(uint16_t reg, Status& status) {
    if (status.isError()) return 0;
    return static_cast<uint32_t>(registerAccess_.read8(reg, status) & 0xFFu);
}

}  // namespace vuumbraconfig
